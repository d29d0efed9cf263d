// What scrolled views and splitters are made of: a window's own scroll bars (range, page,
// position) that a person moves and that report as WM_HSCROLL / WM_VSCROLL, scrolling a window's
// children, and mouse capture for dragging a bar.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/WinUser.h"

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;

constexpr UINT SIF_RANGE = 0x01;
constexpr UINT SIF_PAGE = 0x02;
constexpr UINT SIF_POS = 0x04;
constexpr UINT SIF_DISABLENOSCROLL = 0x08;  // the bar stays shown (disabled) when nothing scrolls
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;

// The low word of WM_HSCROLL / WM_VSCROLL; the high word is the position for the thumb codes.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

// The window's bar is shown while its range is larger than its page (or SIF_DISABLENOSCROLL asks
// for it), and then the window's style carries WS_HSCROLL / WS_VSCROLL and its client area is
// smaller by the bar. The position stays within nMin .. nMax - nPage + 1. Only windows of the
// user-interface thread have scroll bars; elsewhere the calls fail.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);  // the new position
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);  // the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
constexpr int SIMPLEREGION = 2;
// Moves what the window shows by (dx, dy): with SW_SCROLLCHILDREN its children move with it; the
// window is painted again. Answers SIMPLEREGION, or 0 (ERROR) for no window.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect,
                   UINT flags);

constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
int GetSystemMetrics(int index);

// Mouse capture of the calling thread: the window keeps the mouse while a person drags. The window
// that loses it gets WM_CAPTURECHANGED with the new one in lParam.
constexpr UINT WM_CAPTURECHANGED = 0x0215;
HWND SetCapture(HWND hwnd);  // the previous capture window
BOOL ReleaseCapture();
HWND GetCapture();

namespace quillon::ui::detail {

// The room the window's shown scroll bars take off its client area (call without the kernel lock).
SIZE ScrollBarRoom(HWND hwnd);
// The bar's values and whether it is shown; false for a window without bars.
bool ScrollBarOf(HWND hwnd, int bar, SCROLLINFO* info, bool* shown);
void ForgetScrollBars(HWND hwnd);
// The toolkit shows the window's bars as they are now (in platform/ui/qt).
void SyncScrollBars(HWND hwnd);

}  // namespace quillon::ui::detail
