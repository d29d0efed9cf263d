// A node of an XML document: element, attribute, text, comment, CDATA section, processing
// instruction or the document itself.
//
// XmlNode is a counted handle, cheap to copy. A default-constructed handle is null: every
// method called on a null handle throws _com_error(E_POINTER), which is what a call through a
// null interface pointer gives on the original platform. Every handle keeps its document
// alive; a node removed from its tree lives on as long as a handle (or a node list) holds it
// or any node below it.
//
// Errors are thrown as _com_error carrying a description (error information):
//   E_POINTER      null handle or null argument
//   E_INVALIDARG   the reference node is not a child of this node; unknown property
//   E_FAIL         the operation does not apply to this kind of node, would break the tree
//                  (a node into itself, a second document element), an invalid name, a
//                  malformed selection
//   DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW   a typed value that does not convert
// A selection that finds nothing is not an error: selectSingleNode returns a null handle.
//
// Names: nodeName is the qualified name as written ("fdt:tag"), baseName the local name,
// prefix and namespaceURI are empty when there are none. Text, comment, CDATA and document
// nodes are named "#text", "#comment", "#cdata-section", "#document".
#pragma once

#include <cstddef>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"

enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
};

class XmlDocument;
class XmlNodeList;
class XmlNamedNodeMap;
struct XmlNodeRef;
struct XmlNodeAccess;

class XmlNode {
public:
    XmlNode() noexcept = default;
    XmlNode(std::nullptr_t) noexcept {}
    XmlNode(const XmlNode& other) noexcept;
    XmlNode(XmlNode&& other) noexcept;
    XmlNode& operator=(const XmlNode& other) noexcept;
    XmlNode& operator=(XmlNode&& other) noexcept;
    ~XmlNode();

    explicit operator bool() const noexcept { return ref_ != nullptr; }
    // Identity: two handles are equal when they stand for the same node.
    friend bool operator==(const XmlNode& a, const XmlNode& b) noexcept;
    friend bool operator==(const XmlNode& a, std::nullptr_t) noexcept { return !a; }

    // --- what the node is
    DOMNodeType nodeType() const;
    std::wstring nodeName() const;
    std::wstring baseName() const;
    std::wstring prefix() const;
    std::wstring namespaceURI() const;

    // --- values
    // VT_BSTR for attributes, text, comments, CDATA and processing instructions (their
    // data); VT_NULL for elements and documents.
    _variant_t nodeValue() const;
    // Converts the value to text; E_FAIL on elements and documents.
    void setNodeValue(const _variant_t& value);
    // The text of the node and of all its descendants (comments and processing instructions
    // excluded). For elements and documents of a document that does not preserve white
    // space, leading and trailing white space is trimmed.
    std::wstring text() const;
    // On an element: replaces all children by one text node (none for empty text).
    void setText(const _bstr_t& text);
    // The node as XML text; see XmlDocument for the document's form. An element's text
    // declares every namespace that it or its descendants use, so that it loads again on
    // its own with the same names and namespaces.
    std::wstring xml() const;

    // --- typed values
    // The data type of an element ("i4", "boolean", "dateTime", ...): its "dt:dt" attribute
    // of the "urn:schemas-microsoft-com:datatypes" namespace, else what the document's
    // schema cache declares; empty when the node has none.
    std::wstring dataType() const;
    // Sets the element's "dt:dt" attribute; E_FAIL for an unknown type, or on a node that
    // is not an element; the current text must convert to the type.
    void setDataType(const _bstr_t& type);
    // The text converted by the node's data type (VT_BSTR when it has none).
    _variant_t nodeTypedValue() const;
    // Writes the value as text in the form of the node's data type.
    void setNodeTypedValue(const _variant_t& value);
    // The text converted to vt (VT_UI1, VT_I4, VT_BOOL, VT_DATE, ...); throws
    // DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when it does not convert.
    _variant_t typedValue(VARTYPE vt) const;

    // --- walks
    XmlNode parentNode() const;  // null for attributes, documents and removed nodes
    XmlNode firstChild() const;
    XmlNode lastChild() const;
    XmlNode nextSibling() const;  // null for attributes
    XmlNode previousSibling() const;
    XmlNodeList childNodes() const;  // a snapshot of the children taken now
    bool hasChildNodes() const;
    XmlDocument ownerDocument() const;  // null for the document itself
    XmlNamedNodeMap attributes() const;  // null map for nodes other than elements

    // --- edits
    // A node of another document moves into this one (removed from its old place).
    XmlNode appendChild(const XmlNode& newChild);
    // Inserts before refChild, or appends when refChild is null.
    XmlNode insertBefore(const XmlNode& newChild, const XmlNode& refChild);
    XmlNode removeChild(const XmlNode& child);
    XmlNode replaceChild(const XmlNode& newChild, const XmlNode& oldChild);  // returns oldChild
    // A copy in the same document, not yet in the tree. Deep copies keep text, comments and
    // every other child.
    XmlNode cloneNode(bool deep) const;

    // --- attributes of an element (E_FAIL on other nodes). Names are qualified names as
    // written; "xmlns" and "xmlns:p" stand for namespace declarations.
    _variant_t getAttribute(const _bstr_t& name) const;  // VT_NULL when absent
    void setAttribute(const _bstr_t& name, const _variant_t& value);
    void removeAttribute(const _bstr_t& name);  // absent: nothing happens
    XmlNode getAttributeNode(const _bstr_t& name) const;

    // --- selections in the default selection language of the document (see XmlDocument)
    XmlNode selectSingleNode(const _bstr_t& expression) const;  // first in document order
    XmlNodeList selectNodes(const _bstr_t& expression) const;

protected:
    friend struct XmlNodeAccess;
    explicit XmlNode(XmlNodeRef* ref) noexcept;  // takes one count
    XmlNodeRef* ref_ = nullptr;
};
