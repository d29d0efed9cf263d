// What the end-to-end tests do to the real online control as a user would: find its windows by
// class and text, pick a navigation entry, press a button.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WinUser.h"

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

// The first window of the class below `root` whose text is `text`, or null.
inline HWND FindByText(HWND root, const std::wstring& name, const std::wstring& text)
{
    for (HWND window : Find(root, name))
        if (WindowText(window) == text) return window;
    return nullptr;
}

// A push button of any kind (the platform's, or the controls' own superclass of it) by its text.
inline HWND FindButton(HWND root, const std::wstring& text)
{
    if (HWND plain = FindByText(root, L"Button", text)) return plain;
    return FindByText(root, L"QuillonAtlButton", text);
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
