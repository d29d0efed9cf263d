// The attributes of an element, by name and by index.
//
// The namespace declarations of the element come first, as attributes named "xmlns" or
// "xmlns:p" (namespace URI "http://www.w3.org/2000/xmlns/"); they are copies: to change a
// declaration use setAttribute or removeAttribute of the element. The element's other
// attributes follow in the order they were written or added.
#pragma once

#include "platform/xml/XmlNode.h"

class XmlNamedNodeMap {
public:
    XmlNamedNodeMap() = default;  // null: every call throws E_POINTER
    explicit XmlNamedNodeMap(XmlNode element) : element_(std::move(element)) {}

    explicit operator bool() const noexcept { return static_cast<bool>(element_); }

    long length() const;
    XmlNode item(long index) const;  // null when out of range
    XmlNode getNamedItem(const _bstr_t& name) const;  // by qualified name; null when absent
    XmlNode getQualifiedItem(const _bstr_t& baseName, const _bstr_t& namespaceURI) const;
    // Adds an attribute made by createAttribute (or removed from another element); an
    // attribute of the same name is replaced. E_FAIL when the node is not an attribute or
    // still belongs to an element. Returns the attribute.
    XmlNode setNamedItem(const XmlNode& attribute);
    XmlNode removeNamedItem(const _bstr_t& name);  // the removed attribute; null when absent

private:
    XmlNode element_;
};
