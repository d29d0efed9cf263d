/*
 * Keeps a date picker's date, or the lack of one, and whether its calendar is open. PickerProc
 * answers the DTM_ messages and the widget's private ones from one PickerState per window. Changes
 * go through SetDate and SetDropped, which call SyncState; only SetDropped notifies the parent.
 */
#include "platform/ui/DatePicker.h"

#include <chrono>
#include <mutex>

#include "platform/ui/Backing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Gdi.h"

namespace {

struct PickerState {
    // Saturday, 1 January 2000: the day of the week (6) stands before the day of the month (1).
    SYSTEMTIME date{2000, 1, 6, 1, 0, 0, 0, 0};
    // False means no date is chosen; date then keeps its last value.
    bool valid = true;
    bool dropped = false;  // the calendar is open
};

LRESULT SetDropped(HWND hwnd, bool dropped)
{
    auto& state = quillon::ui::detail::ControlState<PickerState>(hwnd);
    // Stops a repeated state from notifying twice, as when DTM_CLOSEMONTHCAL finds the calendar
    // already closed. The new state is stored before the send, so a parent that asks during the
    // notification sees it.
    if (state.dropped == dropped) return 0;
    state.dropped = dropped;
    quillon::ui::detail::SyncState(hwnd);
    NMHDR header{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), dropped ? DTN_DROPDOWN : DTN_CLOSEUP};
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    return 0;
}

// Checks the calendar date only, not the time or the day of the week: 29 February passes for 2024
// and fails for 2023.
bool RealDate(const SYSTEMTIME& date)
{
    using namespace std::chrono;
    return date.wYear >= 1601 && year_month_day{year{date.wYear}, month{date.wMonth}, day{date.wDay}}.ok();
}

// GDT_NONE ignores lParam. A refused date leaves the state untouched.
LRESULT SetDate(HWND hwnd, WPARAM flag, LPARAM lParam)
{
    auto& state = quillon::ui::detail::ControlState<PickerState>(hwnd);
    const auto* date = reinterpret_cast<const SYSTEMTIME*>(lParam);
    if (flag == GDT_NONE) {
        state.valid = false;
    } else if (flag != GDT_VALID || !date || !RealDate(*date)) {
        return FALSE;
    } else {
        // A date set while the person has the calendar open leaves it open.
        state.date = *date;
        state.valid = true;
    }
    quillon::ui::detail::SyncState(hwnd);
    return TRUE;
}

LRESULT PickerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    quillon::ui::detail::KeepControlState<PickerState>(hwnd, message);
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;  // the arrows step the date
    case DTM_SETSYSTEMTIME: return SetDate(hwnd, wParam, lParam);
    case DTM_CLOSEMONTHCAL: return SetDropped(hwnd, false);
    case quillon::ui::detail::kPickerSetDropped: return SetDropped(hwnd, wParam != 0);
    case quillon::ui::detail::kPickerIsDropped: return quillon::ui::detail::ControlState<PickerState>(hwnd).dropped;
    case DTM_GETSYSTEMTIME: {
        if (!lParam) return GDT_ERROR;
        const auto& state = quillon::ui::detail::ControlState<PickerState>(hwnd);
        // Without a date the caller's SYSTEMTIME is left unwritten, so the answer must be checked
        // before reading it.
        if (!state.valid) return GDT_NONE;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = state.date;
        return GDT_VALID;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterDatePickerClass()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterControlClass(DATETIMEPICK_CLASSW, PickerProc, COLOR_WINDOW, 8); });
}

}  // namespace quillon::ui::detail
