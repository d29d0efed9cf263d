/*
 * Turns the libxml2 tree of a schema document into an XdrSchema and looks types up by name in the
 * result. XdrSchema::Parse sets the schema's namespace, then XdrSchemaParser fills the maps in a
 * fixed order: global attribute types, element types, and last a check that element references
 * within the schema's own namespace have a target. References to other namespaces are only
 * collected. An error travels up as a false return with the reason already written by Fail, and
 * the half-filled schema is then dropped. A finished schema is handed out as const.
 */
#include "platform/xml/XdrSchema.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/xml/XmlText.h"

using quillon::xml::View;
using quillon::xml::X;

namespace {

constexpr char kXmlDataNamespace[] = "urn:schemas-microsoft-com:xml-data";
constexpr char kDataTypesNamespace[] = "urn:schemas-microsoft-com:datatypes";
// Groups nest; a schema that nests deeper than this is refused rather than risking the stack.
constexpr int kMaxGroupDepth = 64;

// The node type is tested first because ns has a meaning only for some kinds of node. Text and
// comments between the schema elements give false here.
bool IsElementIn(xmlNodePtr node, const char* namespaceUri)
{
    return node->type == XML_ELEMENT_NODE && node->ns && View(node->ns->href) == namespaceUri;
}

// Without a namespace URI, xmlHasNsProp matches only attributes that have no namespace, so a plain
// "type" is not confused with "dt:type". Nullopt means that the attribute is absent.
std::optional<std::string> AttributeOf(xmlNodePtr node, const char* name, const char* namespaceUri = nullptr)
{
    xmlAttrPtr attribute =
        xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(namespaceUri));
    if (!attribute) return std::nullopt;
    xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
    // The text is copied because libxml2 allocated the buffer and it is freed on the next line.
    std::string text(View(value));
    xmlFree(value);
    return text;
}

// Runs of whitespace count as one separator and give no empty words. For " red  green " the first
// word is cut at 1 to 4 and the second at 6 to 11; then pos and end both reach 12, the size, and
// nothing is added.
std::vector<std::string> SplitWhitespace(std::string_view text)
{
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && std::strchr(" \t\r\n", text[pos])) ++pos;
        size_t end = pos;
        while (end < text.size() && !std::strchr(" \t\r\n", text[end])) ++end;
        if (end > pos) words.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

}  // namespace

// Reads the XDR vocabulary into an XdrSchema. Every check that fails ends the parse with a
// reason that names the line of the schema.
class XdrSchemaParser {
public:
    XdrSchemaParser(XdrSchema& schema, std::string& reason) : schema_(schema), reason_(reason) {}

    // Needs the schema's namespace to be set already, since references are resolved and compared
    // against it.
    bool Run(xmlNodePtr root)
    {
        if (!root || !IsElementIn(root, kXmlDataNamespace) || View(root->name) != "Schema") {
            return Fail(root, "the document element is not an XDR Schema element");
        }
        // Global attribute types first: element types refer to them by name.
        for (xmlNodePtr node = root->children; node; node = node->next) {
            // Text, comments and elements of other namespaces are passed over, while an unknown
            // element of the XDR namespace ends the parse.
            if (!IsXdr(node)) continue;
            std::string_view name = View(node->name);
            if (name == "AttributeType") {
                if (!ParseGlobalAttributeType(node)) return false;
            } else if (name != "ElementType" && name != "description") {
                return Fail(node, "unknown schema element '" + std::string(name) + "'");
            }
        }
        // Unknown names need no check here, because the pass above has already refused them.
        for (xmlNodePtr node = root->children; node; node = node->next) {
            if (IsXdr(node) && View(node->name) == "ElementType" && !ParseElementType(node)) return false;
        }
        // Runs last because element types may name each other, or themselves, in any order.
        return CheckElementReferences();
    }

private:
    bool IsXdr(xmlNodePtr node) const { return IsElementIn(node, kXmlDataNamespace); }

    bool Fail(xmlNodePtr node, const std::string& text)
    {
        reason_ = node ? "line " + std::to_string(xmlGetLineNo(node)) + ": " + text : text;
        return false;
    }

