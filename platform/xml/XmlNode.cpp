/*
 * Implements node handles over a libxml2 tree: the handles share a reference count, and calls go
 * through the raw node to the tree helpers. Edits run their checks first and change links
 * afterwards, so a refused edit leaves the tree as it was. A node that enters another document is
 * detached, moved to that document's state and then linked in. Namespace declarations are not
 * attributes in libxml2, so the attribute calls branch on the name and work on the declaration
 * chain or on the attribute chain. Typed values are built on the plain text, with the data type
 * looked up at each call.
 */
#include "platform/xml/XmlNode.h"

#include <utility>

#include "platform/com/ComError.h"
#include "platform/xml/XmlDataType.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlDocumentState.h"
#include "platform/xml/XmlNamedNodeMap.h"
#include "platform/xml/XmlNodeList.h"
#include "platform/xml/XmlSchemaCache.h"
#include "platform/xml/XmlText.h"
#include "platform/xml/XmlTree.h"
#include "platform/xml/XmlWriter.h"

using namespace quillon::xml;

namespace {

constexpr const char* kDataTypesUri = "urn:schemas-microsoft-com:datatypes";
constexpr const wchar_t* kXmlnsUri = L"http://www.w3.org/2000/xmlns/";

xmlNodePtr Raw(const XmlNode& node) { return XmlNodeAccess::Raw(node); }
XmlNode Wrap(xmlNodePtr node) { return XmlNodeAccess::Wrap(node); }

// libxml2 also hangs text nodes below an attribute. Leaving attributes out here keeps those nodes
// hidden: callers see them as the attribute's value, not as children.
bool HasChildren(const xmlNode* n) { return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE; }
// A declaration handed out as an attribute carries its full name, such as "xmlns:p", in the name
// field and has no namespace. baseName, prefix and namespaceURI rely on this to split the name
// themselves.
bool IsDeclarationCopy(const xmlNode* n)
{
    return n->type == XML_ATTRIBUTE_NODE && !n->ns && tree::IsDeclarationName(View(n->name));
}

DOMNodeType TypeOf(const xmlNode* n)
{
    switch (n->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE: return NODE_DOCUMENT;
    default: return NODE_INVALID;
    }
}

const wchar_t* TypeName(const xmlNode* n)
{
    switch (TypeOf(n)) {
    case NODE_ELEMENT: return L"ELEMENT";
    case NODE_ATTRIBUTE: return L"ATTRIBUTE";
    case NODE_TEXT: return L"TEXT";
    case NODE_CDATA_SECTION: return L"CDATA_SECTION";
    case NODE_PROCESSING_INSTRUCTION: return L"PROCESSING_INSTRUCTION";
    case NODE_COMMENT: return L"COMMENT";
    case NODE_DOCUMENT: return L"DOCUMENT";
    default: return L"UNKNOWN";
    }
}

[[noreturn]] void NotFor(const xmlNode* n, const std::wstring& operation)
{
    Fail(E_FAIL, operation + L" is not possible on a node of type " + TypeName(n));
}

xmlNodePtr Element(const XmlNode& node, const wchar_t* operation)
{
    xmlNodePtr n = Raw(node);
    if (n->type != XML_ELEMENT_NODE) NotFor(n, operation);
    return n;
}

// Null and empty variants become empty text instead of reaching the _bstr_t conversion, which
// throws on VT_NULL.
std::string TextOf(const _variant_t& value)
{
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) return std::string();
    return Utf8(static_cast<_bstr_t>(value));
}

// The end is trimmed first, so text that is all blank leaves end at 0, the second loop does not
// run and the result is empty. For " a b " end becomes 4 and start 1, giving "a b".
std::wstring Trimmed(std::wstring text)
{
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
    std::size_t end = text.size();
    while (end > 0 && blank(text[end - 1])) --end;
    std::size_t start = 0;
    while (start < end && blank(text[start])) ++start;
    return text.substr(start, end - start);
}

