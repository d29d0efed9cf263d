/*
 * Draws a numeric gauge whose whole state lives in the window's extra bytes, so there is no record
 * to allocate or free. GaugeProc stores what a message brings in those slots, and Refresh then
 * rewrites the window text and invalidates the window. Painting reaches Draw through PaintControl;
 * it takes the text from the window but works out the bar from the slots. The class must be
 * registered before a gauge is created.
 */
#include "platform/ui/AnalogGauge.h"

#include <algorithm>
#include <bit>
#include <cwchar>
#include <iterator>
#include <mutex>

#include "platform/ui/Backing.h"
#include "platform/ui/Gdi.h"

namespace {

// Byte offsets, 8 apart because each slot holds a 64-bit LONG_PTR or the bits of a double. A slot
// added after kActive must also raise the size given at registration.
enum Slot : int { kValue = 0, kLow = 8, kHigh = 16, kPrecision = 24, kColor = 32, kActive = 40 };
constexpr int kMaxPrecision = 15;

double GetDouble(HWND hwnd, Slot slot) { return std::bit_cast<double>(GetWindowLongPtrW(hwnd, slot)); }
void PutDouble(HWND hwnd, Slot slot, double value) { SetWindowLongPtrW(hwnd, slot, std::bit_cast<LONG_PTR>(value)); }

// The window text follows what is shown, so that it can be read back as the person sees it.
void Refresh(HWND hwnd)
{
    // At most a sign, 309 digits, a point and kMaxPrecision decimals: 326 characters.
    wchar_t text[400] = L"---";  // room for the widest double in fixed notation
    if (GetWindowLongPtrW(hwnd, kActive))
        std::swprintf(text, std::size(text), L"%.*f", static_cast<int>(GetWindowLongPtrW(hwnd, kPrecision)),
                      GetDouble(hwnd, kValue));
    SetWindowTextW(hwnd, text);
    InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT SetLong(HWND hwnd, Slot slot, LONG_PTR value)
{
    LONG_PTR previous = GetWindowLongPtrW(hwnd, slot);
    SetWindowLongPtrW(hwnd, slot, value);
    Refresh(hwnd);
    return previous;
}

void Draw(HWND hwnd, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    auto color = static_cast<COLORREF>(GetWindowLongPtrW(hwnd, kColor));
    double low = GetDouble(hwnd, kLow);
    // A value of 25 in 0 to 100 gives 0.25, so 50 pixels of a client 200 wide. The divisor is
    // above zero because WM_CREATE and AGM_SETRANGE keep high above low.
    double share = std::clamp((GetDouble(hwnd, kValue) - low) / (GetDouble(hwnd, kHigh) - low), 0.0, 1.0);
    if (GetWindowLongPtrW(hwnd, kActive) && share > 0) {
        RECT bar{client.left, client.bottom - 3, client.left + static_cast<int>(share * client.right), client.bottom};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &bar, brush);
        DeleteObject(brush);
    }
    wchar_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    RECT area{client.left + 2, client.top, client.right - 4, client.bottom - 3};
    DrawTextW(dc, text, -1, &area, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
}

LRESULT GaugeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        PutDouble(hwnd, kHigh, 100.0);
        SetWindowLongPtrW(hwnd, kColor, RGB(0, 255, 0));
        // Comes last because SetLong also refreshes, which gives the new gauge its first text.
        SetLong(hwnd, kActive, TRUE);
        return 0;
    case AGM_SETVALUE:
        if (!lParam) return FALSE;
        PutDouble(hwnd, kValue, *reinterpret_cast<const double*>(lParam));
        Refresh(hwnd);
        return TRUE;
    case AGM_GETVALUE:
        if (!lParam) return FALSE;
        *reinterpret_cast<double*>(lParam) = GetDouble(hwnd, kValue);
        return TRUE;
    case AGM_SETPRECISION:
        return SetLong(hwnd, kPrecision, std::min<LONG_PTR>(static_cast<LONG_PTR>(wParam), kMaxPrecision));
    case AGM_SETCOLOR: return SetLong(hwnd, kColor, static_cast<COLORREF>(wParam));
    case AGM_SETACTIVE: return SetLong(hwnd, kActive, wParam ? TRUE : FALSE);
    case AGM_SETRANGE: {
        auto* ends = reinterpret_cast<const double*>(lParam);
        // The negated comparison refuses a NaN end as well as equal or reversed ends, and the old
        // range stays.
        if (!ends || !(ends[1] > ends[0])) return FALSE;
        PutDouble(hwnd, kLow, ends[0]);
        PutDouble(hwnd, kHigh, ends[1]);
        Refresh(hwnd);
        return TRUE;
    }
    default:
        if (quillon::ui::detail::PaintControl(hwnd, message, wParam, Draw)) return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterAnalogGaugeClass()
{
    static std::once_flag once;
    // The last slot starts at 40, so 48 bytes are reserved.
    std::call_once(once, [] { RegisterControlClass(WC_ANALOGGAUGE, GaugeProc, COLOR_BTNFACE, kActive + 8); });
}

}  // namespace quillon::ui::detail
