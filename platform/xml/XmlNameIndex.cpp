#include "platform/xml/XmlNameIndex.h"

#include <algorithm>
#include <vector>

#include "platform/xml/XmlText.h"
#include "platform/xml/XmlTree.h"

namespace quillon::xml {

void XmlNameIndex::Clear()
{
    if (pairs_.empty()) return;
    pairs_.clear();
    ++generation_;
}

bool XmlNameIndex::Count(std::string_view prefix, std::string_view uri)
{
    const bool known = std::any_of(pairs_.begin(), pairs_.end(),
                                   [&](const auto& pair) { return pair.first == prefix && pair.second == uri; });
    if (known) return false;
    pairs_.emplace_back(prefix, uri);
    return true;
}

void XmlNameIndex::Add(xmlNodePtr root)
{
    bool changed = false;
    // Elements share a few namespace objects: each is counted once per call, sparing the
    // searches of every further element that uses it.
    std::vector<const xmlNs*> counted;
    bool countedNone = false;
    tree::ForEachInSubtree(root, [&](xmlNodePtr n) {
        if (n->type != XML_ELEMENT_NODE) return;
        if (!n->ns) {
            if (countedNone) return;
            countedNone = true;
        } else {
            if (std::find(counted.begin(), counted.end(), n->ns) != counted.end()) return;
            counted.push_back(n->ns);
        }
        const std::string_view prefix = n->ns ? View(n->ns->prefix) : std::string_view();
        const std::string_view uri = n->ns ? View(n->ns->href) : std::string_view();
        // An unprefixed element with an empty namespace object is not what the native test of
        // "no namespace" finds: keep it apart.
        if (n->ns && prefix.empty() && uri.empty()) {
            changed = Count(prefix, std::string_view("\x01", 1)) || changed;
            return;
        }
        changed = Count(prefix, uri) || changed;
    });
    if (changed) ++generation_;
}

std::optional<std::string> XmlNameIndex::UniqueUri(const std::string& writtenPrefix) const
{
    const std::string* uri = nullptr;
    for (const auto& [prefix, written] : pairs_) {
        if (prefix != writtenPrefix) continue;
        if (uri) return std::nullopt;  // the prefix stands for more than one URI
        uri = &written;
    }
    if (!uri) return writtenPrefix.empty() ? std::optional<std::string>("") : std::nullopt;
    // No namespace: the native test of an unprefixed name looks at unprefixed elements only.
    if (uri->empty()) return writtenPrefix.empty() ? std::optional<std::string>("") : std::nullopt;
    const auto prefixes =
        std::count_if(pairs_.begin(), pairs_.end(), [&](const auto& pair) { return pair.second == *uri; });
    if (prefixes != 1) return std::nullopt;
    return *uri;
}

}  // namespace quillon::xml