xmlAttrPtr DataTypeAttribute(xmlNodePtr element)
{
    // Matches on namespace URI and local name, so the prefix used in the document does not matter.
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (a->ns && View(a->ns->href) == kDataTypesUri && View(a->name) == "dt") return a;
    return nullptr;
}

// A new attribute added to the element; held by a handle until it is in place, so that a
// refused addition frees it.
xmlAttrPtr AddNewAttribute(xmlNodePtr element, const std::string& qualifiedName, const std::string& uri)
{
    XmlNode attribute = Wrap(reinterpret_cast<xmlNodePtr>(tree::NewAttribute(XmlDocumentState::Of(element), qualifiedName, uri)));
    auto* a = reinterpret_cast<xmlAttrPtr>(Raw(attribute));
    tree::AddAttribute(element, a);
    return a;
}

// The checks a tree needs before newChild goes under parent in place of `replaced` (if any).
void CheckInsert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr replaced)
{
    if (!HasChildren(parent)) NotFor(parent, L"Adding a child");
    DOMNodeType type = TypeOf(child);
    bool childKind = type == NODE_ELEMENT || type == NODE_TEXT || type == NODE_CDATA_SECTION || type == NODE_COMMENT ||
                     type == NODE_PROCESSING_INSTRUCTION;
    if (!childKind) Fail(E_FAIL, std::wstring(L"A node of type ") + TypeName(child) + L" cannot be a child");
    // Without this test the subtree would become its own descendant, and walks over it would not
    // end.
    if (tree::IsAncestorOrSelf(child, parent)) Fail(E_FAIL, L"A node cannot be inserted below itself");
    // The remaining rules apply to the document node alone; elements accept every child kind and
    // any number of them.
    if (parent->type != XML_DOCUMENT_NODE) return;
    if (type == NODE_TEXT || type == NODE_CDATA_SECTION) Fail(E_FAIL, L"Text cannot be a child of the document");
    if (type != NODE_ELEMENT) return;
    // The child itself is skipped so that the top level element can be moved among its siblings,
    // and `replaced` is skipped so that replaceChild can swap the top level element for another.
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && c != child && c != replaced)
            Fail(E_FAIL, L"Only one top level element is allowed in an XML document");
}

void Insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before)
{
    // An attribute's parent is its element too, so comparing parents alone would let an attribute
    // pass as a reference node. The test comes before Detach, so a bad reference leaves the child
    // in its old place.
    if (before && (before->parent != parent || before->type == XML_ATTRIBUTE_NODE))
        Fail(E_INVALIDARG, L"The reference node is not a child of this node");
    // Inserting a node before itself changes nothing. Going on would detach the reference node and
    // leave no position to insert at.
    if (child == before) return;
    // The child leaves its old siblings before it changes document, so the move concerns this
    // subtree alone.
    tree::Detach(child);
    if (child->doc != parent->doc) tree::MoveToDocument(child, XmlDocumentState::Of(parent));
    tree::InsertChild(parent, child, before);
}

void RequireChild(xmlNodePtr parent, xmlNodePtr child)
{
    if (child->parent != parent || child->type == XML_ATTRIBUTE_NODE)
        Fail(E_INVALIDARG, L"The node is not a child of this node");
}

XmlNode CloneDocument(xmlNodePtr source, bool deep)
{
    XmlDocumentState& from = XmlDocumentState::Of(source);
    XmlDocument copy = XmlDocument::Create();
    // The settings are carried over before any child is copied, and for a shallow clone they are
    // the whole result.
    XmlDocumentState& to = XmlDocumentState::Of(Raw(copy));
    to.preserveWhiteSpace = from.preserveWhiteSpace;
    to.validateOnParse = from.validateOnParse;
    to.resolveExternals = from.resolveExternals;
    to.async = from.async;
    to.schemas = from.schemas;
    to.schemaNamespaces = from.schemaNamespaces;
    to.selection.SetNamespaces(from.selection.Namespaces());
    to.selection.SetLanguage(from.selection.Language());
    if (deep)
        for (xmlNodePtr c = source->children; c; c = c->next)
            tree::InsertChild(reinterpret_cast<xmlNodePtr>(to.doc()), tree::Copy(c, to, true), nullptr);
    return copy;
}

}  // namespace

