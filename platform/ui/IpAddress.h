// The IP-address control: four edit fields of one byte each, side by side with dots between
// them. Its fields are Edit windows of their own that callers may subclass; a change in any of
// them reaches the control's parent as EN_CHANGE from the control.
#pragma once

#include "platform/ui/WinUser.h"

constexpr wchar_t WC_IPADDRESSW[] = L"SysIPAddress32";

constexpr UINT IPM_CLEARADDRESS = WM_USER + 100;
constexpr UINT IPM_SETADDRESS = WM_USER + 101;  // lParam the address, first field in the high byte
constexpr UINT IPM_GETADDRESS = WM_USER + 102;  // lParam DWORD*; answers the number of non-blank fields
constexpr UINT IPM_ISBLANK = WM_USER + 105;

constexpr LPARAM MAKEIPADDRESS(BYTE b1, BYTE b2, BYTE b3, BYTE b4)
{
    return static_cast<LPARAM>((static_cast<DWORD>(b1) << 24) | (static_cast<DWORD>(b2) << 16) |
                               (static_cast<DWORD>(b3) << 8) | b4);
}

namespace quillon::ui::detail {

void RegisterIpAddressClass();

}  // namespace quillon::ui::detail