    // An empty attribute counts as missing. The reason is already written when nullopt comes back,
    // so callers only have to return false.
    std::optional<std::string> RequiredName(xmlNodePtr node, const char* attribute)
    {
        std::optional<std::string> name = AttributeOf(node, attribute);
        if (!name || name->empty()) {
            Fail(node, std::string(View(node->name)) + " without " + attribute);
            return std::nullopt;
        }
        return name;
    }

    // A type reference "name" or "prefix:name"; the prefix is resolved in the schema document.
    bool ResolveName(xmlNodePtr node, const std::string& text, XdrName& name, std::string& prefix)
    {
        // A name without a colon belongs to the schema's own namespace, and prefix keeps the value
        // that the caller gave it.
        size_t colon = text.find(':');
        if (colon == std::string::npos) {
            name = {schema_.namespace_, text};
            return true;
        }
        prefix = text.substr(0, colon);
        // The search starts at the node and goes up through its ancestors, so the nearest
        // declaration counts. With xmlns:x="x-schema:other.xml" in scope, "x:price" becomes the
        // pair "x-schema:other.xml" and "price".
        xmlNsPtr ns = xmlSearchNs(node->doc, node, X(prefix));
        // The second test refuses a reference such as "x:", which has no local name.
        if (!ns || colon + 1 == text.size()) return Fail(node, "the prefix of '" + text + "' is not declared");
        name = {std::string(View(ns->href)), text.substr(colon + 1)};
        // A prefix may also lead back to the schema's own namespace; that is a local reference and
        // is not recorded.
        if (name.first != schema_.namespace_) schema_.referencedNamespaces_.insert(name.first);
        return true;
    }

    // dt:type as an attribute or as a datatype child element.
    bool ReadDataType(xmlNodePtr node, std::optional<XdrDataType>& dataType)
    {
        std::optional<std::string> typeName = AttributeOf(node, "type", kDataTypesNamespace);
        xmlNodePtr source = node;
        // The attribute on the node itself wins, since the loop does not start once typeName is
        // set. Otherwise the first datatype child with a dt:type supplies it, and source remembers
        // that child because dt:values has to come from the same element.
        for (xmlNodePtr child = node->children; child && !typeName; child = child->next) {
            if (IsXdr(child) && View(child->name) == "datatype") {
                typeName = AttributeOf(child, "type", kDataTypesNamespace);
                source = child;
            }
        }
        // A missing type is no error. The caller decides what it means: an attribute type stays a
        // string, an element type falls back to mixed content.
        if (!typeName) return true;
        std::optional<XdrType> type = XdrDataType::FromName(*typeName);
        if (!type) return Fail(node, "unknown data type '" + *typeName + "'");
        dataType = XdrDataType{*type, {}};
        if (*type == XdrType::Enumeration) {
            std::optional<std::string> values = AttributeOf(source, "values", kDataTypesNamespace);
            if (values) dataType->values = SplitWhitespace(*values);
            // Catches a missing dt:values as well as one that holds only whitespace, as neither
            // yields a word.
            if (dataType->values.empty()) return Fail(node, "an enumeration without dt:values");
        }
        return true;
    }

    // An absent attribute leaves result untouched, which keeps "not stated" apart from "no".
    // ParseAttributeType turns it into false, while an attribute use keeps it as no override.
    bool ReadYesNo(xmlNodePtr node, const char* attribute, std::optional<bool>& result)
    {
        std::optional<std::string> text = AttributeOf(node, attribute);
        if (!text) return true;
        if (*text != "yes" && *text != "no") return Fail(node, std::string(attribute) + " must be yes or no");
        result = *text == "yes";
        return true;
    }

