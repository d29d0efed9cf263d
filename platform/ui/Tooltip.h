// Tooltips: a small window without a frame that shows a tool's text near the mouse. A tool is
// a window (TTF_IDISHWND: uId is its handle) or a rectangle of a window (uId the caller's id).
// The tooltip sees the mouse only through TTM_RELAYEVENT: a move onto a tool shows its text after
// a short delay (at once when another tip was just shown), a move off hides it, a button hides it
// until the mouse leaves the tool; a shown tip goes after a few seconds. A tool whose text is
// LPSTR_TEXTCALLBACKW asks its window (the tool record's hwnd) with TTN_GETDISPINFOW each time it
// is shown. The shown text is also the tooltip window's text.
#pragma once

#include "platform/ui/CommonControls.h"

constexpr wchar_t TOOLTIPS_CLASSW[] = L"tooltips_class32";

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_BALLOON = 0x40;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;

inline const LPWSTR LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1));

// The smallest record size accepted: the size the control libraries fill in (a record of the
// 32-bit layout they were written for, up to lParam). The record read is always this whole one.
constexpr UINT TTTOOLINFOW_V2_SIZE = 44;
struct TTTOOLINFOW {
    UINT cbSize = sizeof(TTTOOLINFOW);
    UINT uFlags = 0;
    HWND hwnd = nullptr;  // the window that holds the tool, and hears TTN_GETDISPINFOW
    UINT_PTR uId = 0;
    RECT rect;  // of a tool that is not a window, in hwnd's client coordinates
    HINSTANCE hinst = nullptr;
    LPWSTR lpszText = nullptr;  // the text, copied, or LPSTR_TEXTCALLBACKW
    LPARAM lParam = 0;
    void* lpReserved = nullptr;
};
using TOOLINFOW = TTTOOLINFOW;
using TTTOOLINFO = TTTOOLINFOW;
using TOOLINFO = TTTOOLINFOW;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;    // wParam TRUE: tips show; FALSE: they do not
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;  // lParam MSG*: a mouse message of a tool's window
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;  // lParam pixels (-1: no wrapping); the previous width
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_GETTEXTW =
    WM_USER + 56;  // wParam the buffer's size, lParam the record naming the tool and the buffer
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;

constexpr UINT TTN_FIRST = 0U - 520U;
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;
// The tool's window answers by pointing lpszText at its text (which must live until the tip is
// shown) or by filling szText.
struct NMTTDISPINFOW {
    NMHDR hdr;  // idFrom: the tool's uId
    LPWSTR lpszText = nullptr;
    wchar_t szText[80] = {};
    HINSTANCE hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};
using NMTTDISPINFO = NMTTDISPINFOW;
using TOOLTIPTEXTW = NMTTDISPINFOW;

namespace quillon::ui::detail {

void RegisterTooltipClass();

}  // namespace quillon::ui::detail
