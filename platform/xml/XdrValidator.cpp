/*
 * Checks a libxml2 document tree against parsed XDR schemas and adds the declared defaults of
 * missing attributes to that tree as it goes. A run walks down from the root: where an element's
 * namespace has a schema, its attributes are checked first, then its content, and the content
 * check recurses into the children. Child order is decided by an automaton built from the element
 * type's content model. Checks return false to stop the walk, after the error has been written
 * into the validator that owns the run. Schemas come from a snapshot held by that validator, so
 * the raw schema pointers used here stay valid for the whole run.
 */
#include "platform/xml/XdrValidator.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "platform/xml/XmlText.h"

using quillon::xml::View;
using quillon::xml::X;

namespace {

constexpr std::string_view kSchemaNamespacePrefix = "x-schema:";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

std::string_view NamespaceOf(const xmlNode* node)
{
    return node->ns ? View(node->ns->href) : std::string_view();
}
std::string_view NamespaceOf(xmlAttrPtr attribute)
{
    return attribute->ns ? View(attribute->ns->href) : std::string_view();
}

// The name as the document writes it, with its prefix.
template <typename Node>
std::string QualifiedName(Node node)
{
    // Any Node with name and ns members works, so one template serves both elements and
    // attributes. A default namespace has no prefix, and the name then stays bare.
    std::string name(View(node->name));
    if (node->ns && node->ns->prefix) name = std::string(View(node->ns->prefix)) + ":" + name;
    return name;
}

std::string Quote(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

bool IsWhitespace(std::string_view text)
{
    // Empty text counts as whitespace, because all_of is true for an empty range.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::string AttributeValue(xmlAttrPtr attribute)
{
    // The last argument asks libxml2 to replace entity references by their text. The returned
    // buffer belongs to the caller, so it is copied into the string before it is freed.
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    std::string text(View(value));
    xmlFree(value);
    return text;
}

std::vector<xmlNodePtr> ElementChildren(xmlNodePtr element)
{
    std::vector<xmlNodePtr> children;
    // Comments, processing instructions and text are left out, so they do not count as positions
    // when children are matched against a content model.
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) children.push_back(child);
    }
    return children;
}

bool IsText(xmlNodePtr node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE;
}

// Matches a sequence of child names against a content model. The model becomes an automaton
// whose states are its element references: each child moves the set of current states to the
// states that may follow them and bear its name. One pass over the children, each costing no
// more than the model's size, so that a document of very many children is matched in time
// proportional to its length. The first child that no state takes is out of place; when every
// child is taken but the model cannot end there, the content ended early.
class XdrContentMatcher {
public:
    explicit XdrContentMatcher(std::vector<XdrName> names) : names_(std::move(names)) {}

    struct Result {
        bool matched = false;
        size_t position = 0;  // the unexpected child, or the number of children when incomplete
        std::set<XdrName> expected;
    };

    Result Match(const XdrParticle& model)
    {
        // The start state takes no child and bears an empty name. Link puts only states from a
        // fragment's first list into the follow sets, so the start state is never entered again
        // and never appears among the expected names.
        const size_t start = NewState({});
        Fragment whole = Build(model, false);
        Link({start}, whole.first);
        std::set<size_t> ends(whole.last.begin(), whole.last.end());
        // When the whole model may be empty, the start state is also an end, and an element
        // without children matches.
        if (whole.nullable) ends.insert(start);

        std::set<size_t> current{start};
        Result result;
        // The loop needs no end condition: once pos reaches the number of names nothing can be
        // taken, and the branch below returns. Example: for the sequence a, b (optional), c the
        // states are 1, 2, 3, with 1 followed by 2 and 3, and 2 by 3. Children a, c move from the
        // start to 1 and then to 3, which is an end, so they match. With a alone the run stops in
        // state 1, which is no end: position is 1 and b and c are expected.
        for (size_t pos = 0;; ++pos) {
            std::set<size_t> next;
            for (size_t state : current) next.insert(follow_[state].begin(), follow_[state].end());
            std::set<size_t> taken;
            if (pos < names_.size())
                for (size_t state : next)
                    if (states_[state] == names_[pos]) taken.insert(state);
            if (taken.empty()) {
                result.position = pos;
                // Two failures share this exit and are told apart by position: below the number of
                // names it is the index of the unexpected child, equal to that number it means
                // that the content ended early.
                result.matched = pos == names_.size() &&
                                 std::any_of(current.begin(), current.end(), [&](size_t s) { return ends.count(s); });
                // At this point next still holds the states that could have followed, so their
                // names are what the model would have accepted here.
                if (!result.matched)
                    for (size_t state : next) result.expected.insert(states_[state]);
                return result;
            }
            current = std::move(taken);
        }
    }

private:
    // A part of the model: whether it may match no child, the states that may take its first
    // child and those that may take its last.
    struct Fragment {
        // A fresh fragment stands for the empty sequence: it may match no child and has no first
        // or last states. The group cases in Once start from that.
        bool nullable = true;
        std::vector<size_t> first, last;
    };

