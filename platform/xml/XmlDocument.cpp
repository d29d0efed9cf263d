/*
 * Implements the document handle on top of the XmlDocumentState found through its node, so handles
 * to one document share its properties, parse error and tree. Both loaders gather bytes and pass
 * them to Load, which empties the document, parses into a separate libxml2 document, adopts the
 * nodes and then validates if asked to. The create methods and importNode return wrapped nodes
 * that belong to this document but still have to be inserted.
 */
#include "platform/xml/XmlDocument.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "platform/com/ComError.h"
#include "platform/xml/XmlDocumentState.h"
#include "platform/xml/XmlParser.h"
#include "platform/xml/XmlSchemaCache.h"
#include "platform/xml/XmlText.h"
#include "platform/xml/XmlTree.h"

using namespace quillon::xml;

namespace {

// Raw throws E_POINTER for a null handle, so a method called on a null document fails here before
// it touches any state.
XmlDocumentState& StateOf(const XmlNode& document) { return XmlDocumentState::Of(XmlNodeAccess::Raw(document)); }
XmlNode Wrap(xmlNodePtr node) { return XmlNodeAccess::Wrap(node); }
// libxml2 lays out xmlDoc with the same leading fields as xmlNode (type, children, next, doc),
// which makes this cast usable for tree work.
xmlNodePtr DocumentNode(XmlDocumentState& state) { return reinterpret_cast<xmlNodePtr>(state.doc()); }

XmlNode NewLeaf(xmlNodePtr node)
{
    if (!node) Fail(E_OUTOFMEMORY, L"No memory for a node");
    return Wrap(node);
}

enum class FileRead { Read, Unreadable, TooLarge };

FileRead ReadFile(const std::string& path, std::string& bytes)
{
    // Only a regular file holds a document: opening a pipe would wait for a writer for ever.
    std::error_code error;
    // The error_code overload reports a missing path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return FileRead::Unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileRead::Unreadable;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 on failure. This must be tested before the cast below, which would turn it
    // into a huge size and report the file as too large.
    if (size < 0) return FileRead::Unreadable;
    // The limit is checked before the buffer is sized, so an oversized file costs no memory.
    if (static_cast<std::size_t>(size) > kXmlMaxDocumentBytes) return FileRead::TooLarge;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    in.read(bytes.data(), size);
    // A short read, as when the file shrinks after it was measured, is a failure and not a
    // truncated document.
    return in.gcount() == size ? FileRead::Read : FileRead::Unreadable;
}

// Runs the attached validator; its exceptions, of whatever kind, count as a failed validation.
bool Validate(XmlDocument& document, XmlDocumentState& state)
{
    XmlParseError error;
    // Collected locally, so namespaces reported by a validation that then fails do not reach the
    // state.
    std::vector<std::wstring> used;
    bool valid = false;
    try {
        valid = state.schemas->validate(document, error, used);
    } catch (const _com_error& e) {
        error.errorCode = e.Error();
        error.reason = e.Description().length() ? e.Description().str() : e.ErrorMessage();
    } catch (const std::bad_alloc&) {
        error.errorCode = E_OUTOFMEMORY;
        error.reason = HResultMessage(E_OUTOFMEMORY);
    } catch (const std::exception& e) {
        error.errorCode = E_FAIL;
        error.reason = L"The schema validation failed: " + Utf8ToWide(e.what());
    }
    if (!valid) {
        // A validator may return false without giving a code; the failure must not be recorded
        // with S_OK.
        if (error.errorCode == S_OK) error.errorCode = XML_E_INVALIDAGAINSTSCHEMA;
        state.parseError = error;
        return false;
    }
    state.schemaNamespaces = std::move(used);
    return true;
}

}  // namespace

XmlDocument::XmlDocument(const XmlNode& node)
{
    // Any other kind of node leaves this handle null, so callers can test the result instead of
    // catching an exception.
    if (node && node.nodeType() == NODE_DOCUMENT) XmlNode::operator=(node);
}

XmlDocument XmlDocument::Create()
{
    // The local pointer keeps the state alive until Wrap has stored a share of it in the node's
    // reference; from then on the handles own it.
    std::shared_ptr<XmlDocumentState> state = XmlDocumentState::Create();
    return XmlDocument(Wrap(DocumentNode(*state)));
}

// --- loading

