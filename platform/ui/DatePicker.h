// The date picker: one date, or none, that the person picks from a field with a calendar. The
// window keeps the date; the person's change reaches the parent as DTN_DATETIMECHANGE with the
// new date.
#pragma once

#include "platform/base/SystemTime.h"
#include "platform/ui/WinUser.h"

constexpr wchar_t DATETIMEPICK_CLASSW[] = L"SysDateTimePick32";

constexpr UINT DTM_GETSYSTEMTIME = 0x1001;  // lParam SYSTEMTIME*; answers GDT_VALID or GDT_NONE
constexpr UINT DTM_SETSYSTEMTIME = 0x1002;  // wParam GDT_VALID or GDT_NONE; lParam SYSTEMTIME*
constexpr LRESULT GDT_ERROR = -1;
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

constexpr UINT DTN_FIRST = static_cast<UINT>(-740);
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST + 9;

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags = GDT_VALID;
    SYSTEMTIME st{};
};

namespace quillon::ui::detail {

void RegisterDatePickerClass();

}  // namespace quillon::ui::detail
