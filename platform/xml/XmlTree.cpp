/*
 * Edits libxml2 trees by hand so that nodes can leave, enter and change documents without losing
 * their namespaces or dangling. A node's namespace pointer refers either to a declaration or to a
 * floating namespace held by the document's XmlDocumentState. Leaving a tree goes through Unbind,
 * which makes outside namespaces floating; entering one goes through Bind, which exchanges
 * floating ones for what is in scope there. Trees outside the document live as long as some node
 * in them has an XmlNodeRef, and DisposeIfUnreferenced frees them after that. New and copied nodes
 * start unlinked, and their namespaces are settled on insertion.
 */
#include "platform/xml/XmlTree.h"

#include <unordered_map>

#include "platform/xml/XmlDocumentState.h"
#include "platform/xml/XmlText.h"

namespace quillon::xml::tree {

namespace {

bool IsElementOrAttribute(const xmlNode* n) { return n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE; }
// xmlAttr shares its leading fields with xmlNode, up to and including ns. Beyond that the layouts
// differ, so content, nsDef and properties must not be read through the result; hence the type
// checks before such reads.
xmlNodePtr AsNode(xmlAttrPtr a) { return reinterpret_cast<xmlNodePtr>(a); }
xmlNodePtr OwnerElement(xmlNodePtr n) { return n->type == XML_ATTRIBUTE_NODE ? n->parent : n; }

// A null prefix means the default namespace and matches only another null.
bool SamePrefix(const xmlChar* a, const xmlChar* b) { return (!a && !b) || (a && b && xmlStrEqual(a, b)); }
// An empty URI counts as none. This covers both xmlns="" and a prefix that was given without a
// URI.
bool HasHref(const xmlNs* ns) { return ns && ns->href && ns->href[0]; }

// Whether ns is one of the declarations made inside the subtree of root (attributes own none).
bool DeclaredWithin(const xmlNs* ns, xmlNodePtr element, xmlNodePtr root)
{
    // The climb from the owning element would not meet an attribute as root, and would count
    // declarations that the attribute leaves behind when it moves.
    if (root->type == XML_ATTRIBUTE_NODE) return false;
    for (xmlNodePtr e = element; e; e = e->parent) {
        if (e->type == XML_ELEMENT_NODE)
            for (xmlNsPtr d = e->nsDef; d; d = d->next)
                if (d == ns) return true;
        if (e == root) break;
    }
    return false;
}

// The namespace a prefix has at an element when written out: the nearest declaration, or the
// nearest ancestor (or attribute of one) that uses the prefix with a URI, since writing
// declares it there. `self` is the node being bound, which does not count.
xmlNsPtr InScope(xmlNodePtr element, const xmlChar* prefix, xmlNodePtr self)
{
    for (xmlNodePtr e = element; e && e->type == XML_ELEMENT_NODE; e = e->parent) {
        // Declarations come before uses on the same element, and the first match ends the search,
        // because a nearer binding of a prefix hides those further up.
        for (xmlNsPtr d = e->nsDef; d; d = d->next)
            if (SamePrefix(d->prefix, prefix)) return d;
        if (e != self && HasHref(e->ns) && SamePrefix(e->ns->prefix, prefix)) return e->ns;
        for (xmlAttrPtr a = e->properties; a; a = a->next)
            if (AsNode(a) != self && HasHref(a->ns) && SamePrefix(a->ns->prefix, prefix)) return a->ns;
    }
    return nullptr;
}

// Namespaces declared outside the subtree become floating ones of the document.
void Unbind(xmlNodePtr root)
{
    XmlDocumentState& state = XmlDocumentState::Of(root);
    ForEachInSubtree(root, [&](xmlNodePtr n) {
        if (!IsElementOrAttribute(n) || !n->ns || state.IsFloating(n->ns)) return;
        // A declaration inside the subtree travels with it and stays valid. When p:b leaves <a
        // xmlns:p="u">, however, the declaration stays on a and may be freed with it, so p:b needs
        // a floating p for "u".
        if (DeclaredWithin(n->ns, OwnerElement(n), root)) return;
        n->ns = state.FloatingNamespace(n->ns->prefix, n->ns->href);
    });
}

// Floating namespaces take the matching declaration in scope where the subtree now stands; a
// prefix given without URI takes whatever URI the prefix has there.
void Bind(xmlNodePtr root)
{
    XmlDocumentState& state = XmlDocumentState::Of(root);
    if (!state.HasFloating()) return;  // nothing to bind: spares the walk of a large subtree
    ForEachInSubtree(root, [&](xmlNodePtr n) {
        if (!IsElementOrAttribute(n) || !n->ns || !state.IsFloating(n->ns)) return;
        xmlNodePtr element = OwnerElement(n);
        // The prefix xml is bound by the XML standard itself and needs no declaration in scope.
        if (!element || xmlStrEqual(n->ns->prefix, BAD_CAST "xml")) return;
        xmlNsPtr found = InScope(element, n->ns->prefix, n);
        // If the nearest binding has another URI, the node stays floating. A node with p for "1"
        // placed under <b xmlns:p="2"> keeps "1", even if an outer element declares p for "1",
        // since b hides that declaration.
        if (found && (!HasHref(n->ns) || xmlStrEqual(found->href, n->ns->href))) n->ns = found;
    });
}

// Takes the node out of its sibling list and leaves namespaces alone, so Detach has to call Unbind
// as well. Attributes hang on properties, which has no tail pointer; other nodes hang on children
// and last.
void Unlink(xmlNodePtr node)
{
    xmlNodePtr parent = node->parent;
    if (!parent) return;
    if (node->type == XML_ATTRIBUTE_NODE) {
        auto* a = reinterpret_cast<xmlAttrPtr>(node);
        if (parent->properties == a) parent->properties = a->next;
        if (a->prev) a->prev->next = a->next;
        if (a->next) a->next->prev = a->prev;
        a->prev = a->next = nullptr;
    } else {
        if (parent->children == node) parent->children = node->next;
        if (parent->last == node) parent->last = node->prev;
        if (node->prev) node->prev->next = node->next;
        if (node->next) node->next->prev = node->prev;
        node->prev = node->next = nullptr;
    }
    node->parent = nullptr;
}

// The child must be unlinked already, and before must be null (append) or a child of parent.
// Linking by hand keeps neighbouring text nodes apart; xmlAddChild would merge them and free the
// one passed in, which an XmlNodeRef may still point to.
void LinkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before)
{
    child->parent = parent;
    if (!before) {
        child->prev = parent->last;
        child->next = nullptr;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
        return;
    }
    child->next = before;
    child->prev = before->prev;
    if (before->prev)
        before->prev->next = child;
    else
        parent->children = child;
    before->prev = child;
}

// Appends at the end, so attributes copied one after another keep their source order.
void LinkAttribute(xmlNodePtr element, xmlAttrPtr attribute)
{
    attribute->parent = element;
    attribute->next = nullptr;
    attribute->prev = nullptr;
    if (!element->properties) {
        element->properties = attribute;
        return;
    }
    xmlAttrPtr last = element->properties;
    while (last->next) last = last->next;
    last->next = attribute;
    attribute->prev = last;
}

// The root must be unlinked first, because freeing it does not mend the pointers of its parent or
// siblings.
void FreeTree(xmlNodePtr root)
{
    if (root->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(root));
    else
        xmlFreeNode(root);
}

// Nodes using the declaration keep its namespace when the declaration changes or goes.
void KeepUsers(xmlNodePtr element, xmlNsPtr declaration)
{
    XmlDocumentState& state = XmlDocumentState::Of(element);
    // Users are found by pointer, not by prefix, so nodes bound to a nested declaration of the
    // same prefix are left as they are.
    ForEachInSubtree(element, [&](xmlNodePtr n) {
        if (IsElementOrAttribute(n) && n->ns == declaration)
            n->ns = state.FloatingNamespace(declaration->prefix, declaration->href);
    });
}

// Whether a namespace in use on an element would be written with the same prefix as
// (prefix, href) but means another URI: one element cannot declare a prefix twice.
bool Clashes(const xmlNs* used, const xmlChar* prefix, const xmlChar* href)
{
    // An empty href differs from the URI in use, so xmlns="" clashes with an element that is
    // itself in a default namespace.
    return HasHref(used) && SamePrefix(used->prefix, prefix) && !xmlStrEqual(used->href, href ? href : BAD_CAST "");
}

void RefuseClash(bool clash, const xmlChar* prefix)
{
    if (clash)
        Fail(E_FAIL, L"The prefix '" + Wide(prefix) + L"' already stands for another namespace on this element");
}

// Checks the namespaces the element and its attributes use, and with declarations also the
// element's own declarations.
void CheckPrefixFits(xmlNodePtr element, const xmlChar* prefix, const xmlChar* href, bool declarations)
{
    bool clash = Clashes(element->ns, prefix, href);
    for (xmlAttrPtr a = element->properties; a; a = a->next) clash = clash || Clashes(a->ns, prefix, href);
    if (declarations)
        for (xmlNsPtr d = element->nsDef; d; d = d->next) clash = clash || Clashes(d, prefix, href);
    RefuseClash(clash, prefix);
}

using NamespaceMap = std::unordered_map<const xmlNs*, xmlNsPtr>;

// A namespace declared inside the copied part maps to the copy of its declaration. One from
// outside becomes a floating namespace of the target, which Bind can resolve once the copy is
// inserted. This relies on an element being copied before its descendants.
xmlNsPtr MapNamespace(const xmlNs* ns, XmlDocumentState& to, const NamespaceMap& copied)
{
    if (!ns) return nullptr;
    auto found = copied.find(ns);
    return found != copied.end() ? found->second : to.FloatingNamespace(ns->prefix, ns->href);
}

xmlAttrPtr CopyAttribute(xmlAttrPtr source, XmlDocumentState& to, const NamespaceMap& copied)
{
    xmlAttrPtr copy = xmlNewDocProp(to.doc(), source->name, nullptr);
    copy->ns = MapNamespace(source->ns, to, copied);
    const xmlNode* only = source->children;
    if (only && !only->next && only->type == XML_TEXT_NODE) {
        // The usual value, one text: copied as it is, without a string in between.
        if (only->content && only->content[0]) {
            xmlNodePtr text = xmlNewDocText(to.doc(), only->content);
            text->parent = AsNode(copy);
            copy->children = copy->last = text;
        }
        return copy;
    }
    // A value held in several child nodes is joined and becomes a single text node in the copy.
    SetValue(AsNode(copy), Value(AsNode(source)));
    return copy;
}

xmlNodePtr CopyOne(xmlNodePtr source, XmlDocumentState& to, NamespaceMap& copied)
{
    xmlDocPtr doc = to.doc();
    switch (source->type) {
    case XML_ELEMENT_NODE: {
        xmlNodePtr copy = xmlNewDocNode(doc, nullptr, source->name, nullptr);
        // Declarations are copied before the element's own namespace is mapped, since the element
        // may use one of them, as in <p:a xmlns:p="u">.
        for (xmlNsPtr d = source->nsDef; d; d = d->next)
            if (xmlNsPtr declared = xmlNewNs(copy, d->href, d->prefix)) copied[d] = declared;
        copy->ns = MapNamespace(source->ns, to, copied);
        for (xmlAttrPtr a = source->properties; a; a = a->next) LinkAttribute(copy, CopyAttribute(a, to, copied));
        return copy;
    }
    case XML_ATTRIBUTE_NODE: return AsNode(CopyAttribute(reinterpret_cast<xmlAttrPtr>(source), to, copied));
    case XML_TEXT_NODE: return xmlNewDocText(doc, source->content);
    case XML_CDATA_SECTION_NODE: return xmlNewCDataBlock(doc, source->content, xmlStrlen(source->content));
    case XML_COMMENT_NODE: return xmlNewDocComment(doc, source->content);
    case XML_PI_NODE: return xmlNewDocPI(doc, source->name, source->content);
    // Other kinds of node are not copied. Copy then skips such a child together with everything
    // below it.
    default: return nullptr;
    }
}

}  // namespace

