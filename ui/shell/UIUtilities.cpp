/*
 * Free helper functions for XML, strings, text measuring, the module's path and keyboard focus in
 * dialog pages. They keep no state between calls. A lookup that finds nothing answers with an
 * ordinary value such as null, false, an empty string or the caller's default, while a null XML
 * node is raised as a COM error. The focus helpers build on one another: they walk a page in tab
 * order, tell push buttons from other controls, and fall back step by step to the page itself.
 */
#include "ui/shell/UIUtilities.h"

#include <algorithm>
#include <filesystem>

#include "platform/com/ComError.h"
#include "platform/com/Module.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WinUser.h"

namespace {

// Only these four characters count as white space for trimming; a no-break space, for instance,
// stays.
constexpr wchar_t kWhiteSpace[] = L"\t\n\r ";
// The longest module path the original platform's buffer holds.
constexpr std::size_t kMaxPath = 260;

// Without a font, the text is measured in the font the device context already has. If there is no
// device context, the size is 0 by 0.
SIZE MeasureText(HWND window, const std::wstring& text, HFONT font)
{
    SIZE size{};
    HDC dc = GetDC(window);
    if (!dc) return size;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The caller's font must be out of the device context before it is released, because the
    // caller may delete the font later.
    if (old) SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

}  // namespace

// A text that does not parse and a COM error both give a null document, so callers must test the
// result before using it.
XmlDocument CreateXmlDocument(const std::wstring& xml)
{
    try {
        XmlDocument document = XmlDocument::Create();
        // These settings must come before loadXML, since they govern the parse: it neither
        // validates against a DTD or schema nor fetches external references.
        document.setValidateOnParse(false);
        document.setResolveExternals(false);
        if (document.loadXML(_bstr_t(xml))) return document;
    } catch (const _com_error&) {
    }
    return nullptr;
}

std::wstring GetXmlNodeValue(const XmlNode& node, const std::wstring& xpath, const std::wstring& defaultValue)
{
    if (!node) _com_issue_error(E_POINTER);
    const XmlNode found = node.selectSingleNode(_bstr_t(xpath));
    if (!found) return defaultValue;
    const _variant_t value = found.nodeValue();
    // An element has no value of its own in the DOM, so a path that ends at an element gives the
    // default. The path has to lead to a text or attribute node.
    if (value.vt != VT_BSTR) return defaultValue;
    return value.bstrVal ? std::wstring(value.bstrVal) : std::wstring();
}

// Changes an existing node only; if the path finds nothing, the document stays as it was and the
// result is false.
bool SetXmlNodeValue(const XmlNode& node, const std::wstring& xpath, const std::wstring& value)
{
    if (!node) _com_issue_error(E_POINTER);
    XmlNode found = node.selectSingleNode(_bstr_t(xpath));
    if (!found) return false;
    found.setNodeValue(_variant_t(value.c_str()));
    return true;
}

// An empty path means the node itself. Unlike SetXmlNodeValue, this creates the attribute when it
// is missing and fails only if the target element is not found.
bool SetXmlAttributeValue(const XmlNode& node, const std::wstring& xpath, const std::wstring& name,
                          const std::wstring& value)
{
    if (!node) _com_issue_error(E_POINTER);
    XmlNode target = xpath.empty() ? node : node.selectSingleNode(_bstr_t(xpath));
    if (!target) return false;
    if (XmlNode attribute = target.selectSingleNode(_bstr_t(L"./@" + name))) {
        attribute.setNodeValue(_variant_t(value.c_str()));
        return true;
    }
    XmlDocument owner = target.ownerDocument();
    if (!owner) owner = XmlDocument(target);
    XmlNode attribute = owner.createAttribute(_bstr_t(name));
    attribute.setNodeValue(_variant_t(value.c_str()));
    // A created attribute belongs to the document but to no element until it is added here.
    target.attributes().setNamedItem(attribute);
    return true;
}

std::wstring StrTrimLeft(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

std::wstring StrTrimRight(const std::wstring& text)
{
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return last == std::wstring::npos ? std::wstring() : text.substr(0, last + 1);
}

std::wstring StrTrim(const std::wstring& text) { return StrTrimLeft(StrTrimRight(text)); }

// Cuts at the first of any of the characters, not at the whole string: "12;3,4" with ",;" gives
// "12". If none occurs, the whole text comes back.
std::wstring StrBefore(const std::wstring& text, const std::wstring& characters)
{
    return text.substr(0, text.find_first_of(characters));
}

// All or nothing: "abcd" from 2 with a count of 3 would need five characters, so the result is
// empty and not "cd".
std::wstring StrMid(const std::wstring& text, std::size_t start, std::size_t count)
{
    if (text.size() < start + count) return std::wstring();
    return text.substr(start, count);
}

// Replaces the first occurrence only. An empty search text is caught first, because find would
// report it at position 0.
std::wstring StrReplace(const std::wstring& text, const std::wstring& what, const std::wstring& by)
{
    const std::size_t at = what.empty() ? std::wstring::npos : text.find(what);
    if (at == std::wstring::npos) return text;
    std::wstring result = text;
    result.replace(at, what.size(), by);
    return result;
}

bool StrContains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }
bool StrStartsWith(const std::wstring& text, const std::wstring& part) { return text.starts_with(part); }
bool StrEndsWith(const std::wstring& text, const std::wstring& part) { return text.ends_with(part); }

// Joins with exactly one separator where the parts meet: with "/", the pairs "a" and "b", "a/" and
// "b", and "a/" and "/b" all give "a/b".
std::wstring CombinePath(const std::wstring& first, const std::wstring& separator, const std::wstring& second)
{
    if (separator.empty()) return first + second;
    const bool firstHas = StrEndsWith(first, separator);
    const bool secondHas = StrStartsWith(second, separator);
    if (firstHas && secondHas) return first + second.substr(separator.size());
    if (firstHas || secondHas) return first + second;
    return first + separator + second;
}

// Adds to the parts without clearing them. Empty pieces are kept: "a;;b" gives "a", an empty
// string and "b", and an empty text gives one empty part.
void StrSplit(const std::wstring& text, const std::wstring& separators, std::vector<std::wstring>& parts)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find_first_of(separators, start);
        if (at == std::wstring::npos) {
            parts.push_back(text.substr(start));
            return;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Reads leading digits and stops at the first other character: "12ab" gives 12, while "-5" and "
// 5" give 0.
unsigned long BstrToULong(const std::wstring& text)
{
    unsigned long value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + static_cast<unsigned long>(c - L'0');
    }
    return value;
}

std::wstring FormatUnsigned(unsigned long number) { return std::to_wstring(number); }

int MeasureTextWidth(HWND window, const std::wstring& text, HFONT font) { return MeasureText(window, text, font).cx; }
int MeasureTextHeight(HWND window, const std::wstring& text, HFONT font) { return MeasureText(window, text, font).cy; }

// The result keeps its trailing separator, so a file name can be appended directly. If the path
// cannot be made absolute, it is used as it stands.
std::wstring GetModuleDirectory(const void* addressInModule)
{
    std::wstring path = ModulePathOf(addressInModule);
    if (path.size() > kMaxPath) path.resize(kMaxPath);
    if (path.empty()) return std::wstring();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (!error) path = absolute.wstring();
    const std::size_t last = path.find_last_of(L"/\\");
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}

std::wstring ReadRegistryString(const std::wstring&, const std::wstring&, const std::wstring&)
{
    return std::wstring();
}

namespace {
// Both tests are needed. BS_PUSHBUTTON is 0, so the style bits of a window that is no button could
// match by chance, and the dialog code rules that out.
bool IsPushButton(HWND window)
{
    const LRESULT code = SendMessageW(window, WM_GETDLGCODE, 0, 0);
    const auto type = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}
}  // namespace

// The button the page names as default wins if it is a visible, enabled push button; otherwise the
// first push button in tab order is taken.
HWND PageDefaultButton(HWND page)
{
    const LRESULT named = SendMessageW(page, DM_GETDEFID, 0, 0);
    if (HIWORD(named) == DC_HASDEFID) {
        const HWND button = GetDlgItem(page, LOWORD(named));
        if (button && IsPushButton(button) && IsWindowEnabled(button) && IsWindowVisible(button)) return button;
    }
    const HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
    for (HWND item = first; item;) {
        if (IsPushButton(item)) return item;
        item = GetNextDlgTabItem(page, item, FALSE);
        // GetNextDlgTabItem wraps round at the end of the page, so meeting the first item again
        // ends the search.
        if (item == first) break;
    }
    return nullptr;
}

// Anything in tab order that is not a push button counts as input, check boxes included.
HWND FirstInput(HWND page)
{
    const HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
    for (HWND item = first; item;) {
        if (!IsPushButton(item)) return item;
        item = GetNextDlgTabItem(page, item, FALSE);
        if (item == first) break;
    }
    return nullptr;
}

// Falls back to the page itself, so the caller gets a window to focus even on a page without
// controls.
HWND FirstInputOrDefaultButton(HWND page)
{
    if (const HWND input = FirstInput(page)) return input;
    const HWND button = PageDefaultButton(page);
    return button ? button : page;
}
