// Walks the values of the nodes that a selection finds in a document loaded from a text.
#pragma once

#include "platform/com/Variant.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

class INamespaceManager;

class CXmlNodeValueEnumerator {
public:
    virtual ~CXmlNodeValueEnumerator() = default;

    // Loads the text through the process-wide loader (526 when it does not load) and
    // selects the nodes of the xpath.
    void Init(const _bstr_t& xml, const _bstr_t& xpath, bool validate, INamespaceManager* namespaces);
    // Steps to the next node; false after the last one.
    bool MoveNext();
    // The current node's value (text of an attribute or text node, VT_NULL for an element);
    // _com_error(E_POINTER) when there is no current node.
    _variant_t GetValue() const;

private:
    void Select();

    XmlDocument document_;
    XmlNodeList nodes_;
    XmlNode current_;
    _bstr_t xpath_;
};
