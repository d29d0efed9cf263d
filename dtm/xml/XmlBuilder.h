// Writes a document element by element: each new element goes under the current one and
// becomes current; EndElement climbs back to its parent.
//
// A null document, or AddAttribute without a current element, raises _com_error(E_POINTER);
// refusals of the document surface as its _com_error.
#pragma once

#include "platform/com/Variant.h"
#include "platform/xml/XmlDocument.h"

class CXmlBuilder {
public:
    // A new, empty document (null when none can be made; no error is raised).
    CXmlBuilder();
    // Works on the given document; the element (null for the document itself) is current.
    CXmlBuilder(XmlDocument document, XmlNode element);
    virtual ~CXmlBuilder() = default;

    void AddElement(const _bstr_t& name);
    void AddElementNS(const _bstr_t& name, const _bstr_t& namespaceURI);
    // Sets the attribute of the current element to the value's text form.
    void AddAttribute(const _bstr_t& name, const _variant_t& value);
    void EndElement();

    XmlDocument GetDocument() const { return document_; }
    XmlNode GetCurrentElement() const { return current_; }

private:
    void Append(const XmlNode& element);

    XmlDocument document_;
    XmlNode current_;
};