// Null means that no reference object stands for the node, which is what DisposeIfUnreferenced
// tests. SetRef must store in the same place as this reads.
XmlNodeRef* RefOf(xmlNodePtr node)
{
    if (node->type == XML_DOCUMENT_NODE) return XmlDocumentState::Of(node).documentRef;
    return static_cast<XmlNodeRef*>(node->_private);
}

void SetRef(xmlNodePtr node, XmlNodeRef* ref)
{
    if (node->type == XML_DOCUMENT_NODE)
        XmlDocumentState::Of(node).documentRef = ref;
    else
        node->_private = ref;
}

// For a node in the document this is the document node; for a removed one it is the topmost node
// of its tree, possibly the node itself. Callers tell the two cases apart by the type of the
// result.
xmlNodePtr Root(xmlNodePtr node)
{
    while (node->parent) node = node->parent;
    return node;
}

bool IsAncestorOrSelf(xmlNodePtr ancestor, xmlNodePtr node)
{
    for (xmlNodePtr n = node; n; n = n->parent)
        if (n == ancestor) return true;
    return false;
}

// A removed tree is kept or freed as a whole: one referenced node anywhere in it keeps all the
// rest. Otherwise node itself is freed with the tree, so the caller must not use it afterwards
// without holding a reference in that tree.
void DisposeIfUnreferenced(xmlNodePtr node)
{
    xmlNodePtr root = Root(node);
    if (root->type == XML_DOCUMENT_NODE) return;
    bool referenced = false;
    ForEachInSubtree(root, [&](xmlNodePtr n) { referenced = referenced || RefOf(n); });
    if (!referenced) FreeTree(root);
}

