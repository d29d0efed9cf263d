/*
 * Builds a four-part address entry out of child edit windows and translates between their text and
 * one 32-bit number. The fields' text is the only store: setting an address writes decimal text
 * into them, and reading parses it back each time. Child ids 1 to 4 tie creation, lookup and order
 * together, with the first field holding the high byte.
 */
#include "platform/ui/IpAddress.h"

#include <cwchar>
#include <mutex>
#include <string>

#include "platform/ui/Backing.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Gdi.h"

namespace {

constexpr int kFields = 4;
constexpr int kDot = 6;  // the room of each dot between two fields

// Ids start at 1, as MakeFields gives them, so index 0 is the field with id 1.
HWND Field(HWND hwnd, int index) { return GetDlgItem(hwnd, index + 1); }

// A field's value, or -1 when it is blank; typed values above a byte count as 255.
int FieldValue(HWND field)
{
    wchar_t text[16] = {};
    GetWindowTextW(field, text, 16);
    if (text[0] == L'\0') return -1;
    // Text without leading digits parses as 0 and so counts as filled; "300" comes back as 255.
    long value = std::wcstol(text, nullptr, 10);
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value);
}

void MakeFields(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // The three gaps come off first: a client width of 158 gives (158 - 18) / 4 = 35, so fields
    // start at 0, 41, 82 and 123. Draw repeats this sum and must stay in step.
    int width = (client.right - (kFields - 1) * kDot) / kFields;
    for (int i = 0; i < kFields; ++i)
        CreateWindowExW(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, i * (width + kDot), 0, width, client.bottom,
                        hwnd, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(i + 1)), nullptr, nullptr);
}

void SetAddress(HWND hwnd, DWORD address, bool blank)
{
    for (int i = 0; i < kFields; ++i) {
        // For 0xC0A80001 the shifts are 24, 16, 8 and 0, giving 192, 168, 0 and 1.
        std::wstring text = blank ? L"" : std::to_wstring((address >> (8 * (kFields - 1 - i))) & 0xFF);
        SetWindowTextW(Field(hwnd, i), text.c_str());
    }
}

LRESULT GetAddress(HWND hwnd, LPARAM out)
{
    DWORD address = 0;
    int filled = 0;
    for (int i = 0; i < kFields; ++i) {
        int value = FieldValue(Field(hwnd, i));
        if (value >= 0) ++filled;
        // A blank field still shifts in a zero byte, so the other fields keep their places.
        address = (address << 8) | static_cast<DWORD>(value < 0 ? 0 : value);
    }
    if (out) *reinterpret_cast<DWORD*>(out) = address;
    return filled;
}

void Draw(HWND hwnd, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    int width = (client.right - (kFields - 1) * kDot) / kFields;
    SetBkMode(dc, TRANSPARENT);
    for (int i = 1; i < kFields; ++i) {
        RECT dot{i * (width + kDot) - kDot, 0, i * (width + kDot), client.bottom};
        DrawTextW(dc, L".", 1, &dot, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

LRESULT IpProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: MakeFields(hwnd); return 0;
    case WM_COMMAND:
        // The fields' changes are the control's own, as its parent knows it.
        if (HIWORD(static_cast<DWORD>(wParam)) == EN_CHANGE) quillon::ui::detail::NotifyCommand(hwnd, EN_CHANGE);
        return 0;
    case IPM_CLEARADDRESS: SetAddress(hwnd, 0, true); return 0;
    case IPM_SETADDRESS: SetAddress(hwnd, static_cast<DWORD>(lParam), false); return TRUE;
    case IPM_GETADDRESS: return GetAddress(hwnd, lParam);
    case IPM_ISBLANK: return GetAddress(hwnd, 0) == 0;
    default:
        if (quillon::ui::detail::PaintControl(hwnd, message, wParam, Draw)) return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterIpAddressClass()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterControlClass(WC_IPADDRESSW, IpProc, COLOR_WINDOW); });
}

}  // namespace quillon::ui::detail
