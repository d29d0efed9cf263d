/*
 * Turns a DTM's XML documentation into one HTML string. PrintedDocumentation loads the document
 * and walks the children of its root in order, writing the version line itself and giving each
 * list of variables to AddList. AddList appends a heading and a table to the shared string and
 * calls itself for nested lists, so the heading levels follow the nesting. Every text taken from
 * the document or the caller passes through Escaped before it joins the markup.
 */
#include "frame/gui/PrintedDocumentation.h"

#include <algorithm>
#include <vector>

#include "frame/FrameError.h"
#include "frame/Text.h"
#include "platform/base/Utf8.h"
#include "platform/xml/XmlDocument.h"

namespace frame {

namespace {

constexpr int kDeepestHeading = 6;

// Works on one character at a time, so the ampersand of an entity just written is not escaped
// again: "a<b" becomes "a&lt;b".
std::wstring Escaped(const std::wstring& text)
{
    std::wstring out;
    for (const wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A missing attribute reads as empty text, which the callers treat the same as an empty one.
std::wstring Attribute(const XmlNode& element, const wchar_t* name)
{
    const XmlNode attribute = element.getAttributeNode(name);
    return attribute ? attribute.text() : std::wstring();
}

// The unit's name: the enumerator entry below the variable's unit, however deep.
std::wstring UnitOf(const XmlNode& element)
{
    for (XmlNode child = element.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        // The first entry met in document order decides, and its name is taken even if the search
        // would find others later.
        if (child.baseName() == L"EnumeratorEntry") return Attribute(child, L"name");
        // An empty result from one branch lets the search go on with the next sibling.
        if (std::wstring unit = UnitOf(child); !unit.empty()) return unit;
    }
    return {};
}

// Looks only at direct children for the Unit element, and the first one decides. A variable
// without one gets an empty unit, and its row then shows the value alone.
std::wstring UnitBelow(const XmlNode& variable)
{
    for (XmlNode child = variable.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == NODE_ELEMENT && child.baseName() == L"Unit") return UnitOf(child);
    return {};
}

// A list's own variables stand under its heading, before its sub-lists: the document puts the
// sub-lists first (its schema's order), and variables printed after them would read as the last
// sub-list's.
void AddList(const XmlNode& list, int depth, std::wstring& html)
{
    const std::wstring name = Attribute(list, L"fdt:name");
    // Level 1 is the printout's title, so a list at depth 1 gets h2 and one at depth 5 gets h6.
    // Deeper lists stay at h6, the last heading HTML has.
    const std::wstring level = std::to_wstring(std::min(depth + 1, kDeepestHeading));
    if (!name.empty()) html += L"<h" + level + L">" + Escaped(name) + L"</h" + level + L">";
    std::wstring rows;
    std::vector<XmlNode> lists;
    for (XmlNode child = list.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        if (child.baseName() == L"DocumentVariables") {
            // Sub-lists are kept back in document order until this list's own table has been
            // written.
            lists.push_back(child);
        } else if (child.baseName() == L"DocumentVariable") {
            const std::wstring unit = UnitBelow(child);
            rows += L"<tr><td>" + Escaped(Attribute(child, L"fdt:name")) + L"</td><td>" +
                    Escaped(Attribute(child, L"fdt:display")) + (unit.empty() ? L"" : L" " + Escaped(unit)) +
                    L"</td></tr>";
        }
    }
    // A list that holds only sub-lists gets its heading but no empty table.
    if (!rows.empty()) html += L"<table cellpadding='2'>" + rows + L"</table>";
    for (const XmlNode& sublist : lists) AddList(sublist, depth + 1, html);
}

}  // namespace

std::wstring PrintedDocumentation(const std::wstring& document, const std::wstring& title)
{
    XmlDocument xml = XmlDocument::Create();
    // Without validation a document that departs from its schema still loads; only one that is not
    // well-formed XML ends in the error below.
    xml.setValidateOnParse(false);
    if (!xml.loadXML(document.c_str()))
        throw FrameError("the DTM's printout cannot be read: " + PrintableText(xml.parseError().reason));
    const XmlNode root = xml.documentElement();
    std::wstring html = L"<html><body><h1>" + Escaped(title) + L"</h1>";
    for (XmlNode child = root.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        if (child.baseName() == L"VersionInformation")
            html += L"<p>" +
                    Escaped(Attribute(child, L"vendor") + L" " + Attribute(child, L"name") + L", " +
                            Attribute(child, L"version") + L", " + Attribute(child, L"date")) +
                    L"</p>";
        else if (child.baseName() == L"DocumentVariables")
            AddList(child, 1, html);
    }
    return html + L"</body></html>";
}

}  // namespace frame
