/*
 * Turns a libxml2 node or document into text by walking it with a loop instead of recursion, so a
 * deep tree does not use up the call stack. Tree opens an element on the way down and closes it on
 * the way up, and Leaf writes the other nodes and the attributes. scope_ is a stack of the
 * namespace bindings written around the current place; marks_ keeps its size from before each open
 * element, so an Open that descends needs its matching Close.
 */
#include "platform/xml/XmlWriter.h"

#include "platform/xml/XmlText.h"

namespace quillon::xml {

namespace {

bool SamePrefix(const xmlChar* a, const xmlChar* b) { return (!a && !b) || (a && b && xmlStrEqual(a, b)); }

// Null means the character is written as it is. A parser turns a literal tab or line break in an
// attribute value into a space, and normalizes carriage returns to line feeds in any text, so
// these go out as references.
const wchar_t* Replacement(xmlChar c, bool attribute)
{
    switch (c) {
    case '&': return L"&amp;";
    case '<': return L"&lt;";
    case '>': return L"&gt;";
    case '\r': return L"&#13;";
    case '"': return attribute ? L"&quot;" : nullptr;
    case '\n': return attribute ? L"&#10;" : nullptr;
    case '\t': return attribute ? L"&#9;" : nullptr;
    default: return nullptr;
    }
}

// Characters XML 1.0 allows in a document; not even a character reference may carry the others.
bool IsXmlChar(wchar_t c)
{
    auto u = static_cast<char32_t>(c);
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

// Outside text (a file's content, a device's tag) may hold control characters that would make the
// written document unreadable; they are written as U+FFFD so every document loads back.
void AppendXmlText(std::wstring& out, std::string_view text)
{
    std::size_t start = out.size();
    AppendWide(out, text);
    for (std::size_t i = start; i < out.size(); ++i)
        if (!IsXmlChar(out[i])) out[i] = L'\xFFFD';
}

}  // namespace

std::wstring XmlWriter::Write(xmlNodePtr node)
{
    XmlWriter writer;
    if (node->type != XML_DOCUMENT_NODE) {
        writer.Tree(node);
        // A member of a local object is not moved implicitly on return; without std::move the
        // whole text would be copied.
        return std::move(writer.out_);
    }
    for (xmlNodePtr child = node->children; child; child = child->next) {
        writer.Tree(child);
        writer.out_ += L"\r\n";
    }
    return std::move(writer.out_);
}

void XmlWriter::Tree(xmlNodePtr root)
{
    xmlNodePtr n = root;
    for (;;) {
        if (n->type == XML_ELEMENT_NODE && n->children) {
            Open(n, false);
            n = n->children;
            continue;
        }
        if (n->type == XML_ELEMENT_NODE)
            Open(n, true);
        else
            Leaf(n);
        // Climbs while the node was a last child. For <a><b/>t</a>, t has no next sibling, so a is
        // closed, and as a is the root the walk ends. Testing for the root first keeps the root's
        // own siblings out of the output.
        while (n != root && !n->next) {
            n = n->parent;
            Close(n);
        }
        if (n == root) return;
        n = n->next;
    }
}

void XmlWriter::Name(const xmlNode* node)
{
    if (node->ns && node->ns->prefix) {
        AppendWide(out_, View(node->ns->prefix));
        out_ += L':';
    }
    AppendWide(out_, View(node->name));
}

void XmlWriter::Escaped(const xmlChar* text, bool attribute)
{
    if (!text) return;
    const xmlChar* run = text;
    for (const xmlChar* p = text; *p; ++p) {
        const wchar_t* replacement = Replacement(*p, attribute);
        if (!replacement) continue;
        // Copies the stretch since the last replacement in one piece: for "a<b" it appends "a"
        // here, then "&lt;", and the "b" follows after the loop.
        AppendXmlText(out_, std::string_view(reinterpret_cast<const char*>(run), p - run));
        out_ += replacement;
        run = p + 1;
    }
    AppendXmlText(out_, View(run));
}

void XmlWriter::Declaration(const xmlChar* prefix, const xmlChar* href)
{
    out_ += L" xmlns";
    if (prefix) {
        out_ += L':';
        AppendWide(out_, View(prefix));
    }
    out_ += L"=\"";
    Escaped(href, true);
    out_ += L'"';
    // Keeps the pointers, not copies, so the tree must stay unchanged while it is written.
    scope_.emplace_back(prefix, href);
}

// Declares the namespace of the element or of one of its attributes when what was written so
// far binds its prefix otherwise. A prefix the element itself already declared is not
// declared twice (that would not load).
void XmlWriter::EnsureDeclared(const xmlNs* ns, std::size_t elementMark)
{
    if (!ns || !ns->href || !ns->href[0] || xmlStrEqual(ns->prefix, BAD_CAST "xml")) return;
    // Searches from the newest binding, as an inner declaration hides an outer one. An outer
    // binding of the prefix to another URI ends the search, and a new declaration hides it.
    for (std::size_t i = scope_.size(); i-- > 0;) {
        if (!SamePrefix(scope_[i].first, ns->prefix)) continue;
        if (xmlStrEqual(scope_[i].second, ns->href) || i >= elementMark) return;
        break;
    }
    Declaration(ns->prefix, ns->href);
}

// An element in no namespace below a default namespace undeclares it.
void XmlWriter::EnsureNoDefault(std::size_t elementMark)
{
    for (std::size_t i = scope_.size(); i-- > 0;) {
        if (scope_[i].first) continue;
        if (scope_[i].second && scope_[i].second[0] && i < elementMark) Declaration(nullptr, BAD_CAST "");
        return;
    }
}

void XmlWriter::Open(xmlNodePtr element, bool empty)
{
    out_ += L'<';
    Name(element);
    // Taken before the element's own declarations, so that an index at or above the mark means
    // "declared on this element".
    std::size_t mark = scope_.size();
    for (xmlNsPtr d = element->nsDef; d; d = d->next) Declaration(d->prefix, d->href);
    if (!element->ns || (!element->ns->prefix && !element->ns->href[0]))
        EnsureNoDefault(mark);
    else
        EnsureDeclared(element->ns, mark);
    for (xmlAttrPtr a = element->properties; a; a = a->next) EnsureDeclared(a->ns, mark);
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        out_ += L' ';
        Leaf(reinterpret_cast<xmlNodePtr>(a));
    }
    if (empty) {
        out_ += L"/>";
        // An element without children gets no Close, so its bindings are dropped here and nothing
        // is pushed on marks_.
        scope_.resize(mark);
        return;
    }
    out_ += L'>';
    marks_.push_back(mark);
}

void XmlWriter::Close(xmlNodePtr element)
{
    out_ += L"</";
    Name(element);
    out_ += L'>';
    scope_.resize(marks_.back());
    marks_.pop_back();
}

void XmlWriter::Leaf(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ATTRIBUTE_NODE:
        Name(node);
        out_ += L"=\"";
        for (xmlNodePtr c = node->children; c; c = c->next) Escaped(c->content, true);
        out_ += L'"';
        break;
    case XML_TEXT_NODE: Escaped(node->content, false); break;
    case XML_CDATA_SECTION_NODE:
        out_ += L"<![CDATA[";
        AppendXmlText(out_, View(node->content));
        out_ += L"]]>";
        break;
    case XML_COMMENT_NODE:
        out_ += L"<!--";
        AppendXmlText(out_, View(node->content));
        out_ += L"-->";
        break;
    case XML_PI_NODE:
        out_ += L"<?";
        AppendWide(out_, View(node->name));
        if (node->content && node->content[0]) {
            out_ += L' ';
            AppendXmlText(out_, View(node->content));
        }
        out_ += L"?>";
        break;
    default: break;
    }
}

}  // namespace quillon::xml