    // Serves global and local attribute types alike. The data type has to be read before the
    // default, which is checked against it.
    bool ParseAttributeType(xmlNodePtr node, XdrAttributeType& type)
    {
        std::optional<std::string> name = RequiredName(node, "name");
        if (!name) return false;
        type.name = *name;
        std::optional<XdrDataType> dataType;
        if (!ReadDataType(node, dataType)) return false;
        if (dataType) type.dataType = *dataType;
        std::optional<bool> required;
        if (!ReadYesNo(node, "required", required)) return false;
        type.required = required.value_or(false);
        type.defaultValue = AttributeOf(node, "default");
        if (type.defaultValue && !type.dataType.Accepts(*type.defaultValue)) {
            return Fail(node, "the default of attribute type '" + type.name + "' is not a valid '" +
                                  std::string(type.dataType.Name()) + "'");
        }
        return true;
    }

    bool ParseGlobalAttributeType(xmlNodePtr node)
    {
        XdrAttributeType type;
        if (!ParseAttributeType(node, type)) return false;
        // The name is copied first because type is moved into the map, and both the key and the
        // error text need the name.
        std::string name = type.name;
        if (!schema_.attributeTypes_.emplace(name, std::move(type)).second) {
            return Fail(node, "attribute type '" + name + "' is declared twice");
        }
        return true;
    }

    // Relies on the global attribute types and the element's local ones being complete, since the
    // reference is bound to its type here.
    bool ParseAttributeUse(xmlNodePtr node, XdrElementType& element)
    {
        std::optional<std::string> typeText = RequiredName(node, "type");
        if (!typeText) return false;
        XdrAttributeUse use;
        if (!ResolveName(node, *typeText, use.name, use.prefix)) return false;
        if (use.name.first == schema_.namespace_) {
            // Own attributes carry no namespace in documents, so they are stored without one. This
            // also makes "size" and a prefixed form that resolves to the schema's own namespace
            // the same name for the duplicate check below.
            use.name.first.clear();
            // A local attribute type hides a global one of the same name.
            auto local = element.localAttributeTypes.find(use.name.second);
            if (local != element.localAttributeTypes.end()) {
                // Points at a node of the element's own map. Moving the element type into the
                // schema later keeps the map's nodes in place, so the pointer stays valid; a
                // copied element type would still point into the one it was copied from.
                use.type = &local->second;
            } else {
                use.type = schema_.FindAttributeType(use.name.second);
            }
            if (!use.type) return Fail(node, "attribute type '" + *typeText + "' is not declared");
        } else {
            // The other schema is not at hand here, so type stays null and the default below is
            // not checked.
            schema_.foreignAttributes_.push_back(use.name);
        }
        if (!ReadYesNo(node, "required", use.required)) return false;
        use.defaultValue = AttributeOf(node, "default");
        if (use.defaultValue && use.type && !use.type->dataType.Accepts(*use.defaultValue)) {
            return Fail(node, "the default of attribute '" + *typeText + "' is not a valid '" +
                                  std::string(use.type->dataType.Name()) + "'");
        }
        if (element.FindAttribute(use.name)) return Fail(node, "attribute '" + *typeText + "' is named twice");
        element.attributes.push_back(std::move(use));
        return true;
    }

    bool ReadOccurs(xmlNodePtr node, XdrParticle& particle)
    {
        std::optional<std::string> minOccurs = AttributeOf(node, "minOccurs");
        std::optional<std::string> maxOccurs = AttributeOf(node, "maxOccurs");
        if (minOccurs && *minOccurs != "0" && *minOccurs != "1") return Fail(node, "minOccurs must be 0 or 1");
        if (maxOccurs && *maxOccurs != "1" && *maxOccurs != "*") return Fail(node, "maxOccurs must be 1 or *");
        // An empty optional equals no string, so without either attribute the particle occurs
        // exactly once. With minOccurs="0" and maxOccurs="*" both flags are set and it may occur
        // any number of times, including none.
        particle.optional = minOccurs == "0";
        particle.repeated = maxOccurs == "*";
        return true;
    }

    // The fallback applies only when the attribute is absent; a value that is present but unknown
    // is an error.
    bool ReadOrder(xmlNodePtr node, XdrOrder fallback, XdrOrder& order)
    {
        std::optional<std::string> text = AttributeOf(node, "order");
        if (!text) {
            order = fallback;
        } else if (*text == "one") {
            order = XdrOrder::One;
        } else if (*text == "seq") {
            order = XdrOrder::Seq;
        } else if (*text == "many") {
            order = XdrOrder::Many;
        } else {
            return Fail(node, "order must be one, seq or many");
        }
        return true;
    }