namespace {

// Empties the document for a new load.
XmlDocumentState& Reset(XmlDocument& document, const std::wstring& url)
{
    // Only content and what was derived from it goes. The selection settings, flags and schema
    // cache stay for the next load, and parseError is left for the caller to set.
    XmlDocumentState& state = StateOf(document);
    tree::RemoveChildren(DocumentNode(state));
    state.names.Clear();
    state.schemaNamespaces.clear();
    state.url = url;
    return state;
}

bool Failed(XmlDocumentState& state, const XmlParseError& error)
{
    state.parseError = error;
    return false;
}

bool Load(XmlDocument& document, std::string_view bytes, XmlParser::Options options)
{
    // Emptying comes before parsing, so a parse failure leaves no old content behind.
    XmlDocumentState& state = Reset(document, options.url);
    options.preserveWhiteSpace = state.preserveWhiteSpace;
    XmlParseError error;
    xmlDocPtr parsed = XmlParser::Parse(bytes, options, error);
    if (!parsed) return Failed(state, error);
    // The nodes move into the document's own xmlDoc, so existing handles to the document stay good
    // across loads. What is freed next is the emptied parse result.
    tree::AdoptParsed(parsed, state);
    xmlFreeDoc(parsed);
    // Clears the error of an earlier load first, because a failed Validate writes its own.
    state.parseError = XmlParseError{};
    if (state.validateOnParse && state.schemas && !Validate(document, state)) {
        // Validate replaced the whole error record, so the url is filled in afterwards. A position
        // is looked up in the source bytes only when the validator gave a line.
        state.parseError.url = options.url;
        if (state.parseError.line > 0) XmlParser::Locate(bytes, state.parseError);
        tree::RemoveChildren(DocumentNode(state));
        return false;
    }
    return true;
}

}  // namespace

bool XmlDocument::loadXML(const _bstr_t& text)
{
    XmlParser::Options options;
    options.text = true;
    // The converted string is a temporary that lives until Load returns, which is as long as its
    // view is used. The url stays empty.
    return Load(*this, Utf8(text), options);
}

bool XmlDocument::load(const _bstr_t& path)
{
    XmlParser::Options options;
    options.url = path.str();
    std::string bytes;
    // All three outcomes reset the document, so a file that cannot be read also discards the
    // previous content and leaves its own name in url().
    switch (ReadFile(Utf8(path), bytes)) {
    case FileRead::Read: return Load(*this, bytes, options);
    case FileRead::TooLarge: return Failed(Reset(*this, options.url), XmlParser::TooLarge(options.url));
    case FileRead::Unreadable: break;
    }
    XmlParseError error;
    error.errorCode = XML_E_FILENOTFOUND;
    error.reason = L"The file '" + options.url + L"' cannot be read";
    error.url = options.url;
    return Failed(Reset(*this, options.url), error);
}

XmlParseError XmlDocument::parseError() const { return StateOf(*this).parseError; }
std::wstring XmlDocument::url() const { return StateOf(*this).url; }