// The node ends up unlinked but is not freed, even when nothing refers to it; that is left to the
// caller. Unbind has to come before the disposal below, which may free the declarations the node
// was using.
void Detach(xmlNodePtr node)
{
    xmlNodePtr parent = node->parent;
    if (!parent) return;
    Unbind(node);
    Unlink(node);
    // What stays behind may be a removed tree that only this node kept alive.
    DisposeIfUnreferenced(parent);
}

void InsertChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before)
{
    // Bind looks upwards through the parents, so the child has to be linked first. The names are
    // added last, when the namespaces are settled.
    LinkChild(parent, child, before);
    Bind(child);
    if (Root(parent)->type == XML_DOCUMENT_NODE) XmlDocumentState::Of(parent).names.Add(child);
}

void AddAttribute(xmlNodePtr element, xmlAttrPtr attribute)
{
    // The check comes before linking, so a refused attribute leaves the element unchanged. A
    // prefix without a URI cannot clash, because Bind gives it the URI the prefix has here.
    if (HasHref(attribute->ns)) CheckPrefixFits(element, attribute->ns->prefix, attribute->ns->href, true);
    LinkAttribute(element, attribute);
    Bind(AsNode(attribute));
}

void MoveToDocument(xmlNodePtr root, XmlDocumentState& to)
{
    XmlDocumentState& from = XmlDocumentState::Of(root);
    // Reassigning ref->state below may drop the last other owner of the old state, whose floating
    // namespaces are still being read during the walk.
    auto keepFrom = from.shared_from_this();
    auto keepTo = to.shared_from_this();
    // This turns namespaces declared outside the subtree into floating ones of the old document,
    // so the walk below has just one kind to carry over.
    Unbind(root);
    ForEachInSubtree(root, [&](xmlNodePtr n) {
        if (IsElementOrAttribute(n) && n->ns && from.IsFloating(n->ns))
            n->ns = to.FloatingNamespace(n->ns->prefix, n->ns->href);
        n->doc = to.doc();
        if (n->type == XML_ATTRIBUTE_NODE)
            for (xmlNodePtr c = n->children; c; c = c->next) c->doc = to.doc();
        if (XmlNodeRef* ref = RefOf(n)) ref->state = keepTo;
    });
}