    size_t NewState(XdrName name)
    {
        // The two vectors must grow together, since a state is an index into both.
        states_.push_back(std::move(name));
        follow_.emplace_back();
        return states_.size() - 1;
    }

    void Link(const std::vector<size_t>& from, const std::vector<size_t>& to)
    {
        // The follow sets drop duplicates, so linking the same pair again, as nested repeated
        // groups do, is harmless.
        for (size_t state : from) follow_[state].insert(to.begin(), to.end());
    }

    static void Append(std::vector<size_t>& into, const std::vector<size_t>& from)
    {
        into.insert(into.end(), from.begin(), from.end());
    }

    // The particle with its minOccurs and maxOccurs (or any number of times, in a many group).
    Fragment Build(const XdrParticle& particle, bool anyNumber)
    {
        Fragment fragment = Once(particle);
        // Repetition needs no extra states: the states that may end the particle are followed by
        // those that may begin it. For a repeated group of a then b, b leads back to a.
        if (anyNumber || particle.repeated) Link(fragment.last, fragment.first);
        // The flag is only ever set here, never cleared, so a group whose children are all
        // optional stays nullable even when it is itself required.
        if (anyNumber || particle.optional) fragment.nullable = true;
        return fragment;
    }

    // The particle exactly once.
    Fragment Once(const XdrParticle& particle)
    {
        if (!particle.isGroup) {
            // Each reference gets its own state, even when the same name occurs twice in the
            // model, because what may follow depends on the place and not on the name.
            size_t state = NewState(particle.name);
            return {false, {state}, {state}};
        }
        Fragment group;
        switch (particle.order) {
        case XdrOrder::Seq:
            for (const XdrParticle& child : particle.children) {
                Fragment part = Build(child, false);
                // The link must be made before last is updated, as it joins the end of the
                // children handled so far to the start of this one.
                Link(group.last, part.first);
                // A later child can begin the sequence only while everything before it may be
                // absent.
                if (group.nullable) Append(group.first, part.first);
                // A child that must occur cuts off the earlier ends. If it is optional they stay:
                // after a and an optional b, both a and b may be last.
                if (!part.nullable) group.last.clear();
                Append(group.last, part.last);
                group.nullable = group.nullable && part.nullable;
            }
            return group;
        case XdrOrder::One:
            // A choice may be empty only if one of its alternatives may, so the flag starts as
            // false and is raised in the loop. A choice without alternatives keeps true and
            // matches no children.
            if (!particle.children.empty()) group.nullable = false;
            for (const XdrParticle& child : particle.children) {
                Fragment part = Build(child, false);
                group.nullable = group.nullable || part.nullable;
                Append(group.first, part.first);
                Append(group.last, part.last);
            }
            return group;
        case XdrOrder::Many:
            // Any of the children, in any order and number.
            for (const XdrParticle& child : particle.children) {
                Fragment part = Build(child, true);
                Append(group.first, part.first);
                Append(group.last, part.last);
            }
            // Linking every end to every beginning allows any child after any other. The group
            // stays nullable, so it also matches no children at all.
            Link(group.last, group.first);
            return group;
        }
        return group;
    }

    std::vector<XdrName> names_;
    std::vector<XdrName> states_;  // the element name each state takes
    std::vector<std::set<size_t>> follow_;
};

}  // namespace

// One run of the validator over one document.
class XdrValidation {
public:
    // The run holds only references and reports through the owner's error_ and used_, so it must
    // not outlive the validator. The cache pointer may be null.
    XdrValidation(XdrValidator& owner, const XdrSchemaCache* cache) : owner_(owner), cache_(cache) {}

