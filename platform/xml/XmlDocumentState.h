// Internal: what stands behind the handles. One XmlDocumentState per document owns its
// libxml2 document for the document's whole life (loads move the parsed nodes into it), the
// namespaces that nodes outside any declaration use, the properties and the selection state.
//
// Handles: a node that has handles carries one XmlNodeRef in its _private field (the document
// node's is kept by the state). The ref counts the handles and holds the state, so every
// handle keeps its document alive. When the last handle of a node that is no longer in the
// document's tree goes, the detached subtree is freed unless another handle holds a node in it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <libxml/tree.h>

#include "platform/xml/XmlNameIndex.h"
#include "platform/xml/XmlNode.h"
#include "platform/xml/XmlParseError.h"
#include "platform/xml/XmlSelectionContext.h"

class XmlSchemaCache;

namespace quillon::xml {

class XmlDocumentState;

}  // namespace quillon::xml

struct XmlNodeRef {
    xmlNodePtr node;
    std::shared_ptr<quillon::xml::XmlDocumentState> state;
    long count;
};

// The bridge between handles and libxml2 nodes.
struct XmlNodeAccess {
    static XmlNode Wrap(xmlNodePtr node);  // null handle for a null node
    static xmlNodePtr Raw(const XmlNode& node);  // throws E_POINTER for a null handle
    static xmlNodePtr RawOrNull(const XmlNode& node) { return node.ref_ ? node.ref_->node : nullptr; }
    static void Release(XmlNodeRef* ref) noexcept;
};

namespace quillon::xml {

class XmlDocumentState : public std::enable_shared_from_this<XmlDocumentState> {
public:
    static std::shared_ptr<XmlDocumentState> Create();
    ~XmlDocumentState();
    XmlDocumentState(const XmlDocumentState&) = delete;
    XmlDocumentState& operator=(const XmlDocumentState&) = delete;

    static XmlDocumentState& Of(const xmlNode* node) { return *static_cast<XmlDocumentState*>(node->doc->_private); }
    xmlDocPtr doc() const { return doc_; }

    // A namespace owned by the document and declared nowhere: for nodes whose namespace is
    // declared outside their subtree (removed, copied or created nodes). One per (prefix, href);
    // an empty href marks a prefix given without URI ("fdt:X" from createElement).
    xmlNsPtr FloatingNamespace(const xmlChar* prefix, const xmlChar* href);
    bool IsFloating(const xmlNs* ns) const { return floatingSet_.count(ns) != 0; }
    bool HasFloating() const { return !floatingSet_.empty(); }

    XmlNodeRef* documentRef = nullptr;
    bool preserveWhiteSpace = false;
    bool validateOnParse = true;
    bool resolveExternals = false;
    bool async = true;
    std::shared_ptr<XmlSchemaCache> schemas;
    std::vector<std::wstring> schemaNamespaces;
    XmlParseError parseError;
    std::wstring url;
    XmlSelectionContext selection;
    XmlNameIndex names;  // of the elements that entered the document's tree

private:
    explicit XmlDocumentState(xmlDocPtr doc);

    xmlDocPtr doc_;
    std::map<std::pair<std::string, std::string>, xmlNsPtr> floating_;
    std::unordered_set<const xmlNs*> floatingSet_;
};

}  // namespace quillon::xml