// Returns an unlinked copy, or null for a kind of node CopyOne does not handle. The walk is a loop
// without recursion, so a deeply nested source does not use up the stack.
xmlNodePtr Copy(xmlNodePtr source, XmlDocumentState& to, bool deep)
{
    NamespaceMap copied;
    xmlNodePtr top = CopyOne(source, to, copied);
    if (!deep || !top || source->type != XML_ELEMENT_NODE || !source->children) return top;
    // Walk the source below `source`; `parent` is always the copy of s's parent.
    xmlNodePtr s = source->children;
    xmlNodePtr parent = top;
    for (;;) {
        xmlNodePtr copy = CopyOne(s, to, copied);
        if (copy) LinkChild(parent, copy, nullptr);
        if (copy && s->type == XML_ELEMENT_NODE && s->children) {
            parent = copy;
            s = s->children;
            continue;
        }
        // The climb moves s and parent together. For a(b(c), d), after c it goes up to b while
        // parent returns to the copy of a, and then d is linked there. Reaching source ends the
        // copy before parent would step above top.
        while (!s->next) {
            s = s->parent;
            if (s == source) return top;
            parent = parent->parent;
        }
        s = s->next;
    }
}

std::string QualifiedName(const xmlNode* node)
{
    std::string name(View(node->name));
    if (node->ns && node->ns->prefix) return std::string(View(node->ns->prefix)) + ":" + name;
    return name;
}

std::string Value(const xmlNode* node)
{
    // Elements carry no content of their own in libxml2, so they give the empty text, not the text
    // of their descendants.
    if (node->type != XML_ATTRIBUTE_NODE) return std::string(View(node->content));
    std::string value;
    for (xmlNodePtr c = node->children; c; c = c->next) value += View(c->content);
    return value;
}