// Does not raise the count: the handle takes over the one the caller already holds, and the
// destructor gives it back.
XmlNode::XmlNode(XmlNodeRef* ref) noexcept : ref_(ref) {}
XmlNode::XmlNode(const XmlNode& other) noexcept : ref_(other.ref_)
{
    if (ref_) ++ref_->count;
}
// The count moves over with the pointer, so it stays unchanged and the source becomes null.
XmlNode::XmlNode(XmlNode&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}

XmlNode& XmlNode::operator=(const XmlNode& other) noexcept
{
    // The new count is taken before the old one is released. With a = a and a count of 1 it goes
    // to 2 and back to 1; the other order would drop it to 0 while the node is still wanted.
    if (other.ref_) ++other.ref_->count;
    if (ref_) XmlNodeAccess::Release(ref_);
    ref_ = other.ref_;
    return *this;
}

XmlNode& XmlNode::operator=(XmlNode&& other) noexcept
{
    // Without the test, moving a handle onto itself would release its count and then keep the
    // pointer without one.
    if (this != &other) {
        if (ref_) XmlNodeAccess::Release(ref_);
        ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
}

XmlNode::~XmlNode()
{
    if (ref_) XmlNodeAccess::Release(ref_);
}

bool operator==(const XmlNode& a, const XmlNode& b) noexcept { return a.ref_ == b.ref_; }

// --- what the node is

DOMNodeType XmlNode::nodeType() const { return TypeOf(Raw(*this)); }

std::wstring XmlNode::nodeName() const
{
    xmlNodePtr n = Raw(*this);
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: return Wide(tree::QualifiedName(n));
    case XML_PI_NODE: return Wide(n->name);
    case XML_TEXT_NODE: return L"#text";
    case XML_CDATA_SECTION_NODE: return L"#cdata-section";
    case XML_COMMENT_NODE: return L"#comment";
    case XML_DOCUMENT_NODE: return L"#document";
    default: return std::wstring();
    }
}

std::wstring XmlNode::baseName() const
{
    xmlNodePtr n = Raw(*this);
    if (IsDeclarationCopy(n)) {
        std::string_view name = View(n->name);
        // "xmlns:" has 6 characters, so "xmlns:p" gives "p", while the default declaration "xmlns"
        // has 5 and keeps its whole name.
        return Wide(name.size() > 6 ? name.substr(6) : name);
    }
    bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE || n->type == XML_PI_NODE;
    return named ? Wide(n->name) : std::wstring();
}

std::wstring XmlNode::prefix() const
{
    xmlNodePtr n = Raw(*this);
    // Only a declaration with a prefix is split: "xmlns:p" has the prefix "xmlns", and plain
    // "xmlns" has none.
    if (IsDeclarationCopy(n)) return View(n->name).size() > 6 ? L"xmlns" : L"";
    bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE;
    return named && n->ns ? Wide(n->ns->prefix) : std::wstring();
}

std::wstring XmlNode::namespaceURI() const
{
    xmlNodePtr n = Raw(*this);
    // The copy has no namespace of its own in the tree, so the URI reserved for declarations is
    // supplied here.
    if (IsDeclarationCopy(n)) return kXmlnsUri;
    bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE;
    return named && n->ns ? Wide(n->ns->href) : std::wstring();
}

// --- values

_variant_t XmlNode::nodeValue() const
{
    xmlNodePtr n = Raw(*this);
    if (HasChildren(n)) {
        _variant_t null;
        null.vt = VT_NULL;
        return null;
    }
    return _variant_t(Wide(tree::Value(n)));
}

void XmlNode::setNodeValue(const _variant_t& value)
{
    xmlNodePtr n = Raw(*this);
    if (HasChildren(n)) NotFor(n, L"Setting the node value");
    tree::SetValue(n, TextOf(value));
}

