// Popup menus: a list of commands (text, id, enabled and checked state) and separators that a
// window shows at a point of the screen for the person to choose from. The menu is tracked on the
// user-interface thread in a loop that keeps serving the thread's messages; tests choose in the
// person's place through a chooser (below).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WinUser.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;

// Menus are window-system objects: GetGuiResources counts them with the windows.
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
// Before the item at `where` (a position with MF_BYPOSITION, else a command id); at the end when
// there is no such item.
BOOL InsertMenuW(HMENU menu, UINT where, UINT flags, UINT_PTR id, LPCWSTR text);
BOOL DeleteMenu(HMENU menu, UINT which, UINT flags);
// The previous state (MF_GRAYED, MF_DISABLED; MF_CHECKED), or -1 (0xFFFFFFFF) without such an item.
BOOL EnableMenuItem(HMENU menu, UINT which, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT which, UINT check);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a separator or no such item
UINT GetMenuState(HMENU menu, UINT which, UINT flags);
int GetMenuStringW(HMENU menu, UINT which, LPWSTR text, int size, UINT flags);
// Shows the menu at the screen point until the person chooses or dismisses it. With
// TPM_RETURNCMD it answers the chosen command (0 for none); without, the owner gets WM_COMMAND
// with the command posted (unless TPM_NONOTIFY) and the answer is TRUE. Only an enabled command
// of the menu can be chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

// The screens a menu may be shown on. A point on no screen has no monitor unless the caller asks
// for the nearest (or the primary) one; the work area is the screen less the desktop's own bars.
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};
using LPMONITORINFO = MONITORINFO*;
HMONITOR MonitorFromPoint(POINT point, DWORD flags);  // null off the user-interface thread
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
inline BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info) { return GetMonitorInfoW(monitor, info); }

inline BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) { return AppendMenuW(menu, flags, id, text); }
inline BOOL InsertMenu(HMENU menu, UINT where, UINT flags, UINT_PTR id, LPCWSTR text)
{
    return InsertMenuW(menu, where, flags, id, text);
}

namespace quillon::ui {

// While set, TrackPopupMenu shows nothing and takes the command the chooser answers (0: dismissed),
// as a person's choice; for tests and demonstrations. An empty chooser brings the person back.
using PopupMenuChooser = std::function<UINT(HMENU menu, POINT screenPoint)>;
void SetPopupMenuChooser(PopupMenuChooser chooser);

}  // namespace quillon::ui

namespace quillon::ui::detail {

std::size_t LiveMenus();
// One item of a menu as the toolkit shows it.
struct MenuItemView {
    UINT id = 0;
    UINT flags = 0;
    std::wstring text;
};
// Shows the items at the point and serves the thread's messages until the person chooses (the
// command) or dismisses the menu (0); 0 off the user-interface thread.
UINT ShowPopupMenu(const std::vector<MenuItemView>& items, HWND owner, POINT screenPoint);

}  // namespace quillon::ui::detail
