/*
 * Presents an element's namespace declarations and ordinary attributes as one list, declarations
 * first. libxml2 keeps the two in separate chains, nsDef and properties, so counting and indexing
 * walk one chain after the other. The map holds just a handle to the element and reads the chains
 * afresh on each call, so edits show at once and an index can shift between calls. Lookup and
 * removal by qualified name are passed on to the element.
 */
#include "platform/xml/XmlNamedNodeMap.h"

#include "platform/xml/XmlDocumentState.h"
#include "platform/xml/XmlText.h"
#include "platform/xml/XmlTree.h"

using namespace quillon::xml;

namespace {

constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";

xmlNodePtr AsNode(xmlAttrPtr a) { return reinterpret_cast<xmlNodePtr>(a); }

long DeclarationCount(xmlNodePtr element)
{
    long count = 0;
    for (xmlNsPtr d = element->nsDef; d; d = d->next) ++count;
    return count;
}

}  // namespace

long XmlNamedNodeMap::length() const
{
    xmlNodePtr e = XmlNodeAccess::Raw(element_);
    long count = DeclarationCount(e);
    for (xmlAttrPtr a = e->properties; a; a = a->next) ++count;
    return count;
}

XmlNode XmlNamedNodeMap::item(long index) const
{
    xmlNodePtr e = XmlNodeAccess::Raw(element_);
    if (index < 0) return XmlNode();
    // With two declarations and one attribute, index 2 drops to 0 after the first loop and yields
    // the attribute; index 3 runs off both chains and gives null.
    for (xmlNsPtr d = e->nsDef; d; d = d->next, --index)
        if (index == 0) return XmlNodeAccess::Wrap(tree::DeclarationCopy(e, d));
    for (xmlAttrPtr a = e->properties; a; a = a->next, --index)
        if (index == 0) return XmlNodeAccess::Wrap(AsNode(a));
    return XmlNode();
}

XmlNode XmlNamedNodeMap::getNamedItem(const _bstr_t& name) const { return element_.getAttributeNode(name); }

XmlNode XmlNamedNodeMap::getQualifiedItem(const _bstr_t& baseName, const _bstr_t& namespaceURI) const
{
    xmlNodePtr e = XmlNodeAccess::Raw(element_);
    std::string base = Utf8(baseName);
    std::string uri = Utf8(namespaceURI);
    if (uri == kXmlnsUri) return getNamedItem(Wide(base == "xmlns" ? base : "xmlns:" + base));
    for (xmlAttrPtr a = e->properties; a; a = a->next) {
        std::string_view href = a->ns ? View(a->ns->href) : std::string_view();
        if (View(a->name) == base && href == uri) return XmlNodeAccess::Wrap(AsNode(a));
    }
    return XmlNode();
}

XmlNode XmlNamedNodeMap::setNamedItem(const XmlNode& attribute)
{
    xmlNodePtr e = XmlNodeAccess::Raw(element_);
    xmlNodePtr a = XmlNodeAccess::Raw(attribute);
    if (a->type != XML_ATTRIBUTE_NODE) Fail(E_FAIL, L"Only attributes can be added to the attributes of an element");
    if (a->parent == e) return attribute;
    if (a->parent) Fail(E_FAIL, L"The attribute belongs to another element; remove it there first");
    if (a->doc != e->doc) tree::MoveToDocument(a, XmlDocumentState::Of(e));
    std::string name = tree::QualifiedName(a);
    // A declaration goes into nsDef through Declare, not into the attribute chain, so the caller's
    // node stays a separate copy.
    if (!a->ns && tree::IsDeclarationName(name)) {
        tree::Declare(e, tree::DeclaredPrefix(name), tree::Value(a));
        return attribute;
    }
    if (xmlAttrPtr old = tree::FindAttribute(e, name)) {
        tree::Detach(AsNode(old));
        tree::DisposeIfUnreferenced(AsNode(old));
    }
    tree::AddAttribute(e, reinterpret_cast<xmlAttrPtr>(a));
    return attribute;
}

XmlNode XmlNamedNodeMap::removeNamedItem(const _bstr_t& name)
{
    // The handle is taken before the removal, so the detached attribute survives to be returned.
    XmlNode removed = element_.getAttributeNode(name);
    if (removed) element_.removeAttribute(name);
    return removed;
}
