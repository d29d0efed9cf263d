/*
 * Implements the progress bar's window procedure over four integers kept in the window's own extra
 * bytes. Changes of position, range and step arrive as messages, and the setters answer with the
 * previous value. Every write of the position goes through MoveTo, which holds it in the range and
 * then calls SyncState.
 */
#include "platform/ui/ProgressBar.h"

#include <algorithm>
#include <mutex>

#include "platform/ui/Backing.h"
#include "platform/ui/Gdi.h"

namespace {

using namespace quillon::ui::detail;

int Get(HWND hwnd, ProgressSlot slot) { return static_cast<int>(GetWindowLongPtrW(hwnd, slot)); }
void Put(HWND hwnd, ProgressSlot slot, int value) { SetWindowLongPtrW(hwnd, slot, value); }

// Sets the position, kept within the range; the previous position is the answer.
LRESULT MoveTo(HWND hwnd, int pos)
{
    int previous = Get(hwnd, kProgressPos);
    int low = Get(hwnd, kProgressLow);
    int high = Get(hwnd, kProgressHigh);
    // std::clamp needs an upper bound not below the lower one, so an inverted range pins the
    // position to its low end.
    Put(hwnd, kProgressPos, std::clamp(pos, low, std::max(low, high)));
    SyncState(hwnd);
    return previous;
}

// The previous range in 16 bits each, as the answer to both ways of setting it.
LRESULT SetRange(HWND hwnd, int low, int high)
{
    // Taken before the slots are overwritten. Only the low 16 bits survive: a low end of 70000 is
    // answered as 4464.
    LRESULT previous = MAKELONG(static_cast<WORD>(Get(hwnd, kProgressLow)), static_cast<WORD>(Get(hwnd, kProgressHigh)));
    Put(hwnd, kProgressLow, low);
    Put(hwnd, kProgressHigh, high);
    // Brings the old position into the new range: 80 becomes 50 when the range shrinks to 0..50.
    MoveTo(hwnd, Get(hwnd, kProgressPos));
    return previous;
}

// In 0..100 with step 10, 95 wraps to 5, while 90 reaches 100 and stays there until the next step.
LRESULT StepIt(HWND hwnd)
{
    int previous = Get(hwnd, kProgressPos);
    int next = previous + Get(hwnd, kProgressStep);
    // Stepping past the end starts the bar over from the beginning.
    if (next > Get(hwnd, kProgressHigh)) next = Get(hwnd, kProgressLow) + (next - Get(hwnd, kProgressHigh));
    MoveTo(hwnd, next);
    return previous;
}

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        Put(hwnd, kProgressHigh, 100);
        Put(hwnd, kProgressStep, 10);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case PBM_SETRANGE: return SetRange(hwnd, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
    case PBM_SETRANGE32: return SetRange(hwnd, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE: {
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) *range = {Get(hwnd, kProgressLow), Get(hwnd, kProgressHigh)};
        // A nonzero wParam asks for the low end; the structure is optional.
        return wParam ? Get(hwnd, kProgressLow) : Get(hwnd, kProgressHigh);
    }
    case PBM_SETPOS: return MoveTo(hwnd, static_cast<int>(wParam));
    case PBM_DELTAPOS: return MoveTo(hwnd, Get(hwnd, kProgressPos) + static_cast<int>(wParam));
    case PBM_GETPOS: return Get(hwnd, kProgressPos);
    case PBM_SETSTEP: {
        int previous = Get(hwnd, kProgressStep);
        Put(hwnd, kProgressStep, static_cast<int>(wParam));
        return previous;
    }
    case PBM_STEPIT: return StepIt(hwnd);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterProgressBarClass()
{
    static std::once_flag once;
    // The extra bytes must reach past the last slot: 24 + 8 = 32.
    std::call_once(once, [] { RegisterControlClass(PROGRESS_CLASSW, ProgressProc, COLOR_BTNFACE, kProgressStep + 8); });
}

}  // namespace quillon::ui::detail
