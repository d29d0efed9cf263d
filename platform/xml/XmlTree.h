// Internal: operations on libxml2 trees that keep handles and namespaces sound.
//
// Nodes are linked and unlinked here, never with libxml2's own insertion functions (which
// merge adjacent text nodes and free one of them under a handle). A node whose namespace is
// declared outside its subtree is given a floating namespace of the document before it
// leaves its place (Unbind), and takes the nearest matching declaration where it arrives
// (Bind), so that no namespace pointer outlives the declaration it points to.
#pragma once

#include <string>

#include <libxml/tree.h>

struct XmlNodeRef;

namespace quillon::xml {
class XmlDocumentState;
}

namespace quillon::xml::tree {

XmlNodeRef* RefOf(xmlNodePtr node);
void SetRef(xmlNodePtr node, XmlNodeRef* ref);

// Visits the root, then every node below it in document order; an element's attributes are
// visited right after it.
template <class Visit>
void ForEachInSubtree(xmlNodePtr root, Visit&& visit)
{
    xmlNodePtr n = root;
    while (n) {
        visit(n);
        if (n->type == XML_ELEMENT_NODE)
            for (xmlAttrPtr a = n->properties; a; a = a->next) visit(reinterpret_cast<xmlNodePtr>(a));
        bool hasChildren = n->children && (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE);
        if (hasChildren) {
            n = n->children;
            continue;
        }
        while (n != root && !n->next) n = n->parent;
        n = n == root ? nullptr : n->next;
    }
}

// The top of the tree the node is in: the document node when it is in the document's tree.
xmlNodePtr Root(xmlNodePtr node);
bool IsAncestorOrSelf(xmlNodePtr ancestor, xmlNodePtr node);
// Frees the tree of a node that is out of the document's tree when no handle holds any of it.
void DisposeIfUnreferenced(xmlNodePtr node);

// Takes the node (child or attribute) out of its parent; it keeps its namespaces. A removed
// tree the node leaves behind is freed when no handle holds it any more.
void Detach(xmlNodePtr node);
// Links a detached node as a child, before `before` (null: last), and binds its namespaces.
void InsertChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before);
// Links a detached attribute as the element's last attribute and binds its namespace.
void AddAttribute(xmlNodePtr element, xmlAttrPtr attribute);
// Moves a detached subtree of another document into `to` (handles follow it).
void MoveToDocument(xmlNodePtr root, XmlDocumentState& to);
// A detached copy owned by `to`: the node alone, or with everything below it.
xmlNodePtr Copy(xmlNodePtr source, XmlDocumentState& to, bool deep);

// Names and values.
std::string QualifiedName(const xmlNode* node);
std::string Value(const xmlNode* node);  // attribute value or node content
void SetValue(xmlNodePtr node, const std::string& value);  // attribute, text, comment, CDATA, PI
xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& qualifiedName);
xmlNsPtr OwnDeclaration(xmlNodePtr element, const xmlChar* prefix);  // declared on the element itself
// Adds or changes the element's declaration of prefix (null: the default namespace); nodes
// keep the namespaces they have.
void Declare(xmlNodePtr element, const xmlChar* prefix, const std::string& href);
void RemoveDeclaration(xmlNodePtr element, const xmlChar* prefix);
// Removes every child; each is freed unless a handle holds it.
void RemoveChildren(xmlNodePtr node);
// Moves the top-level nodes of a freshly parsed document to the end of `to`'s document.
void AdoptParsed(xmlDocPtr parsed, XmlDocumentState& to);

// New detached nodes of `to`. A prefix without URI gets a floating namespace with an empty
// URI, which binds to the prefix's declaration where the node is inserted.
void CheckName(const std::string& qualifiedName);  // E_FAIL for a text that is not a name
xmlNodePtr NewElement(XmlDocumentState& to, const std::string& qualifiedName, const std::string& uri);
xmlAttrPtr NewAttribute(XmlDocumentState& to, const std::string& qualifiedName, const std::string& uri);

// Namespace declarations as attributes: "xmlns" and "xmlns:p".
bool IsDeclarationName(std::string_view qualifiedName);
const xmlChar* DeclaredPrefix(const std::string& qualifiedName);  // null for "xmlns"; points into the text
// A detached copy of the declaration as an attribute named "xmlns" or "xmlns:p".
xmlNodePtr DeclarationCopy(xmlNodePtr element, const xmlNs* declaration);

}  // namespace quillon::xml::tree
