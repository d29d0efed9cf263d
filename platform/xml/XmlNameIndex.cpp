#include "platform/xml/XmlNameIndex.h"

#include "platform/xml/XmlText.h"
#include "platform/xml/XmlTree.h"

namespace quillon::xml {

void XmlNameIndex::Clear()
{
    if (urisByPrefix_.empty()) return;
    urisByPrefix_.clear();
    prefixesByUri_.clear();
    ++generation_;
}

void XmlNameIndex::Add(xmlNodePtr root)
{
    bool changed = false;
    tree::ForEachInSubtree(root, [&](xmlNodePtr n) {
        if (n->type != XML_ELEMENT_NODE) return;
        std::string prefix(n->ns ? View(n->ns->prefix) : std::string_view());
        std::string uri(n->ns ? View(n->ns->href) : std::string_view());
        // An unprefixed element with an empty namespace object is not what the native test of
        // "no namespace" finds: keep it apart.
        if (n->ns && prefix.empty() && uri.empty()) uri.assign(1, '\x01');
        changed = urisByPrefix_[prefix].insert(uri).second || changed;
        changed = prefixesByUri_[uri].insert(prefix).second || changed;
    });
    if (changed) ++generation_;
}

std::optional<std::string> XmlNameIndex::UniqueUri(const std::string& writtenPrefix) const
{
    auto uris = urisByPrefix_.find(writtenPrefix);
    if (uris == urisByPrefix_.end()) return writtenPrefix.empty() ? std::optional<std::string>("") : std::nullopt;
    if (uris->second.size() != 1) return std::nullopt;
    const std::string& uri = *uris->second.begin();
    // No namespace: the native test of an unprefixed name looks at unprefixed elements only.
    if (uri.empty()) return writtenPrefix.empty() ? std::optional<std::string>("") : std::nullopt;
    if (prefixesByUri_.at(uri).size() != 1) return std::nullopt;
    return uri;
}

}  // namespace quillon::xml