    bool ValidateDocument(xmlDocPtr document)
    {
        xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
        // A null document or one without a root element passes, as there is nothing to check.
        return !root || ValidateIsland(root);
    }

private:
    // An element outside any validated content: checked when its namespace has a schema.
    bool ValidateIsland(xmlNodePtr element)
    {
        std::string_view ns = NamespaceOf(element);
        // From here on the schema governs the subtree, and this search for islands does not
        // continue below the element.
        if (const XdrSchema* schema = SchemaOf(ns)) return ValidateDeclared(element, *schema);
        // Only namespaces that begin with the schema prefix demand a schema. Elements of other
        // namespaces without one are passed through, and their children are searched instead. A
        // namespace shorter than the prefix is simply compared as it is.
        if (ns.substr(0, kSchemaNamespacePrefix.size()) == kSchemaNamespacePrefix) return NoSchema(element, ns);
        for (xmlNodePtr child : ElementChildren(element)) {
            if (!ValidateIsland(child)) return false;
        }
        return true;
    }

    // A child of another namespace inside open content: checked where its schema declares it.
    bool ValidateForeign(xmlNodePtr element)
    {
        const XdrSchema* schema = SchemaOf(NamespaceOf(element));
        // In contrast to ValidateIsland, neither a missing schema nor an undeclared element is a
        // failure here. The search goes on among the children, so a declared element deeper down
        // is still checked.
        if (schema) {
            if (const XdrElementType* type = schema->FindElementType(View(element->name))) {
                return ValidateElement(element, *type, *schema);
            }
        }
        for (xmlNodePtr child : ElementChildren(element)) {
            if (!ValidateForeign(child)) return false;
        }
        return true;
    }

    // An element that its namespace's schema must declare.
    bool ValidateDeclared(xmlNodePtr element, const XdrSchema& schema)
    {
        const XdrElementType* type = schema.FindElementType(View(element->name));
        if (!type) {
            return Fail(XdrErrorKind::UndeclaredElement, element,
                        "Element " + Quote(QualifiedName(element)) + " is not declared in the schema " +
                            Quote(schema.NamespaceUri()) + ".");
        }
        return ValidateElement(element, *type, schema);
    }

    void Used(const XdrSchema& schema)
    {
        // The linear search keeps the order of first use and enters each namespace once.
        if (std::find(owner_.used_.begin(), owner_.used_.end(), schema.NamespaceUri()) == owner_.used_.end()) {
            owner_.used_.push_back(schema.NamespaceUri());
        }
    }

    bool ValidateElement(xmlNodePtr element, const XdrElementType& type, const XdrSchema& schema)
    {
        Used(schema);
        // Attributes come first, so an element's defaults are in place before its children are
        // looked at. Nothing is taken back on failure: defaults added before the failing point
        // remain in the document.
        return ValidateAttributes(element, type, schema) && ValidateContent(element, type, schema);
    }

    // ---- attributes

    struct ResolvedUse {
        // Both pointers refer into the schemas of the snapshot and are not owned.
        const XdrAttributeUse* use = nullptr;
        const XdrAttributeType* type = nullptr;
        // A setting on the element type's use of the attribute overrides the one on the
        // attribute's own declaration; the default below follows the same rule.
        bool Required() const { return use->required.value_or(type->required); }
        const std::optional<std::string>& Default() const
        {
            return use->defaultValue ? use->defaultValue : type->defaultValue;
        }
    };

    bool ResolveUse(xmlNodePtr element, const XdrAttributeUse& use, ResolvedUse& resolved)
    {
        resolved.use = &use;
        resolved.type = use.type;
        // A use that already carries its type needs no lookup. Otherwise the attribute is declared
        // in another schema, which is found by the namespace in the use's name and then counts as
        // used by the document.
        if (resolved.type) return true;
        const XdrSchema* schema = SchemaOf(use.name.first);
        if (!schema) return NoSchema(element, use.name.first);
        Used(*schema);
        resolved.type = schema->FindAttributeType(use.name.second);
        if (!resolved.type) {
            return Fail(XdrErrorKind::UndeclaredAttribute, element,
                        "Attribute " + Quote(use.prefix + ":" + use.name.second) + " of element " +
                            Quote(QualifiedName(element)) + " is not declared in the schema " + Quote(use.name.first) +
                            ".");
        }
        return true;
    }

