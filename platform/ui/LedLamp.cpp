/*
 * Draws a disc whose state lives in the window's own extra bytes, so there is no separate object
 * to allocate or free. Messages read or write those slots, a changed value invalidates the window,
 * and the next paint builds its brush and pen from the stored values.
 */
#include "platform/ui/LedLamp.h"

#include <mutex>

#include "platform/ui/Backing.h"
#include "platform/ui/Gdi.h"

namespace {

// Byte offsets into the window's extra bytes, eight apart for one pointer-sized value each; the
// size given at registration must cover the last slot, 16 + 8 = 24 bytes.
enum Slot : int { kOn = 0, kColor = 8, kFramed = 16 };

LRESULT Get(HWND hwnd, Slot slot) { return GetWindowLongPtrW(hwnd, slot); }

// Stores the value and redraws; the previous value is the answer.
LRESULT Set(HWND hwnd, Slot slot, LRESULT value)
{
    LRESULT previous = Get(hwnd, slot);
    SetWindowLongPtrW(hwnd, slot, value);
    if (previous != value) InvalidateRect(hwnd, nullptr, TRUE);
    return previous;
}

// A dark lamp keeps a third of its colour, so that its colour still shows.
COLORREF Shade(COLORREF color, bool on)
{
    if (on) return color;
    // Pure green (0, 255, 0) goes dark as (0, 85, 0).
    return RGB(GetRValue(color) / 3, GetGValue(color) / 3, GetBValue(color) / 3);
}

void Draw(HWND hwnd, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH fill = CreateSolidBrush(Shade(static_cast<COLORREF>(Get(hwnd, kColor)), Get(hwnd, kOn) != 0));
    HPEN ring = CreatePen(Get(hwnd, kFramed) ? PS_SOLID : PS_NULL, 1, RGB(64, 64, 64));
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, ring);
    Ellipse(dc, client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
    // The old objects go back first, since a brush or pen must not be deleted while selected into
    // a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fill);
    DeleteObject(ring);
}

LRESULT LampProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, kColor, RGB(0, 255, 0));
        // Round on whatever it stands on: what lies beside the disc shows through.
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Any nonzero wParam is stored as TRUE, so lighting a lit lamp compares equal and does not
    // redraw.
    case LLM_SETON: return Set(hwnd, kOn, wParam ? TRUE : FALSE);
    case LLM_GETON: return Get(hwnd, kOn);
    case LLM_SETCOLOR: return Set(hwnd, kColor, static_cast<COLORREF>(wParam));
    case LLM_GETCOLOR: return Get(hwnd, kColor);
    case LLM_SETFRAMED: return Set(hwnd, kFramed, wParam ? TRUE : FALSE);
    case LLM_GETFRAMED: return Get(hwnd, kFramed);
    default:
        if (quillon::ui::detail::PaintControl(hwnd, message, wParam, Draw)) return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterLedLampClass()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterControlClass(WC_LEDLAMP, LampProc, kNoBackground, kFramed + 8); });
}

}  // namespace quillon::ui::detail
