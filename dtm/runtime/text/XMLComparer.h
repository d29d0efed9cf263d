// Tells whether two XML documents (or elements) carry the same attribute data, whatever the
// order of sibling elements, of attributes and of namespace declarations. Text, comments and
// processing instructions do not count; element names count through the paths of the
// attributes below them.
#pragma once

#include "platform/xml/XmlNode.h"

class CXMLComparer {
public:
    CXMLComparer() = default;
    virtual ~CXMLComparer() = default;

    // A null node, or a DOM call that fails, raises the DOM's _com_error; nothing is caught.
    bool Compare(const XmlNode& first, const XmlNode& second) const;
};