    bool ValidateAttributes(xmlNodePtr element, const XdrElementType& type, const XdrSchema& schema)
    {
        std::vector<ResolvedUse> uses(type.attributes.size());
        // All uses are resolved before any attribute is read. An element type that refers to an
        // attribute of a schema not in the cache therefore fails even if the element does not
        // write that attribute.
        for (size_t i = 0; i < uses.size(); ++i) {
            if (!ResolveUse(element, type.attributes[i], uses[i])) return false;
        }
        for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
            if (!ValidateAttribute(element, attribute, type, schema, uses)) return false;
        }
        // Completion has to follow the loop over the written attributes: it appends to the same
        // property list, and added defaults would otherwise be checked as if the document had
        // written them.
        for (const ResolvedUse& use : uses) {
            if (!CompleteAttribute(element, use)) return false;
        }
        return true;
    }

    bool ValidateAttribute(xmlNodePtr element, xmlAttrPtr attribute, const XdrElementType& type,
                           const XdrSchema& schema, const std::vector<ResolvedUse>& uses)
    {
        std::string_view ns = NamespaceOf(attribute);
        // Attributes such as xml:space and xml:lang are accepted on every element, without a look
        // at the schema.
        if (ns == kXmlNamespace) return true;
        // An attribute with the prefix of the schema's own namespace is looked up like one without
        // a prefix. If p is bound to the element's schema namespace, p:id gets the name with an
        // empty namespace and matches the use called id.
        bool ownPrefixed = ns == schema.NamespaceUri();
        XdrName name{ownPrefixed ? std::string() : std::string(ns), std::string(View(attribute->name))};
        std::string value = AttributeValue(attribute);
        for (const ResolvedUse& use : uses) {
            if (use.use->name != name) continue;
            // Required together with a default means a fixed value. The comparison is by text, not
            // by data type: with the default "1", the value "01" is refused.
            if (use.Required() && use.Default() && value != *use.Default()) {
                return Fail(XdrErrorKind::FixedAttributeValue, element,
                            "Attribute " + Quote(QualifiedName(attribute)) + " of element " +
                                Quote(QualifiedName(element)) + " must have the value " + Quote(*use.Default()) + ".");
            }
            return CheckValue(element, attribute, *use.type, value);
        }
        // Not named by the element type: only an open model takes it. It is checked where its
        // schema declares it; one written with the prefix of the element's own namespace must be
        // declared there.
        const XdrSchema* owner = name.first.empty() ? &schema : SchemaOf(name.first);
        const XdrAttributeType* declared = owner ? owner->FindAttributeType(name.second) : nullptr;
        // On an open element an unprefixed name that the schema does not declare passes unchecked,
        // and so does one of a foreign namespace without a schema. A closed element refuses them
        // all, declared or not.
        if (!type.open || (ownPrefixed && !declared)) {
            return Fail(XdrErrorKind::UndeclaredAttribute, element,
                        "Attribute " + Quote(QualifiedName(attribute)) + " is not allowed on element " +
                            Quote(QualifiedName(element)) + ".");
        }
        return !declared || CheckValue(element, attribute, *declared, value);
    }

    bool CheckValue(xmlNodePtr element, xmlAttrPtr attribute, const XdrAttributeType& type, const std::string& value)
    {
        if (type.dataType.Accepts(value)) return true;
        // An enumeration lists its permitted values in the message, while the other types are
        // described by their name.
        std::string expected = type.dataType.type == XdrType::Enumeration
                                   ? "one of the values " + Join(type.dataType.values)
                                   : "a valid " + Quote(type.dataType.Name());
        return Fail(XdrErrorKind::InvalidAttributeValue, element,
                    "Value " + Quote(value) + " of attribute " + Quote(QualifiedName(attribute)) + " of element " +
                        Quote(QualifiedName(element)) + " is not " + expected + ".");
    }

    // A missing attribute: refused when required, added when it has a default.
    bool CompleteAttribute(xmlNodePtr element, const ResolvedUse& use)
    {
        const XdrName& name = use.use->name;
        const xmlChar* ns = name.first.empty() ? nullptr : X(name.first);
        const xmlChar* local = X(name.second);
        if (xmlHasNsProp(element, local, ns)) return true;
        const std::optional<std::string>& fallback = use.Default();
        // The default is tried before the required flag, so a missing required attribute that has
        // a default is added and not reported.
        if (fallback) {
            const xmlChar* value = X(*fallback);
            if (ns) {
                xmlNewNsProp(element, NamespaceFor(element, name.first, use.use->prefix), local, value);
            } else {
                xmlNewProp(element, local, value);
            }
            return true;
        }
        if (!use.Required()) return true;
        std::string written = name.first.empty() ? name.second : use.use->prefix + ":" + name.second;
        return Fail(
            XdrErrorKind::MissingAttribute, element,
            "Required attribute " + Quote(written) + " is missing on element " + Quote(QualifiedName(element)) + ".");
    }

    // A namespace declaration in scope for the URI, declared on the element when there is none.
    static xmlNsPtr NamespaceFor(xmlNodePtr element, const std::string& uri, const std::string& prefix)
    {
        const xmlChar* href = X(uri);
        xmlNsPtr ns = xmlSearchNsByHref(element->doc, element, href);
        // A declaration without a prefix is no use here, because a default namespace does not
        // apply to attributes.
        if (ns && ns->prefix) return ns;
        std::string candidate = prefix;
        // The prefix may already be bound to another namespace in scope, and declaring it again
        // would hide that binding below this element. If d is taken, d0 is tried, then d1, until
        // one is free.
        for (int suffix = 0; xmlSearchNs(element->doc, element, X(candidate)); ++suffix) {
            candidate = prefix + std::to_string(suffix);
        }
        // The new declaration is attached to the element, which owns it from then on.
        return xmlNewNs(element, href, X(candidate));
    }

    // ---- content

    bool ValidateContent(xmlNodePtr element, const XdrElementType& type, const XdrSchema& schema)
    {
        std::vector<xmlNodePtr> children = ElementChildren(element);
        // The children that the content model governs, and where it fails.
        std::vector<xmlNodePtr> governed;
        for (xmlNodePtr child : children) {
            // An open model lets children it does not name stand anywhere, so they are kept from
            // the matcher. A closed model passes every child on, and a foreign one then shows up
            // as unexpected.
            if (!type.open || type.referencedElements.count(NameOf(child))) governed.push_back(child);
        }
        XdrContentMatcher::Result match;
        // Content other than eltOnly has no order to check and counts as matched.
        match.matched = true;
        if (type.content == XdrContent::EltOnly) {
            std::vector<XdrName> names;
            for (xmlNodePtr child : governed) names.push_back(NameOf(child));
            match = XdrContentMatcher(std::move(names)).Match(type.model);
        }
        // The position counts governed children, not all of them. With the children x, a, b, where
        // an open model names only a and b, position 1 is b.
        xmlNodePtr unexpected = !match.matched && match.position < governed.size() ? governed[match.position] : nullptr;

        std::string text;
        // The matcher has already run, but its result is held back until the walk reaches the
        // offending child. Text and earlier children, with all their descendants, are checked
        // before it, which keeps the failures in document order.
        for (xmlNodePtr child = element->children; child; child = child->next) {
            if (IsText(child)) {
                if (!CheckText(element, child, type, text)) return false;
            } else if (child->type == XML_ELEMENT_NODE) {
                if (child == unexpected) return UnexpectedChild(element, child, match.expected);
                if (!ValidateChild(element, child, type, schema)) return false;
            }
        }
        // Missing children are noticed only at the end of the element, so this comes after every
        // child has passed.
        if (!match.matched && !unexpected) {
            return Fail(XdrErrorKind::IncompleteContent, element,
                        "The content of element " + Quote(QualifiedName(element)) +
                            " is incomplete. Expecting: " + Names(element, match.expected) + ".");
        }
        // The data type sees the whole text joined together, untrimmed, since a comment or a CDATA
        // section can split it. "12" and "34" around a comment are checked as "1234".
        if (type.content == XdrContent::TextOnly && type.dataType && !type.dataType->Accepts(text)) {
            return Fail(XdrErrorKind::InvalidText, element,
                        "The text " + Quote(text) + " of element " + Quote(QualifiedName(element)) +
                            " is not a valid " + Quote(type.dataType->Name()) + ".");
        }
        return true;
    }

    bool CheckText(xmlNodePtr element, xmlNodePtr node, const XdrElementType& type, std::string& text)
    {
        std::string content;
        if (node->type == XML_ENTITY_REF_NODE) {
            // A reference left unexpanded in the tree is kept as written. It is not whitespace, so
            // it counts as real text where text is forbidden.
            content = "&" + std::string(View(node->name)) + ";";
        } else {
            content = std::string(View(node->content));
        }
        text += content;
        // An open model loosens only eltOnly: an element of empty content refuses text even when
        // its model is open. Whitespace between child elements is accepted in all cases.
        bool allowed = type.content == XdrContent::TextOnly || type.content == XdrContent::Mixed ||
                       (type.open && type.content == XdrContent::EltOnly);
        if (allowed || IsWhitespace(content)) return true;
        return Fail(XdrErrorKind::TextNotAllowed, element,
                    "Element " + Quote(QualifiedName(element)) + " may not contain text.");
    }

    bool ValidateChild(xmlNodePtr element, xmlNodePtr child, const XdrElementType& type, const XdrSchema& schema)
    {
        XdrName name = NameOf(child);
        bool named = type.referencedElements.count(name) > 0;
        bool holdsElements = type.content == XdrContent::EltOnly || type.content == XdrContent::Mixed;
        // Closed mixed content is policed here, as no matcher runs for it; the message then offers
        // all the names that the type refers to.
        if (!type.open && !(holdsElements && named)) {
            if (!holdsElements) {
                return Fail(XdrErrorKind::ElementNotAllowed, child,
                            "Element " + Quote(QualifiedName(element)) + " may not contain element " +
                                Quote(QualifiedName(child)) + ".");
            }
            return UnexpectedChild(element, child, type.referencedElements);
        }
        // A child that the type names, or one of the schema's own namespace, must be declared by
        // its schema, and a missing schema is an error. The remaining children get the lenient
        // foreign check.
        if (named || name.first == schema.NamespaceUri()) {
            const XdrSchema* owner = SchemaOf(name.first);
            if (!owner) return NoSchema(child, name.first);
            return ValidateDeclared(child, *owner);
        }
        return ValidateForeign(child);
    }

    bool UnexpectedChild(xmlNodePtr element, xmlNodePtr child, const std::set<XdrName>& expected)
    {
        std::string reason = "Element " + Quote(QualifiedName(child)) + " is not expected in element " +
                             Quote(QualifiedName(element)) + ".";
        if (!expected.empty()) reason += " Expecting: " + Names(element, expected) + ".";
        // The error is placed on the child, whereas incomplete content is reported on the parent.
        return Fail(XdrErrorKind::UnexpectedElement, child, reason);
    }

    // ---- helpers

    static XdrName NameOf(xmlNodePtr element)
    {
        // Element names keep their full namespace, unlike attribute names, where the schema's own
        // namespace is reduced to an empty one.
        return {std::string(NamespaceOf(element)), std::string(View(element->name))};
    }

    // Names as the document would write them: with the prefix that it binds to the namespace.
    static std::string Names(xmlNodePtr element, const std::set<XdrName>& names)
    {
        std::string text;
        // The names appear in the sorted order of the set, not in the order of the content model.
        for (const XdrName& name : names) {
            if (!text.empty()) text += ", ";
            xmlNsPtr ns = name.first.empty() ? nullptr : xmlSearchNsByHref(element->doc, element, X(name.first));
            if (ns && ns->prefix) text += std::string(View(ns->prefix)) + ":";
            text += name.second;
        }
        return text;
    }

    static std::string Join(const std::vector<std::string>& values)
    {
        std::string text;
        for (const std::string& value : values) text += (text.empty() ? "" : ", ") + Quote(value);
        return text;
    }

    const XdrSchema* SchemaOf(std::string_view ns) const
    {
        // The map's transparent comparison allows a lookup by string_view without building a
        // string.
        auto found = owner_.schemas_->find(ns);
        return found == owner_.schemas_->end() ? nullptr : found->second.get();
    }

    bool NoSchema(xmlNodePtr element, std::string_view ns)
    {
        std::string reason =
            "The schema " + Quote(ns) + " of element " + Quote(QualifiedName(element)) + " is not in the schema cache.";
        // The reason is read from the live cache and not from the snapshot, so it reflects the
        // cache at this moment. A validator built from a bare snapshot has no cache and leaves the
        // reason out.
        std::string unusable = cache_ ? cache_->UnusableReason(ns) : std::string();
        if (!unusable.empty()) reason += " It could not be used: " + unusable;
        return Fail(XdrErrorKind::NoSchema, element, reason);
    }

    bool Fail(XdrErrorKind kind, xmlNodePtr node, std::string reason)
    {
        XdrValidationError& error = owner_.error_;
        error.kind = kind;
        error.reason = std::move(reason);
        // The pointer refers into the validated document and is usable only as long as that node
        // exists.
        error.node = node;
        error.line = node ? xmlGetLineNo(node) : 0;
        // The constant result lets a check record its failure and stop the walk in a single return
        // statement.
        return false;
    }

    XdrValidator& owner_;
    const XdrSchemaCache* cache_;
};

