// The status bar: a strip along the bottom of its parent, cut into parts, each with a text, an
// icon and a tooltip text. A click tells the parent which part it hit (WM_NOTIFY NM_CLICK,
// NM_RCLICK, NM_DBLCLK with NMMOUSE, dwItemSpec the part's index); with SBARS_TOOLTIPS a part's
// tooltip text shows while the mouse rests on it. Mouse moves reach the bar's procedure, so
// that a subclass may set the cursor.
#pragma once

#include <vector>

#include "platform/ui/UserInterface.h"
#include "platform/ui/WinUser.h"

constexpr wchar_t STATUSCLASSNAMEW[] = L"msctls_statusbar32";

constexpr DWORD SBARS_TOOLTIPS = 0x0800;

constexpr UINT SB_SETTEXTW = WM_USER + 11;
constexpr UINT SB_GETTEXTW = WM_USER + 13;
constexpr UINT SB_GETTEXTLENGTHW = WM_USER + 12;
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_GETBORDERS = WM_USER + 7;
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr UINT SB_SETICON = WM_USER + 15;
constexpr UINT SB_SETTIPTEXTW = WM_USER + 17;
constexpr UINT SB_GETTIPTEXTW = WM_USER + 19;
constexpr UINT SB_GETICON = WM_USER + 20;

namespace quillon::ui::detail {

void RegisterStatusBarClass();
// The texts of the bar's parts, each in the room its part leaves beside its icon.
std::vector<ShownText> StatusBarTexts(HWND hwnd);

}  // namespace quillon::ui::detail
