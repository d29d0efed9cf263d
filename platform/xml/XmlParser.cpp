/*
 * Turns XML text into a libxml2 document, or into an error record with code, position and source
 * line. Size and attribute count are checked on the raw bytes before the parser starts; depth and
 * DOCTYPE are checked in callbacks while it runs. The callbacks share one Session, reached through
 * the parser context, and the first fault recorded there is the one reported. After a good parse,
 * blank text is dropped unless it is to be preserved, and the XML declaration is added as a
 * processing instruction node.
 */
#include "platform/xml/XmlParser.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include "platform/xml/XmlText.h"

namespace quillon::xml {

namespace {

// What one parse collects through the parser's callbacks.
struct Session {
    XmlParseError error;
    bool failed = false;
    // Number of elements open at the moment: raised by OnStartElement and lowered by OnEndElement.
    int depth = 0;
};

Session& SessionOf(void* context)
{
    // The callbacks receive the parser context itself as user data; Parse stores the address of
    // its local Session in _private, so this is valid only during that call.
    return *static_cast<Session*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

HRESULT CodeOf(int libxmlCode)
{
    switch (libxmlCode) {
    case XML_ERR_DOCUMENT_EMPTY: return XML_E_MISSINGROOT;
    case XML_NS_ERR_UNDEFINED_NAMESPACE: return XML_E_UNDECLAREDPREFIX;
    default: return XML_E_NOTWELLFORMED;
    }
}

void Record(Session& session, HRESULT code, long line, long linepos, const std::string& reason)
{
    // The first fault wins. Later ones are often consequences of it, or of stopping the parser.
    if (session.failed) return;
    session.failed = true;
    session.error.errorCode = code;
    session.error.line = line;
    session.error.linepos = linepos;
    session.error.reason = Wide(reason);
    while (!session.error.reason.empty() && std::iswspace(session.error.reason.back())) session.error.reason.pop_back();
}

void Stop(void* context, HRESULT code, const std::string& reason)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    long line = ctxt->input ? ctxt->input->line : 0;
    long col = ctxt->input ? ctxt->input->col : 0;
    Record(SessionOf(context), code, line, col, reason);
    xmlStopParser(ctxt);
}

void OnError(void* context, xmlErrorPtr e)
{
    if (!e || e->level < XML_ERR_ERROR) return;  // warnings do not fail a load
    // libxml2 gives the column of the error in int2.
    Record(SessionOf(context), CodeOf(e->code), e->line, e->int2, e->message ? e->message : "parse error");
}

void OnDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    Stop(context, XML_E_DTDPROHIBITED, "DOCTYPE is not allowed: documents with a DTD are refused");
}

void OnStartElement(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes)
{
    // 256 nested elements pass; the 257th stops the parse before a node is built for it.
    if (++SessionOf(context).depth > kXmlMaxDepth) {
        Stop(context, XML_E_LIMITEXCEEDED, "Elements are nested deeper than " + std::to_string(kXmlMaxDepth) + " levels");
        return;
    }
    xmlSAX2StartElementNs(context, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                          attributes);
    // Where the start tag ends, for schema validation: kept in the node field nothing else uses.
    // The parser stands on the tag's closing "/>" or ">".
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    if (ctxt->node && ctxt->input && ctxt->input->cur) {
        const xmlChar* cur = ctxt->input->cur;
        // The column plus the length of the closing mark is the position just after the tag: at
        // column 10, "/>" gives 12 and ">" gives 11.
        long end = ctxt->input->col + (cur[0] == '/' ? 2 : cur[0] == '>' ? 1 : 0);
        // This is a number stored in a pointer field and must not be dereferenced; StartTagEnd
        // turns it back.
        ctxt->node->psvi = reinterpret_cast<void*>(static_cast<std::intptr_t>(end));
    }
}

void OnEndElement(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
    --SessionOf(context).depth;
    xmlSAX2EndElementNs(context, localname, prefix, uri);
}

// Fills the position in the text and the text of the line from line and line position.
void Locate(std::string_view bytes, XmlParseError& error)
{
    std::size_t start = 0;
    for (long line = 1; line < error.line && start < bytes.size(); ++line) {
        std::size_t newline = bytes.find('\n', start);
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    std::size_t end = bytes.find('\n', start);
    std::string_view text = bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    error.srcText = Wide(text.substr(0, 512));
    // Characters before the line plus the 0-based offset in it: with 20 characters before and
    // linepos 5, filepos is 24. A linepos of 0 means unknown and points at the start of the line.
    error.filepos = static_cast<long>(Wide(bytes.substr(0, start)).size()) + (error.linepos > 0 ? error.linepos - 1 : 0);
}

bool IsBlank(const xmlChar* text)
{
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

void DropBlankText(xmlDocPtr doc)
{
    // Walks the tree in document order without recursion. The next node is worked out before the
    // current one may be freed, since its links are gone afterwards.
    xmlNodePtr n = doc->children;
    while (n) {
        xmlNodePtr next = nullptr;
        if (n->type == XML_ELEMENT_NODE && n->children) {
            next = n->children;
        } else {
            xmlNodePtr up = n;
            while (up && !up->next) up = up->parent == reinterpret_cast<xmlNodePtr>(doc) ? nullptr : up->parent;
            next = up ? up->next : nullptr;
        }
        // The result 1 means that xml:space="preserve" is in force on the parent or inherited by
        // it, so that blank text is kept.
        if (n->type == XML_TEXT_NODE && IsBlank(n->content) && xmlNodeGetSpacePreserve(n->parent) != 1) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
        n = next;
    }
}

void AddDeclaration(xmlDocPtr doc)
{
    std::string data = "version=\"" + std::string(View(doc->version ? doc->version : BAD_CAST "1.0")) + "\"";
    // libxml2 uses other values when the declaration has no standalone part, and then neither line
    // adds one.
    if (doc->standalone == 1) data += " standalone=\"yes\"";
    if (doc->standalone == 0) data += " standalone=\"no\"";
    xmlNodePtr pi = xmlNewDocPI(doc, BAD_CAST "xml", X(data));
    // The declaration has to come first, ahead of any comment or instruction at the top.
    if (doc->children)
        xmlAddPrevSibling(doc->children, pi);
    else
        xmlAddChild(reinterpret_cast<xmlNodePtr>(doc), pi);
}

// The start of the first tag holding more than kXmlMaxAttributes attributes (an attribute is an
// "=" outside quotes; comments, CDATA sections, processing instructions and declarations are
// skipped), or npos. The parser compares each attribute of a tag with every one before it, so
// such a tag would take time growing with the square of its length; it is refused unparsed.
std::size_t TagWithTooManyAttributes(std::string_view text)
{
    // "<!" must stay last: it is also the beginning of the comment and CDATA marks, and the first
    // match is taken.
    static constexpr std::pair<std::string_view, std::string_view> kOtherMarkup[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i)) {
        auto other = std::find_if(std::begin(kOtherMarkup), std::end(kOtherMarkup),
                                  [&](const auto& markup) { return text.substr(i).starts_with(markup.first); });
        if (other != std::end(kOtherMarkup)) {
            i = text.find(other->second, i + other->first.size());
            // Unclosed markup ends the scan without a verdict; the parser reports it as a syntax
            // error.
            if (i == std::string_view::npos) break;
            continue;
        }
        const std::size_t tag = i;
        std::size_t attributes = 0;
        char quote = 0;
        // A ">" inside quotes does not end the tag, and an "=" inside quotes is not counted. The
        // 257th counted "=" makes the tag too large.
        for (++i; i < text.size() && (quote || text[i] != '>'); ++i) {
            if (quote) {
                if (text[i] == quote) quote = 0;
            } else if (text[i] == '"' || text[i] == '\'') {
                quote = text[i];
            } else if (text[i] == '=' && ++attributes > kXmlMaxAttributes) {
                return tag;
            }
        }
    }
    return std::string_view::npos;
}

// The line and position (1-based) of a byte offset in the text.
void Place(std::string_view bytes, std::size_t offset, XmlParseError& error)
{
    std::size_t lineStart = bytes.rfind('\n', offset);
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    error.line = 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                                  '\n'));
    error.linepos = static_cast<long>(Wide(bytes.substr(lineStart, offset - lineStart)).size()) + 1;
}

}  // namespace

