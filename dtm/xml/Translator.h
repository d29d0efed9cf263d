// Puts the current language into a document: every attribute whose whole value is a text key
// in braces ("{DEVICE_LABEL}") gets the language text of that key. Element content, comments and
// processing instructions are left alone.
#pragma once

#include <string>
#include <vector>

#include "platform/xml/XmlNode.h"

class CTranslator {
public:
    CTranslator() = default;
    virtual ~CTranslator() = default;

    // Translates the attribute values of the whole document the node belongs to. A value is
    // translated once: the text put in is not looked at again. A key the language table does
    // not hold becomes its missing-text marker followed by the key. A null node raises 551.
    void TranslateAttributeValues(const XmlNode& node);
    // The same for only the attributes with one of the names, so data that merely looks like a
    // key (a text value "{X}") stays as it is.
    void TranslateAttributeValues(const XmlNode& node, const std::vector<std::wstring>& names);
};
