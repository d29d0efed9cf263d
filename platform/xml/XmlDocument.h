// An XML document: loading, creating nodes, properties and selections.
//
// Loading (load, loadXML) is synchronous and always safe: a document with a DOCTYPE is
// refused (so no external entity, no DTD, no entity expansion can happen), nothing is ever
// fetched from a file or the network, documents larger than kXmlMaxDocumentBytes, nested
// deeper than kXmlMaxDepth or with a start tag of more than kXmlMaxAttributes attributes fail
// with a clear parse error, and every namespace prefix must be declared. A failed load
// returns false, leaves the document empty and fills parseError(); it does not throw. Unless
// preserveWhiteSpace is set, text nodes made of white space only are dropped on load. An XML
// declaration becomes the processing instruction "xml" at the head of the document (its
// encoding is dropped: the document is text from then on).
//
// xml() of a document is every top-level node's text followed by "\r\n".
//
// Selections use the default selection language of the original platform's documents, not
// XPath 1.0 semantics:
//   - "[n]" counts from 0: "Device[0]" is the first Device element;
//   - an unprefixed name matches an element written without a prefix, whether it is in no
//     namespace or in a default namespace;
//   - "p:Name" matches elements of the URI that the selection namespaces bind to p; when
//     they do not declare p it matches the prefix as the document writes it;
//   - "//" at the start searches the whole document from whatever node it is applied to.
// Forms: absolute and relative paths, ".", "..", "//", ".//", "*", "p:*", "@name",
// "@p:name", "@*", text(), comment(), node(); predicates with =, !=, <, <=, >, >=, and, or,
// not(), existence tests and nested paths; unions "a|b" and "(a|b)"; functions end(),
// index(), position(), last(), count(), contains(), starts-with(), name(), local-name(),
// namespace-uri(), string(), number(), true(), false(); the operators $eq$, $ne$, $lt$,
// $le$, $gt$, $ge$, $and$, $or$, $not$.
//
// Selection namespaces are set in the form "xmlns:p='uri' xmlns:q='uri2'":
//     doc.setProperty(L"SelectionNamespaces", L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
//     XmlNode tag = doc.selectSingleNode(L"//FDT/@fdt:tag");
// setProperty(L"SelectionLanguage", L"XPath") switches a document to plain XPath 1.0
// (L"XSLPattern" is the default).
//
// Schema validation is a seam: with validateOnParse set and a schema cache attached
// (setSchemas), a load that parsed hands the document to XmlSchemaCache::validate, which may
// fill attribute defaults and fail the load with its own parse error.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/xml/XmlNode.h"
#include "platform/xml/XmlParseError.h"

class XmlSchemaCache;

class XmlDocument : public XmlNode {
public:
    XmlDocument() noexcept = default;
    XmlDocument(std::nullptr_t) noexcept {}
    // The document a node handle stands for; null when it is not a document node.
    explicit XmlDocument(const XmlNode& node);

    // A new, empty document.
    static XmlDocument Create();

    // --- loading
    bool loadXML(const _bstr_t& text);
    bool load(const _bstr_t& path);  // a file name (UTF-8 on disk unless it declares otherwise)
    XmlParseError parseError() const;
    std::wstring url() const;  // the file of the last load(), empty otherwise

    XmlNode documentElement() const;

    // --- new nodes, owned by this document and not yet in its tree. A qualified name with
    // a prefix and no namespace URI ("fdt:Unit") takes the URI of that prefix where the
    // node is inserted; it is written as given, and found by "p:Name" selections in either
    // case. Names are checked: E_FAIL for one that is not a name.
    XmlNode createElement(const _bstr_t& tagName);
    XmlNode createNode(DOMNodeType type, const _bstr_t& name, const _bstr_t& namespaceURI);
    XmlNode createAttribute(const _bstr_t& name);
    XmlNode createTextNode(const _bstr_t& data);
    XmlNode createComment(const _bstr_t& data);
    XmlNode createCDATASection(const _bstr_t& data);
    XmlNode createProcessingInstruction(const _bstr_t& target, const _bstr_t& data);
    // A copy of a node of any document, owned by this document and not yet in its tree.
    XmlNode importNode(const XmlNode& node, bool deep);

    // --- properties: "SelectionNamespaces" (text), "SelectionLanguage" ("XSLPattern" or
    // "XPath"). Other names: E_INVALIDARG; a malformed value: E_FAIL.
    void setProperty(const _bstr_t& name, const _variant_t& value);
    _variant_t getProperty(const _bstr_t& name) const;

    bool preserveWhiteSpace() const;
    void setPreserveWhiteSpace(bool preserve);
    bool validateOnParse() const;  // true for a new document
    void setValidateOnParse(bool validate);
    // Kept for callers that set it; nothing external is ever resolved.
    bool resolveExternals() const;
    void setResolveExternals(bool resolve);
    // Kept for callers that set it; loads are always synchronous.
    bool async() const;
    void setAsync(bool async);

    // --- schema seam
    std::shared_ptr<XmlSchemaCache> schemas() const;
    void setSchemas(std::shared_ptr<XmlSchemaCache> schemas);
    // The schema namespaces the last validating load used (what the validator reported).
    std::vector<std::wstring> namespaces() const;
};
