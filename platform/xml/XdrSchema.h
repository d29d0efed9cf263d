// XDR schemas (XML-Data Reduced, namespace "urn:schemas-microsoft-com:xml-data"): the parsed,
// read-only form of one schema file, as the validator uses it.
#pragma once

#include <libxml/tree.h>

#include "platform/xml/XdrDataType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XdrAttributeType {
    std::string name;
    XdrDataType dataType;
    bool required = false;
    std::optional<std::string> defaultValue;
};

// A namespace-qualified name. The namespace of names that a schema declares is the schema's
// own "x-schema:" namespace.
using XdrName = std::pair<std::string, std::string>;  // namespace URI, local name

// An attribute that an element type allows: a reference to an attribute type of its own
// schema (written without a prefix in documents) or of another schema (written with a prefix).
struct XdrAttributeUse {
    XdrName name;                            // namespace empty for the element's own attributes
    std::string prefix;                      // the schema's prefix for another schema's namespace
    const XdrAttributeType* type = nullptr;  // for the element's own attributes
    std::optional<bool> required;            // overrides of the reference
    std::optional<std::string> defaultValue;
};

enum class XdrContent { Empty, TextOnly, EltOnly, Mixed };
enum class XdrOrder { One, Seq, Many };

// An element reference or a group of the content model.
struct XdrParticle {
    bool isGroup = false;
    XdrName name;                    // of an element reference
    XdrOrder order = XdrOrder::Seq;  // of a group
    bool optional = false;           // minOccurs="0"
    bool repeated = false;           // maxOccurs="*"
    std::vector<XdrParticle> children;
};

struct XdrElementType {
    std::string name;
    XdrContent content = XdrContent::Mixed;
    bool open = true;
    std::optional<XdrDataType> dataType;  // of textOnly content
    std::map<std::string, XdrAttributeType> localAttributeTypes;
    std::vector<XdrAttributeUse> attributes;
    XdrParticle model;                     // the content model, a group
    std::set<XdrName> referencedElements;  // every element name the model names

    const XdrAttributeUse* FindAttribute(const XdrName& name) const;
};

class XdrSchema {
public:
    // Parses a schema document. The namespace is the one under which the schema is known
    // ("x-schema:" and the file name). Returns null and sets the reason when the document is no
    // usable XDR schema.
    static std::shared_ptr<const XdrSchema> Parse(xmlDocPtr document, const std::string& namespaceUri,
                                                  std::string& reason);

    const std::string& NamespaceUri() const { return namespace_; }
    const XdrElementType* FindElementType(std::string_view name) const;
    const XdrAttributeType* FindAttributeType(std::string_view name) const;
    // The namespaces of other schemas that this one refers to.
    const std::set<std::string>& ReferencedNamespaces() const { return referencedNamespaces_; }
    // Every reference of this schema to a type of another schema.
    const std::vector<XdrName>& ForeignElementReferences() const { return foreignElements_; }
    const std::vector<XdrName>& ForeignAttributeReferences() const { return foreignAttributes_; }

private:
    friend class XdrSchemaParser;
    std::string namespace_;
    std::map<std::string, XdrElementType, std::less<>> elementTypes_;
    std::map<std::string, XdrAttributeType, std::less<>> attributeTypes_;
    std::set<std::string> referencedNamespaces_;
    std::vector<XdrName> foreignElements_;
    std::vector<XdrName> foreignAttributes_;
};
