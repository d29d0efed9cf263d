// The date picker: one date, or none, that the person picks from a field with a calendar. The
// window keeps the date; the person's change reaches the parent as DTN_DATETIMECHANGE with the
// new date, and the calendar's opening and closing as DTN_DROPDOWN and DTN_CLOSEUP.
#pragma once

#include "platform/base/SystemTime.h"
#include "platform/ui/WinUser.h"

constexpr wchar_t DATETIMEPICK_CLASSW[] = L"SysDateTimePick32";

constexpr UINT DTM_GETSYSTEMTIME = 0x1001;  // lParam SYSTEMTIME*; answers GDT_VALID or GDT_NONE
constexpr UINT DTM_SETSYSTEMTIME = 0x1002;  // wParam GDT_VALID or GDT_NONE; lParam SYSTEMTIME*
constexpr UINT DTM_CLOSEMONTHCAL = 0x100D;  // closes the calendar the person opened
constexpr LRESULT GDT_ERROR = -1;
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

constexpr UINT DTN_FIRST = static_cast<UINT>(-740);
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST + 9;
constexpr UINT DTN_FIRST2 = static_cast<UINT>(-753);
constexpr UINT DTN_DROPDOWN = DTN_FIRST2 - 1;
constexpr UINT DTN_CLOSEUP = DTN_FIRST2;

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags = GDT_VALID;
    SYSTEMTIME st{};
};

namespace quillon::ui::detail {

void RegisterDatePickerClass();
// Between the window and its widget: wParam TRUE when the calendar is open, FALSE when it closed;
// the window tells its parent of a change. kPickerIsDropped answers the window's state.
constexpr UINT kPickerSetDropped = WM_USER + 0x7E0;
constexpr UINT kPickerIsDropped = WM_USER + 0x7E1;

}  // namespace quillon::ui::detail