    // Builds the particle for one element reference or group and appends it to the enclosing group
    // once it is complete. Groups recurse, and references at every depth are gathered in the one
    // set of the element type, which CheckElementReferences reads later.
    bool ParseParticle(xmlNodePtr node, XdrElementType& element, XdrParticle& group, int depth)
    {
        XdrParticle particle;
        if (!ReadOccurs(node, particle)) return false;
        if (View(node->name) == "element") {
            std::optional<std::string> typeText = RequiredName(node, "type");
            std::string prefix;
            if (!typeText || !ResolveName(node, *typeText, particle.name, prefix)) return false;
            // Namespaces are compared, not prefixes, so a prefixed reference to the schema's own
            // namespace is not foreign.
            if (particle.name.first != schema_.namespace_) schema_.foreignElements_.push_back(particle.name);
            element.referencedElements.insert(particle.name);
        } else {
            // Groups directly below the element type arrive with depth 1, so 63 nested groups pass
            // and the 64th is refused. Element references do not recurse and have no limit here.
            if (depth >= kMaxGroupDepth) return Fail(node, "groups nest too deeply");
            particle.isGroup = true;
            if (!ReadOrder(node, XdrOrder::Seq, particle.order)) return false;
            for (xmlNodePtr child = node->children; child; child = child->next) {
                if (!IsXdr(child)) continue;
                std::string_view name = View(child->name);
                if (name == "element" || name == "group") {
                    if (!ParseParticle(child, element, particle, depth + 1)) return false;
                } else if (name != "description") {
                    return Fail(child, "unexpected '" + std::string(name) + "' in a group");
                }
            }
        }
        group.children.push_back(std::move(particle));
        return true;
    }

    // The order of the steps matters, as each default depends on what was read before. An element
    // type with only dt:type="ui1" becomes text only, open, with order seq; one with no attributes
    // but its name becomes mixed, open, with order many.
    bool ReadContent(xmlNodePtr node, XdrElementType& element)
    {
        if (!ReadDataType(node, element.dataType)) return false;
        std::optional<std::string> content = AttributeOf(node, "content");
        static const std::pair<const char*, XdrContent> kContents[] = {{"empty", XdrContent::Empty},
                                                                       {"textOnly", XdrContent::TextOnly},
                                                                       {"eltOnly", XdrContent::EltOnly},
                                                                       {"mixed", XdrContent::Mixed}};
        element.content = element.dataType ? XdrContent::TextOnly : XdrContent::Mixed;
        if (content) {
            auto found = std::find_if(std::begin(kContents), std::end(kContents),
                                      [&](const auto& entry) { return *content == entry.first; });
            if (found == std::end(kContents)) return Fail(node, "content must be empty, textOnly, eltOnly or mixed");
            element.content = found->second;
        }
        std::optional<std::string> model = AttributeOf(node, "model");
        if (model && *model != "open" && *model != "closed") return Fail(node, "model must be open or closed");
        // An absent model also differs from "closed", so element types are open unless they say
        // otherwise.
        element.open = model != "closed";
        // Only an open model that is written out contradicts empty content. When model is absent,
        // the default is turned into closed below.
        if (element.content == XdrContent::Empty && element.open && model) {
            return Fail(node, "an element type with empty content cannot have an open model");
        }
        if (element.content == XdrContent::Empty) element.open = false;
        XdrOrder fallback = element.content == XdrContent::Mixed ? XdrOrder::Many : XdrOrder::Seq;
        element.model.isGroup = true;
        if (!ReadOrder(node, fallback, element.model.order)) return false;
        // Can fail only for an order that is written out, because the fallback for mixed content
        // is already many.
        if (element.content == XdrContent::Mixed && element.model.order != XdrOrder::Many) {
            return Fail(node, "mixed content needs order many");
        }
        return true;
    }