std::wstring XmlNode::text() const
{
    xmlNodePtr n = Raw(*this);
    // The value of an attribute, text, comment or similar node is returned as it stands; the
    // trimming below applies to elements and documents only.
    if (!HasChildren(n)) return Wide(tree::Value(n));
    std::wstring text;
    // Pieces are joined in the order of the walk with nothing between them, and trimming happens
    // once at the end, so blanks between inner pieces remain.
    tree::ForEachInSubtree(n, [&](xmlNodePtr c) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) AppendWide(text, View(c->content));
    });
    return XmlDocumentState::Of(n).preserveWhiteSpace ? text : Trimmed(std::move(text));
}

void XmlNode::setText(const _bstr_t& text)
{
    xmlNodePtr n = Raw(*this);
    // Setting text on the document would put a text node at top level, which CheckInsert refuses
    // as well.
    if (n->type == XML_DOCUMENT_NODE) NotFor(n, L"Setting the text");
    // The text is converted before the children are removed, so the old content is still there if
    // the conversion throws.
    std::string value = Utf8(text);
    if (n->type != XML_ELEMENT_NODE) {
        tree::SetValue(n, value);
        return;
    }
    // Handles to former children stay usable, but those nodes are no longer part of this element.
    tree::RemoveChildren(n);
    if (!value.empty()) tree::InsertChild(n, xmlNewDocText(n->doc, X(value)), nullptr);
}

std::wstring XmlNode::xml() const { return XmlWriter::Write(Raw(*this)); }

// --- typed values

std::wstring XmlNode::dataType() const
{
    xmlNodePtr n = Raw(*this);
    // The element's own attribute wins over the schema cache. Other node kinds, and elements
    // without the attribute, go to the cache, or give an empty string when the document has none.
    if (n->type == XML_ELEMENT_NODE)
        if (xmlAttrPtr a = DataTypeAttribute(n)) return Wide(tree::Value(reinterpret_cast<xmlNodePtr>(a)));
    const auto& schemas = XmlDocumentState::Of(n).schemas;
    return schemas ? schemas->dataTypeOf(*this) : std::wstring();
}

void XmlNode::setDataType(const _bstr_t& type)
{
    xmlNodePtr n = Element(*this, L"Setting the data type");
    const XmlDataType* dataType = XmlDataType::Find(std::wstring_view(type, type.length()));
    if (!dataType) Fail(E_FAIL, L"Unsupported data type '" + type.str() + L"'");
    std::wstring current = text();
    // The converted value is dropped: the call is made for the exception it throws on text that
    // does not fit. It runs before the attribute is touched, so a refused type leaves the element
    // as it was. Empty text is not checked, so a type can be set before the value.
    if (!current.empty()) dataType->FromText(current);
    // An existing attribute is reused with whatever prefix it has; "dt:dt" is the name for a new
    // one only.
    xmlAttrPtr a = DataTypeAttribute(n);
    if (!a) a = AddNewAttribute(n, "dt:dt", kDataTypesUri);
    tree::SetValue(reinterpret_cast<xmlNodePtr>(a), Utf8(type));
}

_variant_t XmlNode::nodeTypedValue() const
{
    const XmlDataType* type = XmlDataType::Find(dataType());
    // When Find yields no type, the text is returned unconverted.
    return type ? type->FromText(text()) : _variant_t(text());
}

void XmlNode::setNodeTypedValue(const _variant_t& value)
{
    const XmlDataType* type = XmlDataType::Find(dataType());
    // The value becomes text before setText runs, so one that does not convert leaves the old
    // content in place.
    setText(type ? type->ToText(value) : Wide(TextOf(value)));
}

_variant_t XmlNode::typedValue(VARTYPE vt) const { return ConvertText(text(), vt); }

// --- walks

XmlNode XmlNode::parentNode() const
{
    xmlNodePtr n = Raw(*this);
    // libxml2 links an attribute to its element through parent. The DOM does not count that as a
    // parent, so the link is hidden.
    return n->type == XML_ATTRIBUTE_NODE ? XmlNode() : Wrap(n->parent);
}

XmlNode XmlNode::firstChild() const
{
    xmlNodePtr n = Raw(*this);
    return HasChildren(n) ? Wrap(n->children) : XmlNode();
}

