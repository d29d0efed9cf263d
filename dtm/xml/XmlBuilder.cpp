/*
 * Keeps a cursor, current_, in the document: Append moves it down to the node just added,
 * EndElement moves it up, and AddAttribute writes to the element it stands on.
 */
#include "dtm/xml/XmlBuilder.h"

#include "platform/com/ComError.h"

CXmlBuilder::CXmlBuilder()
{
    try {
        document_ = XmlDocument::Create();
    } catch (...) {
        // The failure is put off: the first AddElement, AddElementNS or AddAttribute raises
        // E_POINTER on the null document.
        document_ = nullptr;
    }
}

CXmlBuilder::CXmlBuilder(XmlDocument document, XmlNode element)
    : document_(std::move(document)), current_(std::move(element))
{
}

void CXmlBuilder::Append(const XmlNode& element)
{
    if (current_) {
        current_.appendChild(element);
    } else {
        document_.appendChild(element);
    }
    current_ = element;
}

void CXmlBuilder::AddElement(const _bstr_t& name)
{
    if (!document_) throw _com_error(E_POINTER);
    Append(document_.createElement(name));
}

void CXmlBuilder::AddElementNS(const _bstr_t& name, const _bstr_t& namespaceURI)
{
    if (!document_) throw _com_error(E_POINTER);
    Append(document_.createNode(NODE_ELEMENT, name, namespaceURI));
}

void CXmlBuilder::AddAttribute(const _bstr_t& name, const _variant_t& value)
{
    if (!document_ || !current_) throw _com_error(E_POINTER);
    current_.setAttribute(name, value);
}

void CXmlBuilder::EndElement()
{
    if (!current_) return;
    const XmlNode parent = current_.parentNode();
    // The root's parent is the document, which is no element: current_ becomes null and the next
    // Append goes to document_.
    current_ = parent && parent.nodeType() == NODE_ELEMENT ? parent : XmlNode();
}