XmlNode XmlDocument::documentElement() const
{
    // Comments and processing instructions, such as the "xml" declaration, may precede the root
    // element and are skipped. An empty document gives a null handle.
    for (xmlNodePtr c = DocumentNode(StateOf(*this))->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return Wrap(c);
    return XmlNode();
}

// --- new nodes

XmlNode XmlDocument::createElement(const _bstr_t& tagName)
{
    return Wrap(tree::NewElement(StateOf(*this), Utf8(tagName), std::string()));
}

XmlNode XmlDocument::createNode(DOMNodeType type, const _bstr_t& name, const _bstr_t& namespaceURI)
{
    XmlDocumentState& state = StateOf(*this);
    // The name and URI are ignored for text, CDATA and comment nodes, which start empty. A
    // processing instruction uses the name as its target and ignores the URI.
    switch (type) {
    case NODE_ELEMENT: return Wrap(tree::NewElement(state, Utf8(name), Utf8(namespaceURI)));
    case NODE_ATTRIBUTE:
        return Wrap(reinterpret_cast<xmlNodePtr>(tree::NewAttribute(state, Utf8(name), Utf8(namespaceURI))));
    case NODE_TEXT: return createTextNode(L"");
    case NODE_CDATA_SECTION: return createCDATASection(L"");
    case NODE_COMMENT: return createComment(L"");
    case NODE_PROCESSING_INSTRUCTION: return createProcessingInstruction(name, L"");
    default: Fail(E_INVALIDARG, L"Nodes of type " + std::to_wstring(type) + L" cannot be created");
    }
}

XmlNode XmlDocument::createAttribute(const _bstr_t& name)
{
    return Wrap(reinterpret_cast<xmlNodePtr>(tree::NewAttribute(StateOf(*this), Utf8(name), std::string())));
}

XmlNode XmlDocument::createTextNode(const _bstr_t& data)
{
    XmlDocumentState& state = StateOf(*this);
    // libxml2 copies the content, so the temporary UTF-8 string only has to last for this call.
    return NewLeaf(xmlNewDocText(state.doc(), X(Utf8(data))));
}

XmlNode XmlDocument::createComment(const _bstr_t& data)
{
    XmlDocumentState& state = StateOf(*this);
    return NewLeaf(xmlNewDocComment(state.doc(), X(Utf8(data))));
}

XmlNode XmlDocument::createCDATASection(const _bstr_t& data)
{
    XmlDocumentState& state = StateOf(*this);
    std::string text = Utf8(data);
    // The length is in UTF-8 bytes, not characters: "é" counts as 2.
    return NewLeaf(xmlNewCDataBlock(state.doc(), X(text), static_cast<int>(text.size())));
}

XmlNode XmlDocument::createProcessingInstruction(const _bstr_t& target, const _bstr_t& data)
{
    XmlDocumentState& state = StateOf(*this);
    std::string name = Utf8(target);
    // xmlValidateNCName returns 0 for a valid name. An NCName has no colon, so "a:b" is refused,
    // and the second argument of 0 also refuses surrounding blanks.
    if (name.empty() || xmlValidateNCName(X(name), 0) != 0) Fail(E_FAIL, L"'" + target.str() + L"' is not a valid target");
    return NewLeaf(xmlNewDocPI(state.doc(), X(name), X(Utf8(data))));
}

XmlNode XmlDocument::importNode(const XmlNode& node, bool deep)
{
    XmlDocumentState& state = StateOf(*this);
    xmlNodePtr source = XmlNodeAccess::Raw(node);
    if (source->type == XML_DOCUMENT_NODE) Fail(E_FAIL, L"A document cannot be imported");
    xmlNodePtr copy = tree::Copy(source, state, deep);
    if (!copy) Fail(E_FAIL, L"This kind of node cannot be imported");
    return Wrap(copy);
}

// --- properties

void XmlDocument::setProperty(const _bstr_t& name, const _variant_t& value)
{
    XmlDocumentState& state = StateOf(*this);
    // Null and empty variants count as empty text and skip the string conversion.
    std::wstring text = value.vt == VT_NULL || value.vt == VT_EMPTY ? std::wstring() : static_cast<_bstr_t>(value).str();
    if (name == _bstr_t(L"SelectionNamespaces"))
        state.selection.SetNamespaces(text);
    else if (name == _bstr_t(L"SelectionLanguage"))
        state.selection.SetLanguage(text);
    else
        Fail(E_INVALIDARG, L"Unknown property '" + name.str() + L"'");
}

_variant_t XmlDocument::getProperty(const _bstr_t& name) const
{
    XmlDocumentState& state = StateOf(*this);
    if (name == _bstr_t(L"SelectionNamespaces")) return _variant_t(state.selection.Namespaces());
    if (name == _bstr_t(L"SelectionLanguage")) return _variant_t(state.selection.Language());
    Fail(E_INVALIDARG, L"Unknown property '" + name.str() + L"'");
}

bool XmlDocument::preserveWhiteSpace() const { return StateOf(*this).preserveWhiteSpace; }
// Load reads this flag when it starts, so a change affects the next load and not the nodes already
// present.
void XmlDocument::setPreserveWhiteSpace(bool preserve) { StateOf(*this).preserveWhiteSpace = preserve; }
bool XmlDocument::validateOnParse() const { return StateOf(*this).validateOnParse; }
void XmlDocument::setValidateOnParse(bool validate) { StateOf(*this).validateOnParse = validate; }
bool XmlDocument::resolveExternals() const { return StateOf(*this).resolveExternals; }
void XmlDocument::setResolveExternals(bool resolve) { StateOf(*this).resolveExternals = resolve; }
bool XmlDocument::async() const { return StateOf(*this).async; }
void XmlDocument::setAsync(bool async) { StateOf(*this).async = async; }

std::shared_ptr<XmlSchemaCache> XmlDocument::schemas() const { return StateOf(*this).schemas; }
// Attaching a cache validates nothing by itself; the next load uses it, provided validateOnParse
// is set.
void XmlDocument::setSchemas(std::shared_ptr<XmlSchemaCache> schemas) { StateOf(*this).schemas = std::move(schemas); }
std::vector<std::wstring> XmlDocument::namespaces() const { return StateOf(*this).schemaNamespaces; }
