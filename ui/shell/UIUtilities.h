// Free helpers shared by every part of a control library: documents and attribute access by
// selection, a few text operations, text measuring for layout, the library's folder and the
// registry read. They keep no state.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Gdi.h"
#include "platform/xml/Xml.h"

// --- documents
// The parsed text without validation and without resolving anything outside it; null when it
// does not parse. Callers treat null as "no document".
XmlDocument CreateXmlDocument(const std::wstring& xml);
// The value of the first node the selection finds, or the default when it finds none. A null
// node raises E_POINTER as a COM error.
std::wstring GetXmlNodeValue(const XmlNode& node, const std::wstring& xpath, const std::wstring& defaultValue);
// Sets the value of the first node the selection finds; false when it finds none.
bool SetXmlNodeValue(const XmlNode& node, const std::wstring& xpath, const std::wstring& value);
// Sets (or adds) the attribute of the node the selection finds, or of the node itself for an
// empty selection; false when there is no such node.
bool SetXmlAttributeValue(const XmlNode& node, const std::wstring& xpath, const std::wstring& name,
                          const std::wstring& value);

// --- texts (white space here: tab, line feed, carriage return, blank)
std::wstring StrTrimLeft(const std::wstring& text);
std::wstring StrTrimRight(const std::wstring& text);
std::wstring StrTrim(const std::wstring& text);
// The part before the first character of the set; the whole text when none occurs.
std::wstring StrBefore(const std::wstring& text, const std::wstring& characters);
// `count` characters from `start`; "" when the text is shorter than start + count.
std::wstring StrMid(const std::wstring& text, std::size_t start, std::size_t count);
// The first occurrence of `what` replaced.
std::wstring StrReplace(const std::wstring& text, const std::wstring& what, const std::wstring& by);
bool StrContains(const std::wstring& text, const std::wstring& part);
bool StrStartsWith(const std::wstring& text, const std::wstring& part);
bool StrEndsWith(const std::wstring& text, const std::wstring& part);
// Joins two parts with exactly one separator between them (none asked for: plain concatenation).
std::wstring CombinePath(const std::wstring& first, const std::wstring& separator, const std::wstring& second);
// Appends every part between separator characters, empty parts included.
void StrSplit(const std::wstring& text, const std::wstring& separators, std::vector<std::wstring>& parts);
// The value of the leading decimal digits; 0 when there are none.
unsigned long BstrToULong(const std::wstring& text);
std::wstring FormatUnsigned(unsigned long number);

// --- windows and system
// The extent of the text in the window's device context, with the font selected when one is given.
int MeasureTextWidth(HWND window, const std::wstring& text, HFONT font = nullptr);
int MeasureTextHeight(HWND window, const std::wstring& text, HFONT font = nullptr);
// The page's first input: its first tab stop that is no push button; null when it has none.
HWND FirstInput(HWND page);
// Where the keyboard goes when a page opens: its first input, else its default button (the one it
// names, else its first push button), else the page itself.
HWND FirstInputOrDefaultButton(HWND page);
// The page's default button: the one it names when that is a push button, shown and enabled, else
// its first push button (a tab stop, shown and enabled); null when it has none.
HWND PageDefaultButton(HWND page);
// The folder of the module that holds the address, with its trailing separator.
std::wstring GetModuleDirectory(const void* addressInModule);
// This system has no machine registry: every read answers "", so that callers take their
// own fallbacks.
std::wstring ReadRegistryString(const std::wstring& rootKey, const std::wstring& subKey, const std::wstring& valueName);