XmlNode XmlNode::lastChild() const
{
    xmlNodePtr n = Raw(*this);
    return HasChildren(n) ? Wrap(n->last) : XmlNode();
}

XmlNode XmlNode::nextSibling() const
{
    xmlNodePtr n = Raw(*this);
    // For an attribute, next leads to the element's next attribute, which is not a sibling in the
    // DOM sense; the map of attributes is the way to walk those.
    return n->type == XML_ATTRIBUTE_NODE ? XmlNode() : Wrap(n->next);
}

XmlNode XmlNode::previousSibling() const
{
    xmlNodePtr n = Raw(*this);
    return n->type == XML_ATTRIBUTE_NODE ? XmlNode() : Wrap(n->prev);
}

XmlNodeList XmlNode::childNodes() const
{
    xmlNodePtr n = Raw(*this);
    std::vector<XmlNode> children;
    // Each child gets its own handle, so the list does not follow later changes to the tree.
    if (HasChildren(n))
        for (xmlNodePtr c = n->children; c; c = c->next) children.push_back(Wrap(c));
    return XmlNodeList(std::move(children));
}

bool XmlNode::hasChildNodes() const
{
    xmlNodePtr n = Raw(*this);
    return HasChildren(n) && n->children;
}

XmlDocument XmlNode::ownerDocument() const
{
    xmlNodePtr n = Raw(*this);
    // The document node is not owned by anything, hence the null handle.
    if (n->type == XML_DOCUMENT_NODE) return XmlDocument();
    return XmlDocument(Wrap(reinterpret_cast<xmlNodePtr>(n->doc)));
}

XmlNamedNodeMap XmlNode::attributes() const
{
    return Raw(*this)->type == XML_ELEMENT_NODE ? XmlNamedNodeMap(*this) : XmlNamedNodeMap();
}

// --- edits

XmlNode XmlNode::appendChild(const XmlNode& newChild) { return insertBefore(newChild, nullptr); }

XmlNode XmlNode::insertBefore(const XmlNode& newChild, const XmlNode& refChild)
{
    xmlNodePtr n = Raw(*this);
    xmlNodePtr child = Raw(newChild);
    // Must come before Insert, which detaches the child without looking at kinds or at the one top
    // level element rule.
    CheckInsert(n, child, nullptr);
    // A null reference is legal here and means append, so it is not read through Raw, which is for
    // handles that must not be null.
    Insert(n, child, XmlNodeAccess::RawOrNull(refChild));
    return newChild;
}

XmlNode XmlNode::removeChild(const XmlNode& child)
{
    xmlNodePtr n = Raw(*this);
    xmlNodePtr c = Raw(child);
    RequireChild(n, c);
    tree::Detach(c);
    return child;
}

XmlNode XmlNode::replaceChild(const XmlNode& newChild, const XmlNode& oldChild)
{
    xmlNodePtr n = Raw(*this);
    xmlNodePtr fresh = Raw(newChild);
    xmlNodePtr old = Raw(oldChild);
    RequireChild(n, old);
    // Replacing a node by itself must stop here: Insert would do nothing and the Detach below
    // would then remove the node.
    if (fresh == old) return oldChild;
    CheckInsert(n, fresh, old);
    // Inserting before the old node and detaching that one afterwards keeps the position without
    // remembering a sibling. Replacing b by x in a, b, c gives a, x, b, c and then a, x, c.
    Insert(n, fresh, old);
    tree::Detach(old);
    return oldChild;
}

XmlNode XmlNode::cloneNode(bool deep) const
{
    xmlNodePtr n = Raw(*this);
    // A document needs a state of its own, so it cannot be copied like a node within one.
    if (n->type == XML_DOCUMENT_NODE) return CloneDocument(n, deep);
    return Wrap(tree::Copy(n, XmlDocumentState::Of(n), deep));
}

// --- attributes

