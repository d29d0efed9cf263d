/*
 * Keeps the scroll bar values of windows in one table behind a mutex, and the mouse capture per
 * thread. SetScrollInfo and ShowScrollBar change a bar through ChangeBar, which works out under
 * the lock which bars are shown and, after releasing it, lets Apply update the window style and
 * the toolkit. The position and range functions are built on SetScrollInfo and GetScrollInfo. An
 * entry appears with the first change and stays until ForgetScrollBars removes it.
 */
#include "platform/ui/Scrolling.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <utility>

#include "platform/base/ProcessLifetime.h"
#include "platform/ui/Backing.h"

namespace {

// Used for both the system metrics and ScrollBarRoom, so the width callers are told is the width
// taken off the client area.
constexpr int kBarWidth = 17;

struct Bar {
    SCROLLINFO info;
    bool set = false;        // by SetScrollInfo
    bool keepShown = false;  // SIF_DISABLENOSCROLL: shown even when nothing scrolls
    bool forced = false;     // ShowScrollBar(TRUE) shows it whatever the range
};

// The bars of the windows that have any, by window; a window's entry goes with the window.
struct Bars {
    // Guards the map and the bars in it. SB_HORZ (0) and SB_VERT (1) serve directly as the index
    // into each pair.
    std::mutex mutex;
    std::map<HWND, std::array<Bar, 2>> windows;
};

Bars& TheBars()
{
    static auto& bars = quillon::ProcessLifetime<Bars>("windows destroyed at exit may still drop their scroll bars");
    return bars;
}

// Lets only SB_HORZ and SB_VERT through: SB_BOTH is 3 and would index past the pair of bars.
bool Usable(HWND hwnd, int bar)
{
    if ((bar != SB_HORZ && bar != SB_VERT) || !IsWindow(hwnd) || !quillon::ui::detail::OnUserInterfaceThread()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// The position at which the last page ends on nMax: range 0..99 with page 10 gives 90. A page of 0
// counts as 1, and a page larger than the range gives nMin, so the result is never below nMin.
int LastPosition(const SCROLLINFO& info)
{
    return std::max(info.nMin, info.nMax - std::max(static_cast<int>(info.nPage), 1) + 1);
}

bool Shown(const Bar& bar)
{
    // An empty range (minimum and maximum equal) scrolls nothing, whatever the page.
    bool scrolls =
        bar.info.nMax > bar.info.nMin && bar.info.nMax - bar.info.nMin + 1 > static_cast<int>(bar.info.nPage);
    return bar.forced || (bar.set && (bar.keepShown || scrolls));
}

// The style follows whether the bars are shown, and the toolkit shows them.
void Apply(HWND hwnd, bool horizontalShown, bool verticalShown)
{
    auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    DWORD wanted =
        (style & ~(WS_HSCROLL | WS_VSCROLL)) | (horizontalShown ? WS_HSCROLL : 0) | (verticalShown ? WS_VSCROLL : 0);
    // The style is written only when it differs, but the toolkit is told each time, since the
    // values may have changed while the visibility did not.
    if (wanted != style) SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    quillon::ui::detail::SyncScrollBars(hwnd);
}

// Runs the change under the lock and passes on its result. The lock is released before Apply,
// because the mutex is not recursive and functions here that lock it could be called again from
// the style change or the toolkit. Both bars are examined, as the style carries the bits of both.
template <class Change>
auto ChangeBar(HWND hwnd, int which, Change change)
{
    bool shown[2];
    decltype(change(std::declval<Bar&>())) result;
    {
        std::lock_guard lock(TheBars().mutex);
        auto& bars = TheBars().windows[hwnd];
        result = change(bars[static_cast<size_t>(which)]);
        shown[0] = Shown(bars[0]);
        shown[1] = Shown(bars[1]);
    }
    Apply(hwnd, shown[0], shown[1]);
    return result;
}

}  // namespace

int SetScrollInfo(HWND hwnd, int which, const SCROLLINFO* info, BOOL)
{
    if (!info || !Usable(hwnd, which)) return 0;
    return ChangeBar(hwnd, which, [info](Bar& bar) {
        // Range, page and position are taken in this order because each is limited by the ones
        // before it. With range 0..99, a page of 200 becomes 100, and the position can then only
        // be 0.
        if (info->fMask & SIF_RANGE) {
            bar.info.nMin = info->nMin;
            bar.info.nMax = std::max(info->nMin, info->nMax);
        }
        if (info->fMask & SIF_PAGE)
            bar.info.nPage = std::min<UINT>(info->nPage, static_cast<UINT>(bar.info.nMax - bar.info.nMin + 1));
        if (info->fMask & SIF_POS) bar.info.nPos = info->nPos;
        // Runs even without SIF_POS, so a smaller range or larger page pulls the old position back
        // in.
        bar.info.nPos = std::clamp(bar.info.nPos, bar.info.nMin, LastPosition(bar.info));
        bar.info.nTrackPos = bar.info.nPos;
        bar.set = true;
        bar.keepShown = (info->fMask & SIF_DISABLENOSCROLL) != 0;
        return bar.info.nPos;
    });
}

BOOL GetScrollInfo(HWND hwnd, int which, LPSCROLLINFO info)
{
    if (!info || !Usable(hwnd, which)) return FALSE;
    std::lock_guard lock(TheBars().mutex);
    auto it = TheBars().windows.find(hwnd);
    // A window whose bars were never changed has no entry, and the call fails without touching the
    // caller's structure.
    if (it == TheBars().windows.end()) return FALSE;
    const SCROLLINFO& kept = it->second[static_cast<size_t>(which)].info;
    if (info->fMask & SIF_RANGE) {
        info->nMin = kept.nMin;
        info->nMax = kept.nMax;
    }
    if (info->fMask & SIF_PAGE) info->nPage = kept.nPage;
    if (info->fMask & SIF_POS) info->nPos = kept.nPos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = kept.nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int which, int position, BOOL redraw)
{
    // Read before the change. A failed read also gives 0, so 0 alone does not tell failure from
    // the start of the range.
    int previous = GetScrollPos(hwnd, which);
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(hwnd, which, &info, redraw);
    return previous;
}

int GetScrollPos(HWND hwnd, int which)
{
    SCROLLINFO info;
    info.fMask = SIF_POS;
    return GetScrollInfo(hwnd, which, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int which, int minimum, int maximum, BOOL redraw)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = minimum;
    info.nMax = maximum;
    // SetScrollInfo answers a position, and 0 is a valid one, so success is judged by Usable
    // instead.
    return Usable(hwnd, which) ? (SetScrollInfo(hwnd, which, &info, redraw), TRUE) : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int which, int* minimum, int* maximum)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    if (!minimum || !maximum || !GetScrollInfo(hwnd, which, &info)) return FALSE;
    *minimum = info.nMin;
    *maximum = info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int which, BOOL show)
{
    // If the horizontal bar fails, the vertical one is not tried.
    if (which == SB_BOTH) return ShowScrollBar(hwnd, SB_HORZ, show) && ShowScrollBar(hwnd, SB_VERT, show);
    if (!Usable(hwnd, which)) return FALSE;
    return ChangeBar(hwnd, which, [show](Bar& bar) {
        bar.forced = show != FALSE;
        if (!show) bar.keepShown = false;
        return TRUE;
    });
}

// No pixels are moved: the children are shifted if asked, and the whole client area is invalidated
// for the window to paint at its new offset. The scroll and clip rectangles and the region are
// ignored, and updateRect receives the full client area.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT*, const RECT*, HRGN, LPRECT updateRect, UINT flags)
{
    if (!IsWindow(hwnd)) return 0;
    if (flags & SW_SCROLLCHILDREN) {
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            POINT at{r.left, r.top};
            // GetWindowRect answers in screen coordinates, while SetWindowPos takes a child's
            // place in its parent's client area.
            ScreenToClient(hwnd, &at);
            SetWindowPos(child, nullptr, at.x + dx, at.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    RECT client;
    GetClientRect(hwnd, &client);
    if (updateRect) *updateRect = client;
    InvalidateRect(hwnd, nullptr, (flags & SW_ERASE) ? TRUE : FALSE);
    return SIMPLEREGION;
}

int GetSystemMetrics(int index) { return index == SM_CXVSCROLL || index == SM_CYHSCROLL ? kBarWidth : 0; }

namespace {

HWND& Captured()
{
    thread_local HWND captured = nullptr;
    return captured;
}

}  // namespace

HWND SetCapture(HWND hwnd)
{
    // The new holder is stored before the old one is told, so a handler that calls GetCapture
    // already sees the change. A handle that is no window simply ends the capture.
    HWND previous = std::exchange(Captured(), IsWindow(hwnd) ? hwnd : nullptr);
    if (previous && previous != Captured() && IsWindow(previous))
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Captured()));
    return previous;
}

BOOL ReleaseCapture()
{
    // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds
    // nothing to release and does not recurse.
    HWND previous = std::exchange(Captured(), nullptr);
    if (previous && IsWindow(previous)) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    // A window may be destroyed while it holds the capture; its stale handle is dropped at the
    // next question.
    if (Captured() && !IsWindow(Captured())) Captured() = nullptr;
    return Captured();
}

namespace quillon::ui::detail {

SIZE ScrollBarRoom(HWND hwnd)
{
    auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    std::lock_guard lock(TheBars().mutex);
    // Without an entry no room is taken, even if the style carries the scroll bits.
    if (!TheBars().windows.count(hwnd)) return SIZE{};
    return SIZE{(style & WS_VSCROLL) ? kBarWidth : 0, (style & WS_HSCROLL) ? kBarWidth : 0};
}

void ForgetScrollBars(HWND hwnd)
{
    std::lock_guard lock(TheBars().mutex);
    TheBars().windows.erase(hwnd);
}

// Sets shown in either case, but info only when the answer is true. The bar must be SB_HORZ or
// SB_VERT, as it is used as an index unchecked.
bool ScrollBarOf(HWND hwnd, int which, SCROLLINFO* info, bool* shown)
{
    *shown = (GetWindowLongPtrW(hwnd, GWL_STYLE) & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    std::lock_guard lock(TheBars().mutex);
    auto it = TheBars().windows.find(hwnd);
    if (it == TheBars().windows.end()) return false;
    *info = it->second[static_cast<size_t>(which)].info;
    return true;
}

}  // namespace quillon::ui::detail
