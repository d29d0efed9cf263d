// What the common controls share: the notification codes every one of them may send in a
// WM_NOTIFY record (NMHDR, WinUser.h) to its parent.
#pragma once

#include "platform/ui/WinUser.h"

constexpr UINT NM_CLICK = 0U - 2U;
constexpr UINT NM_DBLCLK = 0U - 3U;
constexpr UINT NM_RETURN = 0U - 4U;
constexpr UINT NM_RCLICK = 0U - 5U;

// CCS_ styles of the bars that place themselves along their parent's edge.
constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
constexpr DWORD CCS_NODIVIDER = 0x0040;

// The record of NM_CLICK from a status bar: the part under the mouse (dwItemSpec) and where, in
// the bar's client coordinates.
struct NMMOUSE {
    NMHDR hdr;
    DWORD_PTR dwItemSpec = 0;
    DWORD_PTR dwItemData = 0;
    POINT pt{};
    LPARAM dwHitInfo = 0;
};
using LPNMMOUSE = NMMOUSE*;
