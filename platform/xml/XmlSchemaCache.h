// The seam for schema validation: a cache of schemas keyed by namespace URI, which a
// document validates against while it loads.
//
// A document with validateOnParse set and a cache attached (XmlDocument::setSchemas) calls
// validate() after every load that parsed. The validator may change the document (fill in
// declared attribute defaults); when it returns false the load fails with its error record
// and the document is left empty. The namespaces it reports become XmlDocument::namespaces().
// The cache is shared between documents and used by one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlParseError.h"

class XmlSchemaCache {
public:
    virtual ~XmlSchemaCache() = default;

    // Adds the schema file at location under namespaceURI; throws _com_error when the file
    // cannot be read or is not a schema.
    virtual void add(const std::wstring& namespaceURI, const std::wstring& location) = 0;
    virtual bool contains(const std::wstring& namespaceURI) const = 0;
    virtual long length() const = 0;
    virtual std::wstring namespaceURI(long index) const = 0;

    // Validates a freshly parsed document; false with error filled when it does not match.
    // usedNamespaces receives the schema namespaces the document used.
    virtual bool validate(XmlDocument& document, XmlParseError& error,
                          std::vector<std::wstring>& usedNamespaces) = 0;

    // The data type ("i4", "ui1", "boolean", ...) the schemas declare for a node of a
    // document validated against them; empty when they declare none.
    virtual std::wstring dataTypeOf(const XmlNode& node) const = 0;
};