XmlParseError XmlParser::TooLarge(const std::wstring& url)
{
    XmlParseError error;
    error.url = url;
    error.errorCode = XML_E_LIMITEXCEEDED;
    error.reason = L"The document is larger than " + std::to_wstring(kXmlMaxDocumentBytes) + L" bytes";
    return error;
}

xmlDocPtr XmlParser::Parse(std::string_view bytes, const Options& options, XmlParseError& error)
{
    // Comes first, so the scan below is bounded and the size fits the int that xmlCtxtReadMemory
    // takes.
    if (bytes.size() > kXmlMaxDocumentBytes) {
        error = TooLarge(options.url);
        return nullptr;
    }
    error = XmlParseError{};
    error.url = options.url;
    if (std::size_t tag = TagWithTooManyAttributes(bytes); tag != std::string_view::npos) {
        error.errorCode = XML_E_LIMITEXCEEDED;
        error.reason = L"A start tag holds more than " + std::to_wstring(kXmlMaxAttributes) + L" attributes";
        Place(bytes, tag, error);
        Locate(bytes, error);
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        error.errorCode = E_OUTOFMEMORY;
        error.reason = L"No memory for the parser";
        return nullptr;
    }
    Session session;
    ctxt->_private = &session;
    ctxt->sax->serror = &OnError;
    ctxt->sax->internalSubset = &OnDoctype;
    ctxt->sax->externalSubset = nullptr;
    ctxt->sax->startElementNs = &OnStartElement;
    ctxt->sax->endElementNs = &OnEndElement;
    // For input that is already text, an encoding named in the XML declaration is ignored and the
    // bytes are read as UTF-8. XML_PARSE_NODICT keeps names out of a dictionary tied to the parse.
    int flags = XML_PARSE_NONET | XML_PARSE_NODICT | (options.text ? XML_PARSE_IGNORE_ENC : 0);
    std::string url = WideToUtf8(options.url);
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()),
                                      url.empty() ? nullptr : url.c_str(), options.text ? "UTF-8" : nullptr, flags);
    // Namespace faults such as an undeclared prefix clear nsWellFormed only, so both flags are
    // needed. They must be read before the context is freed.
    bool ok = doc && ctxt->wellFormed && ctxt->nsWellFormed && !session.failed;
    xmlFreeParserCtxt(ctxt);
    if (!ok) {
        if (doc) xmlFreeDoc(doc);
        if (!session.failed) Record(session, XML_E_NOTWELLFORMED, 0, 0, "The document is not well formed");
        // Copied field by field because the session's record has no url, and the one set above
        // must stay.
        error.errorCode = session.error.errorCode;
        error.line = session.error.line;
        error.linepos = session.error.linepos;
        error.reason = session.error.reason;
        Locate(bytes, error);
        return nullptr;
    }
    if (!options.preserveWhiteSpace) DropBlankText(doc);
    if (doc->standalone != -1) AddDeclaration(doc);
    return doc;
}

long XmlParser::StartTagEnd(const xmlNode* element)
{
    if (!element || element->type != XML_ELEMENT_NODE) return 0;
    // An element whose field was never filled gives 0, the same answer as for null or a node that
    // is not an element.
    return static_cast<long>(reinterpret_cast<std::intptr_t>(element->psvi));
}

void XmlParser::Locate(std::string_view bytes, XmlParseError& error) { quillon::xml::Locate(bytes, error); }

}  // namespace quillon::xml
