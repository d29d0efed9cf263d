/*
 * Helpers for reading and changing XML nodes through XPath and the DOM. Lookups start from a
 * context node, and an empty selection stands for the context itself where attributes are read or
 * set. The removing and replacing helpers turn a COM error or a null result from the DOM into
 * InvalidArgument, so their callers deal with one kind of exception. CloneNode calls itself to
 * rebuild a subtree, which makes a renamed copy possible. The free insertion functions differ in
 * how they choose the place among the parent's children.
 */
#include "dtm/xml/XMLUtilities.h"

#include <algorithm>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "platform/com/ComError.h"
#include "platform/xml/Xml.h"

namespace {

// Raised at the caller's location.
[[noreturn]] void ThrowInvalidArgument(LocationLine where = {})
{
    throw CBaseException(where, ErrorCode::InvalidArgument, L"");
}

// The first node of the selection, or the context itself for an empty selection.
XmlNode Target(const XmlNode& context, const _bstr_t& xpath)
{
    return xpath.length() == 0 ? context : context.selectSingleNode(xpath);
}

bool Listed(const std::vector<std::wstring>& names, const std::wstring& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// A null context raises in either mode; mustExist decides only whether an empty selection result
// raises or gives an empty string. The selection should name an attribute or text node, as the DOM
// gives an element a null value.
_bstr_t CXMLUtilities::GetNodeValue(XmlNode context, const _bstr_t& xpath, bool mustExist)
{
    if (!context) ThrowInvalidArgument();
    const XmlNode node = context.selectSingleNode(xpath);
    if (!node) {
        if (mustExist)
            throw CBaseException(FixedLocation(L"CXMLUtilities::GetNodeValue"), ErrorCode::InvalidXPath, xpath);
        return _bstr_t();
    }
    return static_cast<_bstr_t>(node.nodeValue());
}

void CXMLUtilities::SetNodeValue(XmlNode context, const _bstr_t& xpath, const _bstr_t& value)
{
    // Unlike the attribute helpers, this one ignores a null context, as it does a selection that
    // finds nothing.
    if (!context) return;
    XmlNode node = context.selectSingleNode(xpath);
    if (node) node.setNodeValue(_variant_t(value));
}

_bstr_t CXMLUtilities::GetAttributeValue(XmlNode context, const _bstr_t& xpath, const _bstr_t& name, bool mustExist)
{
    if (!context) ThrowInvalidArgument();
    const XmlNode node = Target(context, xpath);
    if (!node) {
        if (mustExist) throw CBaseException(CurrentLocation(), ErrorCode::InvalidXPath, xpath);
        return _bstr_t();
    }
    const XmlNamedNodeMap attributes = node.attributes();
    const std::wstring wanted = name.str();
    for (long i = 0, count = attributes.length(); i < count; ++i) {
        const XmlNode attribute = attributes.item(i);
        // Matches with or without the prefix: "busCategory" and "fdt:busCategory" both find
        // fdt:busCategory. If two attributes share a base name, the first in the map wins.
        if (attribute.baseName() == wanted || attribute.nodeName() == wanted) {
            return static_cast<_bstr_t>(attribute.nodeValue());
        }
    }
    if (mustExist) throw CBaseException(CurrentLocation(), ErrorCode::MissingAttribute, name);
    return _bstr_t();
}

void CXMLUtilities::SetAttributeValue(XmlNode context, const _bstr_t& xpath, const _bstr_t& name,
                                      const _bstr_t& value)
{
    if (!context) ThrowInvalidArgument();
    // A document node has no owner document in the DOM, so it serves as its own owner when an
    // attribute has to be created.
    XmlDocument owner = context.nodeType() == NODE_DOCUMENT ? XmlDocument(context) : context.ownerDocument();
    XmlNode target = Target(context, xpath);
    // A selection that finds nothing is skipped without an exception.
    if (!target) return;
    XmlNode attribute = target.selectSingleNode(L"./@" + name);
    if (!attribute) {
        attribute = owner.createAttribute(name);
        attribute.setNodeValue(_variant_t(value));
        target.attributes().setNamedItem(attribute);
        return;
    }
    attribute.setNodeValue(_variant_t(value));
}

void CXMLUtilities::RemoveXMLAttribute(XmlNode node, const _bstr_t& name)
{
    if (!node || node.nodeType() != NODE_ELEMENT) ThrowInvalidArgument();
    try {
        node.removeAttribute(name);
    } catch (const _com_error&) {
        ThrowInvalidArgument();
    }
}

void CXMLUtilities::RemoveXMLElement(XmlNode node)
{
    // A detached node has no parent and is refused just like a null one.
    XmlNode parent = node ? node.parentNode() : XmlNode();
    if (!parent) ThrowInvalidArgument();
    XmlNode removed;
    try {
        removed = parent.removeChild(node);
    } catch (const _com_error&) {
        removed = nullptr;
    }
    if (!removed) ThrowInvalidArgument();
}

void CXMLUtilities::ReplaceXMLElement(XmlNode oldNode, XmlNode newNode)
{
    XmlNode parent = oldNode ? oldNode.parentNode() : XmlNode();
    if (!parent || !newNode) ThrowInvalidArgument();
    XmlNode replaced;
    try {
        replaced = parent.replaceChild(newNode, oldNode);
    } catch (const _com_error&) {
        replaced = nullptr;
    }
    if (!replaced) ThrowInvalidArgument();
}

void CXMLUtilities::InsertChildNode(XmlNode context, const _bstr_t& xpath, XmlNode node, bool clone, bool asFirst)
{
    if (!context) throw _com_error(E_POINTER);
    ::InsertChildNode(context.selectSingleNode(xpath), std::move(node), clone, asFirst);
}

// Builds a new element in the source's namespace, under newName or, if that is empty, under the
// source's own name. The source is left unchanged and the copy has no parent yet.
XmlNode CXMLUtilities::CloneNode(XmlNode source, const _bstr_t& newName)
{
    if (!source) ThrowInvalidArgument();
    const _bstr_t name = newName.length() ? newName : _bstr_t(source.nodeName());
    XmlNode copy;
    try {
        copy = source.ownerDocument().createNode(NODE_ELEMENT, name, _bstr_t(source.namespaceURI()));
    } catch (const _com_error&) {
        copy = nullptr;
    }
    if (!copy) {
        throw CBaseException(FixedLocation(L"CXMLUtilities::CloneNode"), ErrorCode::UnknownError,
                             L"Fail to create new XML node.");
    }
    const XmlNamedNodeMap attributes = source.attributes();
    for (long i = 0, count = attributes.length(); i < count; ++i) {
        const XmlNode attribute = attributes.item(i);
        copy.setAttribute(_bstr_t(attribute.nodeName()), attribute.nodeValue());
    }
    // Child elements are rebuilt by recursion with an empty name, so only the top element is
    // renamed. Text, comments and other nodes are cloned whole.
    for (XmlNode child = source.firstChild(); child; child = child.nextSibling()) {
        copy.appendChild(child.nodeType() == NODE_ELEMENT ? CloneNode(child, _bstr_t()) : child.cloneNode(true));
    }
    return copy;
}

void InsertChildNode(XmlNode parent, XmlNode node, bool clone, bool asFirst)
{
    if (!parent) throw _com_error(E_POINTER);
    // Without cloning, the DOM moves the node, taking it away from any parent it has now.
    if (clone) node = node.cloneNode(true);
    const XmlNode first = parent.firstChild();
    if (first && asFirst) {
        parent.insertBefore(node, first);
    } else {
        parent.appendChild(node);
    }
}

// Puts the node behind the leading children that are named in predecessors, with or without
// prefix, or are comments. With predecessors A and B and the children A, comment, C, it goes
// before C.
void InsertChildNodeInOrder(XmlNode parent, XmlNode node, const std::vector<std::wstring>& predecessors)
{
    if (!parent) throw _com_error(E_POINTER);
    XmlNode child = parent.firstChild();
    while (child) {
        const std::wstring name = child.nodeName();
        const bool passed = name == L"#comment" || Listed(predecessors, name) || Listed(predecessors, child.baseName());
        if (!passed) break;
        child = child.nextSibling();
    }
    // When every child was passed, or there are none, child is null and insertBefore appends at
    // the end.
    parent.insertBefore(node, child);
}