void SetValue(xmlNodePtr node, const std::string& value)
{
    if (node->type != XML_ATTRIBUTE_NODE) {
        xmlNodeSetContent(node, X(value));
        return;
    }
    xmlFreeNodeList(node->children);
    node->children = node->last = nullptr;
    // An attribute without children reads back as the empty text in Value, so no empty text node
    // is made.
    if (value.empty()) return;
    // xmlNewDocText takes the value literally: "&amp;" stays five characters and is not read as an
    // entity.
    xmlNodePtr text = xmlNewDocText(node->doc, X(value));
    text->parent = node;
    node->children = node->last = text;
}

// Matches the name as written, not the namespace URI: "p:a" finds an attribute with prefix p
// whatever p stands for, and "a" does not find p:a.
xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& qualifiedName)
{
    std::size_t colon = qualifiedName.find(':');
    std::string prefix = colon == std::string::npos ? std::string() : qualifiedName.substr(0, colon);
    std::string local = colon == std::string::npos ? qualifiedName : qualifiedName.substr(colon + 1);
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (View(a->name) != local) continue;
        const xmlChar* p = a->ns ? a->ns->prefix : nullptr;
        if (prefix.empty() ? !p : (p && View(p) == prefix)) return a;
    }
    return nullptr;
}

xmlNsPtr OwnDeclaration(xmlNodePtr element, const xmlChar* prefix)
{
    for (xmlNsPtr d = element->nsDef; d; d = d->next)
        if (SamePrefix(d->prefix, prefix)) return d;
    return nullptr;
}

// Adds a declaration or changes the URI of an existing one. An element that itself uses the prefix
// with a URI can only declare that same URI; descendants using the old one keep it through
// KeepUsers.
void Declare(xmlNodePtr element, const xmlChar* prefix, const std::string& href)
{
    if (prefix && href.empty()) Fail(E_FAIL, L"A namespace declaration with a prefix needs a URI");
    // Written out, such an element would fall under its own xmlns="..." and be read back in that
    // namespace.
    if (!prefix && !href.empty() && !element->ns)
        Fail(E_FAIL, L"An element in no namespace cannot declare a default namespace");
    // The element's own declarations are left out of the check, because one with this prefix is
    // about to be changed, not duplicated.
    CheckPrefixFits(element, prefix, X(href), false);
    if (xmlNsPtr declared = OwnDeclaration(element, prefix)) {
        if (View(declared->href) == href) return;
        // Has to run before the old URI is freed, as the floating namespace is made from it.
        KeepUsers(element, declared);
        xmlFree(const_cast<xmlChar*>(declared->href));
        declared->href = xmlStrdup(X(href));
    } else if (!xmlNewNs(element, X(href), prefix)) {
        Fail(E_FAIL, L"The prefix '" + Wide(prefix) + L"' cannot be declared");
    }
    // Floating namespaces below that match the new declaration now take it; those KeepUsers just
    // made have the old URI and stay floating.
    Bind(element);
    if (Root(element)->type == XML_DOCUMENT_NODE) XmlDocumentState::Of(element).names.Add(element);
}

void RemoveDeclaration(xmlNodePtr element, const xmlChar* prefix)
{
    xmlNsPtr declared = OwnDeclaration(element, prefix);
    if (!declared) return;
    // Without this, nodes using the declaration would point to freed memory. After <a xmlns:p="u">
    // loses p, a p:b below it still stands for "u".
    KeepUsers(element, declared);
    // Following the address of the link lets the first declaration be removed like the others.
    xmlNsPtr* link = &element->nsDef;
    while (*link != declared) link = &(*link)->next;
    *link = declared->next;
    declared->next = nullptr;
    xmlFreeNs(declared);
}

// The node must be in the document or in a tree that holds a reference outside the children being
// removed, because Detach may free what it leaves behind. Each child is freed in turn unless
// something in it is referenced.
void RemoveChildren(xmlNodePtr node)
{
    while (xmlNodePtr child = node->children) {
        Detach(child);
        DisposeIfUnreferenced(child);
    }
}

