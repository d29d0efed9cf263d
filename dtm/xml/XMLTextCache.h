// Texts the DTMs of a process load again and again (templates, and documents that every DTM
// builds alike), parsed once.
//
// A text is kept only when it comes a second time, so a document loaded once costs no copy.
// What is kept is the outcome of the load: the parsed (and, against a schema cache, validated)
// document or the parse error. Each caller then gets a document of its own, copied from the
// kept one. Outcomes of validating loads are keyed by the schema cache and its size; the owner
// clears the cache when a schema changes. Bounded; thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "dtm/runtime/threading/CriticalSection.h"
#include "platform/xml/XmlDocument.h"

class XmlSchemaCache;

class CXMLTextCache {
public:
    // Texts longer than this are never kept.
    static constexpr std::size_t kMaxTextLength = 256 * 1024;
    static constexpr std::size_t kMaxKept = 64;
    static constexpr std::size_t kMaxSeen = 1024;

    struct Outcome {
        XmlDocument document;  // null when the load failed
        XmlParseError error;
    };

    // The kept outcome of loading the text against the schemas (null: no validation); null when
    // none is kept. The document in it is shared: callers copy it (Copy) before they change it.
    std::shared_ptr<const Outcome> Find(std::wstring_view text, const XmlSchemaCache* schemas);
    // Offers the outcome of a load; kept when the text came before. The document is copied.
    void Offer(std::wstring_view text, const XmlSchemaCache* schemas, const XmlDocument& document,
               const XmlParseError& error);
    // A document of the caller's own from a kept one.
    XmlDocument Copy(const Outcome& outcome);
    void Clear();

private:
    std::wstring Key(std::wstring_view text, const XmlSchemaCache* schemas) const;

    Threading::CCriticalSection lock_;
    std::unordered_set<std::size_t> seen_;  // hashes of the keys offered once
    std::unordered_map<std::wstring, std::shared_ptr<const Outcome>> kept_;
};
