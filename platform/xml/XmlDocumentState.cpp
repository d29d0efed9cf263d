/*
 * Manages the lifetime of documents and node handles. Create ties a libxml2 document to its state,
 * Wrap and Release count handles per node, and each counted reference holds a share of the state.
 * The document is therefore freed only after its last handle is gone.
 */
#include "platform/xml/XmlDocumentState.h"

#include <cstring>
#include <mutex>

#include <libxml/parser.h>

#include "platform/xml/XmlText.h"
#include "platform/xml/XmlTree.h"

namespace quillon::xml {

namespace {

// Nothing outside the text being parsed is ever read: no entity, DTD or schema location.
xmlParserInputPtr RefuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void InitializeOnce()
{
    // The entity loader is a process-wide libxml2 setting, so it is installed once, before the
    // first document exists.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(&RefuseExternal);
    });
}

}  // namespace

std::shared_ptr<XmlDocumentState> XmlDocumentState::Create()
{
    InitializeOnce();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (!doc) Fail(E_OUTOFMEMORY, L"No memory for a document");
    std::shared_ptr<XmlDocumentState> state(new XmlDocumentState(doc));
    // A plain back pointer that Of reads; it does not keep the state alive.
    doc->_private = state.get();
    return state;
}

XmlDocumentState::XmlDocumentState(xmlDocPtr doc) : selection(doc), doc_(doc) {}

XmlDocumentState::~XmlDocumentState()
{
    // Nodes may point to floating namespaces without owning them, so the tree goes first.
    xmlFreeDoc(doc_);
    for (auto& entry : floating_) xmlFreeNs(entry.second);
}

xmlNsPtr XmlDocumentState::FloatingNamespace(const xmlChar* prefix, const xmlChar* href)
{
    auto key = std::make_pair(std::string(View(prefix)), std::string(View(href)));
    if (auto found = floating_.find(key); found != floating_.end()) return found->second;
    auto* ns = static_cast<xmlNsPtr>(xmlMalloc(sizeof(xmlNs)));
    if (!ns) Fail(E_OUTOFMEMORY, L"No memory for a namespace");
    std::memset(ns, 0, sizeof(xmlNs));
    ns->type = XML_NAMESPACE_DECL;
    ns->href = xmlStrdup(href ? href : BAD_CAST "");
    ns->prefix = prefix ? xmlStrdup(prefix) : nullptr;
    // The map finds a namespace by its text, the set by its address for IsFloating.
    floating_.emplace(key, ns);
    floatingSet_.insert(ns);
    return ns;
}

}  // namespace quillon::xml

XmlNode XmlNodeAccess::Wrap(xmlNodePtr node)
{
    using namespace quillon::xml;
    if (!node) return {};
    XmlNodeRef* ref = tree::RefOf(node);
    if (ref) {
        ++ref->count;
    } else {
        ref = new XmlNodeRef{node, XmlDocumentState::Of(node).shared_from_this(), 1};
        tree::SetRef(node, ref);
    }
    return XmlNode(ref);
}

xmlNodePtr XmlNodeAccess::Raw(const XmlNode& node)
{
    if (!node.ref_) quillon::xml::Fail(E_POINTER, L"The node is null");
    return node.ref_->node;
}

void XmlNodeAccess::Release(XmlNodeRef* ref) noexcept
{
    using namespace quillon::xml;
    if (--ref->count > 0) return;
    xmlNodePtr node = ref->node;
    // Holds the document until this function ends; otherwise deleting the last reference could
    // free the node before it is used below.
    std::shared_ptr<XmlDocumentState> keep = std::move(ref->state);
    tree::SetRef(node, nullptr);
    delete ref;
    if (node->type != XML_DOCUMENT_NODE) tree::DisposeIfUnreferenced(node);
}
