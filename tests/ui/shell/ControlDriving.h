// What the end-to-end tests do to the real online control as a user would: find its windows by
// class and text, walk its navigation tree and the layout it was built from, pick a navigation
// entry, press a button.
#pragma once

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Tooltip.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WinUser.h"
#include "platform/xml/Xml.h"

namespace controldriving {

inline std::wstring WindowText(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

inline std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::wstring kind(name);
    for (wchar_t& c : kind) c = static_cast<wchar_t>(towlower(c));
    return kind;
}

// Window class names compare without case, as the platform's do.
inline bool IsClass(HWND window, const std::wstring& name)
{
    const std::wstring own = ClassOf(window);
    return std::equal(own.begin(), own.end(), name.begin(), name.end(),
                      [](wchar_t a, wchar_t b) { return a == static_cast<wchar_t>(towlower(b)); });
}

// Every window below `root` whose class is `name` (any letter case), depth first.
inline void Collect(HWND root, const std::wstring& name, std::vector<HWND>& found)
{
    std::wstring lower(name);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == lower) found.push_back(child);
        Collect(child, name, found);
    }
}

inline std::vector<HWND> Find(HWND root, const std::wstring& name)
{
    std::vector<HWND> found;
    Collect(root, name, found);
    return found;
}

// The first window of the class below `root`, or null.
inline HWND FindFirst(HWND root, const std::wstring& name)
{
    const std::vector<HWND> found = Find(root, name);
    return found.empty() ? nullptr : found.front();
}

// The first window of the class below `root` whose text is `text`, or null.
inline HWND FindByText(HWND root, const std::wstring& name, const std::wstring& text)
{
    for (HWND window : Find(root, name))
        if (WindowText(window) == text) return window;
    return nullptr;
}

// A push button: the platform's, or a control library's own superclass of it (whose class name
// the library makes its own, after the shared one).
inline bool IsAnyButton(HWND window)
{
    const std::wstring kind = ClassOf(window);
    return kind == L"button" || kind.starts_with(L"quillonatlbutton");
}

// The first push button of any library's class below `root` whose text is `text`, depth first.
inline HWND FindAnyButton(HWND root, const std::wstring& text)
{
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsAnyButton(child) && WindowText(child) == text) return child;
        if (HWND below = FindAnyButton(child, text)) return below;
    }
    return nullptr;
}

// A push button of any kind (the platform's, or the controls' own superclass of it, whose class
// name a library loaded again in the same process makes its own) by its text.
inline HWND FindButton(HWND root, const std::wstring& text)
{
    if (HWND plain = FindByText(root, L"Button", text)) return plain;
    return FindAnyButton(root, text);
}

// The tip a tooltip of this thread holds for the window; empty when none holds one.
inline std::wstring TipOf(HWND tool)
{
    struct Search {
        HWND tool;
        std::wstring tip;
    } search{tool, L""};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND candidate, LPARAM all) {
            auto& s = *reinterpret_cast<Search*>(all);
            if (ClassOf(candidate) != TOOLTIPS_CLASSW) return TRUE;
            wchar_t text[256] = {};
            TTTOOLINFOW info;
            info.cbSize = TTTOOLINFOW_V2_SIZE;
            info.hwnd = GetParent(s.tool);
            info.uId = reinterpret_cast<UINT_PTR>(s.tool);
            info.lpszText = text;
            SendMessageW(candidate, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
            s.tip = text;
            return s.tip.empty() ? TRUE : FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.tip;
}

// The free text of the control's status bar (its last pane), where the control tells how its
// start with the device went.
inline std::wstring StatusText(HWND control)
{
    constexpr int kFreeTextPane = 9;
    const std::vector<HWND> bars = Find(control, STATUSCLASSNAMEW);
    if (bars.empty()) return L"";
    wchar_t text[256] = {};
    SendMessageW(bars.front(), SB_GETTEXTW, kFreeTextPane, reinterpret_cast<LPARAM>(text));
    return text;
}

inline std::wstring ItemText(HWND tree, HTREEITEM item)
{
    wchar_t text[256] = {};
    TVITEMW record;
    record.mask = TVIF_HANDLE | TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = 256;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return text;
}

inline HTREEITEM Item(HWND tree, WPARAM relation, HTREEITEM from = nullptr)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

// The tree's items below `parent` (all of them for null), depth first, as the layout's entries are.
inline void AllItems(HWND tree, HTREEITEM parent, std::vector<HTREEITEM>& items)
{
    for (HTREEITEM item = parent ? Item(tree, TVGN_CHILD, parent) : Item(tree, TVGN_ROOT); item;
         item = Item(tree, TVGN_NEXT, item)) {
        items.push_back(item);
        AllItems(tree, item, items);
    }
}

// A layout node's attribute as text; empty when the node or the attribute is missing.
inline std::wstring Attribute(const XmlNode& node, const wchar_t* name)
{
    if (!node) return L"";
    const _variant_t value = node.getAttribute(name);
    return value.vt == VT_BSTR ? std::wstring(_bstr_t(value)) : L"";
}

// The views of the layout's navigation entries below `parent`, depth first, in the tree's order.
inline void EntryViews(const XmlNode& parent, std::vector<LONG>& views)
{
    const XmlNodeList entries = parent.selectNodes(L"./Entry");
    for (long i = 0; i < entries.length(); ++i) {
        views.push_back(std::stol(Attribute(entries.item(i), L"assignedApplicationViewId")));
        EntryViews(entries.item(i), views);
    }
}

// The first item below `parent` (the roots for null) whose label is `label`, depth first.
inline HTREEITEM FindItem(HWND tree, const std::wstring& label, HTREEITEM parent = nullptr)
{
    auto next = [tree](WPARAM relation, HTREEITEM from) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
    };
    for (HTREEITEM item = parent ? next(TVGN_CHILD, parent) : next(TVGN_ROOT, nullptr); item;
         item = next(TVGN_NEXT, item)) {
        if (ItemText(tree, item) == label) return item;
        if (HTREEITEM below = FindItem(tree, label, item)) return below;
    }
    return nullptr;
}

// The view on show: the splitter's visible dialog beside the tree.
inline HWND ShownView(HWND tree)
{
    for (HWND child = GetWindow(GetParent(tree), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (child != tree && IsWindowVisible(child) && ClassOf(child) == L"#32770") return child;
    return nullptr;
}

}  // namespace controldriving