// Moves the top-level nodes over in their order, without copying. The parsed document is left
// without children and is not freed here.
void AdoptParsed(xmlDocPtr parsed, XmlDocumentState& to)
{
    xmlNodePtr docNode = reinterpret_cast<xmlNodePtr>(to.doc());
    while (xmlNodePtr top = parsed->children) {
        xmlUnlinkNode(top);
        ForEachInSubtree(top, [&](xmlNodePtr n) {
            // Only the xml prefix refers to a declaration outside the parsed tree.
            if (IsElementOrAttribute(n) && n->ns && !DeclaredWithin(n->ns, OwnerElement(n), top))
                n->ns = to.FloatingNamespace(n->ns->prefix, n->ns->href);
            n->doc = to.doc();
            if (n->type == XML_ATTRIBUTE_NODE)
                for (xmlNodePtr c = n->children; c; c = c->next) c->doc = to.doc();
        });
        InsertChild(docNode, top, nullptr);
    }
}

void CheckName(const std::string& qualifiedName)
{
    // xmlValidateQName returns 0 for a valid name. It accepts one colon at most, with a name on
    // both sides, so splitting at the first colon is unambiguous afterwards.
    if (qualifiedName.empty() || xmlValidateQName(X(qualifiedName), 0) != 0)
        Fail(E_FAIL, L"'" + Wide(qualifiedName) + L"' is not a valid name");
}

namespace {

std::pair<std::string, std::string> Split(const std::string& qualifiedName)
{
    std::size_t colon = qualifiedName.find(':');
    if (colon == std::string::npos) return {std::string(), qualifiedName};
    return {qualifiedName.substr(0, colon), qualifiedName.substr(colon + 1)};
}

xmlNsPtr NamespaceFor(XmlDocumentState& to, const std::string& prefix, const std::string& uri)
{
    if (prefix.empty() && uri.empty()) return nullptr;
    // A prefix with an empty URI still gets a floating namespace, so that Bind can fill in the URI
    // at the place of insertion.
    return to.FloatingNamespace(prefix.empty() ? nullptr : X(prefix), X(uri));
}

}  // namespace

// The element is unlinked and belongs to the caller until it is inserted. Its namespace is
// floating or null, so nothing is declared on the element itself.
xmlNodePtr NewElement(XmlDocumentState& to, const std::string& qualifiedName, const std::string& uri)
{
    CheckName(qualifiedName);
    auto [prefix, local] = Split(qualifiedName);
    if (prefix == "xmlns") Fail(E_FAIL, L"An element cannot have the prefix xmlns");
    xmlNodePtr element = xmlNewDocNode(to.doc(), nullptr, X(local), nullptr);
    if (!element) Fail(E_OUTOFMEMORY, L"No memory for an element");
    element->ns = NamespaceFor(to, prefix, uri);
    return element;
}

xmlAttrPtr NewAttribute(XmlDocumentState& to, const std::string& qualifiedName, const std::string& uri)
{
    CheckName(qualifiedName);
    // A declaration keeps its name whole; it becomes a declaration where it is added.
    bool declaration = IsDeclarationName(qualifiedName);
    auto [prefix, local] = Split(qualifiedName);
    // "p:a" is stored as a with p in its namespace, while "xmlns:p" is stored whole and gets no
    // namespace.
    xmlAttrPtr attribute = xmlNewDocProp(to.doc(), X(declaration ? qualifiedName : local), nullptr);
    if (!attribute) Fail(E_OUTOFMEMORY, L"No memory for an attribute");
    // An unprefixed attribute is in no namespace, whatever URI it was given.
    if (!declaration && !prefix.empty()) attribute->ns = NamespaceFor(to, prefix, uri);
    return attribute;
}

bool IsDeclarationName(std::string_view qualifiedName)
{
    return qualifiedName == "xmlns" || qualifiedName.substr(0, 6) == "xmlns:";
}

// Expects a name that IsDeclarationName accepts: "xmlns" gives null for the default namespace,
// "xmlns:p" gives "p". The result points into qualifiedName and is valid only while that string
// lives unchanged.
const xmlChar* DeclaredPrefix(const std::string& qualifiedName)
{
    return qualifiedName.size() > 6 ? X(qualifiedName) + 6 : nullptr;
}

// Presents a declaration as an attribute node. It is an unlinked snapshot owned by the caller, and
// changing its value does not reach the declaration.
xmlNodePtr DeclarationCopy(xmlNodePtr element, const xmlNs* declaration)
{
    std::string name = declaration->prefix ? "xmlns:" + std::string(View(declaration->prefix)) : "xmlns";
    xmlAttrPtr copy = xmlNewDocProp(element->doc, X(name), nullptr);
    if (!copy) Fail(E_OUTOFMEMORY, L"No memory for an attribute");
    SetValue(AsNode(copy), std::string(View(declaration->href)));
    return AsNode(copy);
}

}  // namespace quillon::xml::tree
