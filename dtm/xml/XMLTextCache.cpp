/*
 * Keeps the outcomes of repeated loads in a map keyed by text and schema state, and uses a set of
 * key hashes to tell a first offer from a later one. A loader calls Find first, parses on a miss
 * and then calls Offer. One lock guards both containers.
 */
#include "dtm/xml/XMLTextCache.h"

#include <functional>

#include "platform/xml/XmlSchemaCache.h"

// Without schemas the key for <a/> is "|<a/>"; with them, an address, a slash and the schema count
// come before the bar.
std::wstring CXMLTextCache::Key(std::wstring_view text, const XmlSchemaCache* schemas) const
{
    // A schema added to the cache may change the outcome of a validating load.
    std::wstring key =
        schemas ? std::to_wstring(reinterpret_cast<std::uintptr_t>(schemas)) + L"/" + std::to_wstring(schemas->length())
                : std::wstring();
    key.reserve(key.size() + 1 + text.size());
    key += L'|';
    key += text;
    return key;
}

std::shared_ptr<const CXMLTextCache::Outcome> CXMLTextCache::Find(std::wstring_view text, const XmlSchemaCache* schemas)
{
    if (text.size() > kMaxTextLength) return nullptr;
    const std::wstring key = Key(text, schemas);
    CAutoLock lock(lock_);
    const auto found = kept_.find(key);
    return found == kept_.end() ? nullptr : found->second;
}

void CXMLTextCache::Offer(std::wstring_view text, const XmlSchemaCache* schemas, const XmlDocument& document,
                          const XmlParseError& error)
{
    if (text.size() > kMaxTextLength) return;
    std::wstring key = Key(text, schemas);
    const std::size_t hash = std::hash<std::wstring>()(key);
    {
        CAutoLock lock(lock_);
        if (seen_.size() >= kMaxSeen) seen_.clear();
        // A hash collision merely keeps a text one offer early, since Find compares whole keys.
        if (seen_.insert(hash).second) return;  // the first time: nothing kept
    }
    auto outcome = std::make_shared<Outcome>();
    outcome->error = error;
    if (document) outcome->document = XmlDocument(document.cloneNode(true));
    CAutoLock lock(lock_);
    // Emptying the map leaves seen_ alone, so a dropped text is kept again at its next offer.
    if (kept_.size() >= kMaxKept) kept_.clear();
    kept_.insert_or_assign(std::move(key), std::move(outcome));
}

// Needs an outcome whose document is not null.
XmlDocument CXMLTextCache::Copy(const Outcome& outcome)
{
    // Copies of one kept document are made one at a time.
    CAutoLock lock(lock_);
    return XmlDocument(outcome.document.cloneNode(true));
}

void CXMLTextCache::Clear()
{
    CAutoLock lock(lock_);
    seen_.clear();
    kept_.clear();
}
