#include "dtm/runtime/text/XMLComparer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/xml/XmlNamedNodeMap.h"
#include "platform/xml/XmlNodeList.h"

namespace {

using Entries = std::vector<std::wstring>;

// One entry per attribute of the node and of every element below it: the element's path, its
// name, "/", the attribute's name, ":" and its value. Namespace declarations are left out.
void Flatten(const XmlNode& node, const std::wstring& path, Entries& entries)
{
    if (node.nodeType() == NODE_ELEMENT) {
        const std::wstring owner = path + node.nodeName() + L"/";
        XmlNamedNodeMap attributes = node.attributes();
        for (long i = 0, count = attributes.length(); i < count; ++i) {
            XmlNode attribute = attributes.item(i);
            std::wstring name = attribute.nodeName();
            if (name.find(L"xmlns") != std::wstring::npos) continue;
            entries.push_back(owner + name + L":" + attribute.nodeValue().str());
        }
    }
    for (const XmlNode& child : node.childNodes())
        if (child.nodeType() == NODE_ELEMENT) Flatten(child, path + L"/" + child.nodeName(), entries);
}

Entries SortedEntries(const XmlNode& node)
{
    Entries entries;
    Flatten(node, std::wstring(), entries);
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

bool CXMLComparer::Compare(const XmlNode& first, const XmlNode& second) const
{
    return SortedEntries(first) == SortedEntries(second);
}