_variant_t XmlNode::getAttribute(const _bstr_t& name) const
{
    xmlNodePtr n = Element(*this, L"Reading an attribute");
    std::string qname = Utf8(name);
    // Declarations are looked up among those written on this element only; one inherited from an
    // ancestor counts as absent.
    if (tree::IsDeclarationName(qname)) {
        if (xmlNsPtr d = tree::OwnDeclaration(n, tree::DeclaredPrefix(qname))) return _variant_t(Wide(d->href));
    } else if (xmlAttrPtr a = tree::FindAttribute(n, qname)) {
        return _variant_t(Wide(tree::Value(reinterpret_cast<xmlNodePtr>(a))));
    }
    // VT_NULL tells an absent attribute from one that is present with an empty value, which gives
    // an empty VT_BSTR.
    _variant_t null;
    null.vt = VT_NULL;
    return null;
}

void XmlNode::setAttribute(const _bstr_t& name, const _variant_t& value)
{
    xmlNodePtr n = Element(*this, L"Setting an attribute");
    std::string qname = Utf8(name);
    // Converted before anything is added, so a value that does not convert leaves no empty
    // attribute behind.
    std::string text = TextOf(value);
    if (tree::IsDeclarationName(qname)) {
        tree::Declare(n, tree::DeclaredPrefix(qname), text);
        return;
    }
    xmlAttrPtr a = tree::FindAttribute(n, qname);
    if (!a) a = AddNewAttribute(n, qname, std::string());
    tree::SetValue(reinterpret_cast<xmlNodePtr>(a), text);
}

void XmlNode::removeAttribute(const _bstr_t& name)
{
    xmlNodePtr n = Element(*this, L"Removing an attribute");
    std::string qname = Utf8(name);
    if (tree::IsDeclarationName(qname)) {
        tree::RemoveDeclaration(n, tree::DeclaredPrefix(qname));
        return;
    }
    if (xmlAttrPtr a = tree::FindAttribute(n, qname)) {
        auto* node = reinterpret_cast<xmlNodePtr>(a);
        tree::Detach(node);
        // The attribute is freed only if no handle holds it. removeNamedItem of the attribute map
        // depends on this, since it returns the node after calling here.
        tree::DisposeIfUnreferenced(node);
    }
}

XmlNode XmlNode::getAttributeNode(const _bstr_t& name) const
{
    xmlNodePtr n = Element(*this, L"Reading an attribute");
    std::string qname = Utf8(name);
    if (tree::IsDeclarationName(qname)) {
        xmlNsPtr d = tree::OwnDeclaration(n, tree::DeclaredPrefix(qname));
        // A declaration comes back as a copy and any other attribute as the node itself, so
        // setNodeValue on the result changes the element only in the second case.
        return d ? Wrap(tree::DeclarationCopy(n, d)) : XmlNode();
    }
    return Wrap(reinterpret_cast<xmlNodePtr>(tree::FindAttribute(n, qname)));
}

// --- selections

namespace {

std::vector<xmlNodePtr> Select(xmlNodePtr context, const _bstr_t& expression)
{
    XmlDocumentState& state = XmlDocumentState::Of(context);
    // A removed node still belongs to its document but no longer hangs below the document node.
    // The document's names are passed on only for contexts inside the tree.
    bool inTree = tree::Root(context)->type == XML_DOCUMENT_NODE;
    return state.selection.Select(context, expression.str(), inTree ? &state.names : nullptr);
}

}  // namespace

XmlNode XmlNode::selectSingleNode(const _bstr_t& expression) const
{
    // The whole selection runs and the first hit is taken, so this costs as much as selectNodes.
    std::vector<xmlNodePtr> found = Select(Raw(*this), expression);
    return found.empty() ? XmlNode() : Wrap(found.front());
}

XmlNodeList XmlNode::selectNodes(const _bstr_t& expression) const
{
    std::vector<xmlNodePtr> found = Select(Raw(*this), expression);
    std::vector<XmlNode> nodes;
    nodes.reserve(found.size());
    // Wrapping puts a handle on every hit, which keeps the nodes alive if the caller removes them
    // while walking the list.
    for (xmlNodePtr f : found) nodes.push_back(Wrap(f));
    return XmlNodeList(std::move(nodes));
}