    bool ParseElementType(xmlNodePtr node)
    {
        std::optional<std::string> name = RequiredName(node, "name");
        if (!name) return false;
        XdrElementType element;
        element.name = *name;
        // The content kind has to be known before the children are read, since it decides whether
        // they may hold elements.
        if (!ReadContent(node, element)) return false;
        // Local attribute types first: attribute references inside the element type name them.
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (!IsXdr(child) || View(child->name) != "AttributeType") continue;
            XdrAttributeType type;
            if (!ParseAttributeType(child, type)) return false;
            std::string typeName = type.name;
            if (!element.localAttributeTypes.emplace(typeName, std::move(type)).second) {
                return Fail(child, "attribute type '" + typeName + "' is declared twice");
            }
        }
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (!IsXdr(child)) continue;
            std::string_view childName = View(child->name);
            if (childName == "attribute") {
                if (!ParseAttributeUse(child, element)) return false;
            } else if (childName == "element" || childName == "group") {
                // An element type with a data type and no content attribute is text only, so it
                // refuses elements and groups as well.
                bool holdsElements = element.content == XdrContent::EltOnly || element.content == XdrContent::Mixed;
                if (!holdsElements) return Fail(child, "element type '" + *name + "' cannot hold elements");
                // The element type's children go straight into its model, which acts as the
                // outermost group.
                if (!ParseParticle(child, element, element.model, 1)) return false;
            } else if (childName != "AttributeType" && childName != "datatype" && childName != "description") {
                return Fail(child, "unexpected '" + std::string(childName) + "' in an element type");
            }
        }
        // The local copy of the name is used because element is moved from in this call.
        if (!schema_.elementTypes_.emplace(*name, std::move(element)).second) {
            return Fail(node, "element type '" + *name + "' is declared twice");
        }
        return true;
    }

    // Looks only at references to the schema's own namespace; those to other schemas stay in the
    // foreign lists.
    bool CheckElementReferences()
    {
        for (const auto& [name, element] : schema_.elementTypes_) {
            for (const XdrName& reference : element.referencedElements) {
                if (reference.first == schema_.namespace_ && !schema_.FindElementType(reference.second)) {
                    // The set of references keeps names without their nodes, so the reason names
                    // both element types instead of a line.
                    return Fail(nullptr,
                                "element type '" + reference.second + "' named in '" + name + "' is not declared");
                }
            }
        }
        return true;
    }

    XdrSchema& schema_;
    std::string& reason_;
};

// For an attribute of the element's own schema the namespace in name must be empty, as
// ParseAttributeUse stores it. The pointer leads into the attributes vector and is valid until
// that changes.
const XdrAttributeUse* XdrElementType::FindAttribute(const XdrName& name) const
{
    auto found = std::find_if(attributes.begin(), attributes.end(),
                              [&](const XdrAttributeUse& use) { return use.name == name; });
    return found == attributes.end() ? nullptr : &*found;
}

// The reason is written only on failure and should be empty on entry, since the text for a null
// document is filled in only then.
std::shared_ptr<const XdrSchema> XdrSchema::Parse(xmlDocPtr document, const std::string& namespaceUri,
                                                  std::string& reason)
{
    auto schema = std::make_shared<XdrSchema>();
    schema->namespace_ = namespaceUri;
    XdrSchemaParser parser(*schema, reason);
    if (!document || !parser.Run(xmlDocGetRootElement(document))) {
        if (reason.empty()) reason = "no schema document";
        return nullptr;
    }
    return schema;
}

// The maps compare with std::less<>, so the lookup takes a string_view without building a string.
// The result belongs to the schema and lives as long as it does.
const XdrElementType* XdrSchema::FindElementType(std::string_view name) const
{
    auto found = elementTypes_.find(name);
    return found == elementTypes_.end() ? nullptr : &found->second;
}

const XdrAttributeType* XdrSchema::FindAttributeType(std::string_view name) const
{
    auto found = attributeTypes_.find(name);
    return found == attributeTypes_.end() ? nullptr : &found->second;
}
