// Internal: which namespace each written prefix stands for in a document's tree, so that a
// selection can test names natively instead of comparing written names node by node.
//
// The index only grows (nodes that leave the tree stay counted) until Clear; a larger index
// is still exact, merely less often unique.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <libxml/tree.h>

namespace quillon::xml {

class XmlNameIndex {
public:
    void Clear();
    // Counts the elements of a subtree that entered the document's tree.
    void Add(xmlNodePtr root);
    // Changes whenever an answer of UniqueUri may have changed.
    std::uint64_t generation() const { return generation_; }

    // The URI of every element written with the prefix ("" for none), when exactly that set
    // of elements is in it: then testing the URI is the same as testing the written prefix.
    // "" for unprefixed names that are all in no namespace. Empty when there is no such URI.
    std::optional<std::string> UniqueUri(const std::string& writtenPrefix) const;

private:
    // Whether the pair is counted, and counts it when not.
    bool Count(std::string_view prefix, std::string_view uri);

    // Each written (prefix, URI) pair once: a document uses a handful, so a list searched
    // whole is cheaper than maps of sets to build, search and free.
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::uint64_t generation_ = 1;
};

}  // namespace quillon::xml