// The snapshot is taken once, here, so schemas added to the cache later are not seen by this
// validator. The cache itself is kept as a plain pointer and must outlive the validator.
XdrValidator::XdrValidator(const XdrSchemaCache& cache) : schemas_(cache.Snapshot()), cache_(&cache) {}

XdrValidator::XdrValidator(std::shared_ptr<const XdrSchemaCache::Schemas> schemas) : schemas_(std::move(schemas)) {}

bool XdrValidator::Validate(xmlDocPtr document)
{
    // Clearing both results lets one validator be used for several documents in turn. After a
    // failure, the used namespaces are those met up to that point.
    error_ = {};
    used_.clear();
    return XdrValidation(*this, cache_).ValidateDocument(document);
}

std::string XdrValidator::DataTypeOf(const XdrSchemaCache::Schemas& schemas, const xmlNode* node)
{
    // This function is static and works on the schemas passed in, without a validation run, so it
    // has its own lookups.
    auto schemaOf = [&](std::string_view ns) -> const XdrSchema* {
        auto found = schemas.find(ns);
        return found == schemas.end() ? nullptr : found->second.get();
    };
    auto typeOf = [&](const xmlNode* element) -> const XdrElementType* {
        const XdrSchema* schema = element ? schemaOf(NamespaceOf(element)) : nullptr;
        return schema ? schema->FindElementType(View(element->name)) : nullptr;
    };
    if (!node) return {};
    if (node->type == XML_ELEMENT_NODE) {
        const XdrElementType* type = typeOf(node);
        return type && type->dataType ? std::string(type->dataType->Name()) : std::string();
    }
    // Other node kinds have no declared type, and an attribute without a parent has no element
    // type to consult.
    if (node->type != XML_ATTRIBUTE_NODE || !node->parent) return {};
    // The type check above makes the cast valid: libxml2 stores attributes as xmlAttr, whose
    // leading fields match those of xmlNode.
    auto attribute = reinterpret_cast<const xmlAttr*>(node);
    std::string_view elementNs = NamespaceOf(node->parent);
    std::string_view ns = attribute->ns ? View(attribute->ns->href) : std::string_view();
    // The name is reduced as in ValidateAttribute, so a prefix bound to the element's own
    // namespace makes no difference.
    XdrName name{ns == elementNs ? std::string() : std::string(ns), std::string(View(attribute->name))};
    const XdrAttributeType* declared = nullptr;
    if (const XdrElementType* type = typeOf(node->parent)) {
        // The use may carry no type when the attribute belongs to another schema. The pointer then
        // stays null, and the lookup below asks the schema that owns the name.
        if (const XdrAttributeUse* use = type->FindAttribute(name)) declared = use->type;
    }
    if (!declared) {
        // An empty namespace in the name stands for the element's own schema. Whether the element
        // type is open plays no part here: the result is the declared type, not a verdict on the
        // attribute.
        const XdrSchema* owner = schemaOf(name.first.empty() ? elementNs : std::string_view(name.first));
        if (owner) declared = owner->FindAttributeType(name.second);
    }
    return declared ? std::string(declared->dataType.Name()) : std::string();
}
