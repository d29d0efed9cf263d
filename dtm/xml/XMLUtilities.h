// Reading and changing documents by selection: node and attribute values, removal,
// replacement, insertion (also in a schema's element order) and copies of element trees.
//
// "context" is the node a relative selection starts from. Names and values compare exactly.
// Errors: 551 for a missing context, node or parent and for refused removals; 558 (detail:
// the selection) for a required node that is not there; 545 (detail: the name) for a
// required attribute that is not there; the insertion functions raise _com_error(E_POINTER)
// for a null parent. Other refusals of the document surface as its _com_error.
#pragma once

#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/xml/XmlNode.h"

class CXMLUtilities {
public:
    virtual ~CXMLUtilities() = default;

    // The first selected node's value as text; empty when there is none and mustExist is
    // clear. An element has no value: reading one raises the conversion's _com_error.
    static _bstr_t GetNodeValue(XmlNode context, const _bstr_t& xpath, bool mustExist);
    // Sets the first selected node's value; nothing when there is none.
    static void SetNodeValue(XmlNode context, const _bstr_t& xpath, const _bstr_t& value);
    // The attribute of the context itself (empty xpath) or of the first selected node; the
    // name matches an attribute's local or qualified name, so "tag" and "fdt:tag" both find
    // fdt:tag.
    static _bstr_t GetAttributeValue(XmlNode context, const _bstr_t& xpath, const _bstr_t& name, bool mustExist);
    // Sets (creating it when absent) the attribute of the context itself or of the first
    // selected node; nothing when there is none.
    static void SetAttributeValue(XmlNode context, const _bstr_t& xpath, const _bstr_t& name, const _bstr_t& value);
    static void RemoveXMLAttribute(XmlNode node, const _bstr_t& name);
    static void RemoveXMLElement(XmlNode node);
    static void ReplaceXMLElement(XmlNode oldNode, XmlNode newNode);
    // InsertChildNode below the first node the selection finds.
    static void InsertChildNode(XmlNode context, const _bstr_t& xpath, XmlNode node, bool clone, bool asFirst);
    // A copy of an element tree under a new name (empty: the source's name), in the source's
    // document and namespace and not yet in its tree. Child elements keep their names; text,
    // comments and other children are copied as they are.
    static XmlNode CloneNode(XmlNode source, const _bstr_t& newName);
};

// Inserts the node (a deep copy with clone) as the parent's first child with asFirst, else
// as its last.
void InsertChildNode(XmlNode parent, XmlNode node, bool clone, bool asFirst);
// Inserts the node where a schema's element order wants it: before the parent's first child
// that is neither a comment nor named (qualified or local name) in predecessors; appended
// when there is none.
void InsertChildNodeInOrder(XmlNode parent, XmlNode node, const std::vector<std::wstring>& predecessors);
