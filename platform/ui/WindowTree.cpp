/*
 * Answers the window calls from a tree of window records, each holding a rectangle, style bits, a
 * parent and its children in z-order. A call looks a handle up under the kernel lock, reads or
 * changes the record, and lets the lock go before it sends a message or calls the toolkit side, so
 * window procedures run without it. Changes to place, order, visibility or enabled state are
 * stored first and then carried over by the matching Sync function. Focus, activation and the
 * update lock live outside the records, behind references from detail. The rectangle helpers at
 * the end touch no window.
 */
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ui/Backing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Scrolling.h"
#include "platform/win32/Window.h"

using quillon::win32::FindWindowLocked;
using quillon::win32::KernelLock;
using quillon::win32::Window;
namespace detail = quillon::ui::detail;

namespace {

// Runs read(window) under the kernel lock; `otherwise` for a window that does not exist.
template <class Result, class Reader>
Result Read(HWND hwnd, Result otherwise, Reader read)
{
    // The lock is held while read runs, so a reader should touch only the record and the caller's
    // buffers, and never send a message.
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return otherwise;
    }
    return read(*window);
}

// Returns a copy, so the caller can walk the list without the lock while windows come and go.
std::vector<HWND> ChildrenOf(HWND hwnd)
{
    return Read(hwnd, std::vector<HWND>{}, [](Window& w) { return w.children; });
}

// The window's top-left corner in screen coordinates.
POINT Origin(HWND hwnd)
{
    // One lock covers the whole walk, so the positions added up belong to a single state of the
    // tree. The walk follows parents only; a pop-up's owner does not shift it.
    std::lock_guard lock(KernelLock());
    POINT origin;
    for (auto window = FindWindowLocked(hwnd); window; window = FindWindowLocked(window->parent)) {
        origin.x += window->rect.left;
        origin.y += window->rect.top;
    }
    return origin;
}

bool SameWindowRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Moves the window within its siblings' z-order.
void Reorder(HWND hwnd, HWND insertAfter)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    auto parent = window ? FindWindowLocked(window->parent) : nullptr;
    // A window without a parent is in no children list, so its order stays as it is.
    if (!parent) return;
    auto& siblings = parent->children;
    // Taken out before the search, because erasing afterwards would invalidate the iterator.
    // Moving A after B in [A, B, C] gives [B, C], then [B, A, C].
    std::erase(siblings, hwnd);
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
        siblings.insert(siblings.begin(), hwnd);
    } else if (insertAfter == HWND_BOTTOM || insertAfter == HWND_NOTOPMOST) {
        siblings.push_back(hwnd);
    } else {
        auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
        // An insertAfter that is not a sibling puts the window last.
        siblings.insert(it == siblings.end() ? siblings.end() : it + 1, hwnd);
    }
}

}  // namespace

HWND GetParent(HWND hwnd)
{
    return Read(hwnd, HWND{}, [](Window& w) { return w.parent ? w.parent : w.ownerWindow; });
}

// GA_PARENT gives the direct parent and, unlike GetParent, never the owner. Any other flag climbs
// to the window that has no parent, which may be hwnd itself.
HWND GetAncestor(HWND hwnd, UINT flags)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    if (!window) return nullptr;
    if (flags == GA_PARENT) return window->parent;
    while (auto parent = FindWindowLocked(window->parent)) window = parent;
    return window->handle;
}

HWND GetWindow(HWND hwnd, UINT command)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The front of the list is the top of the z-order, so the first child is the topmost one.
    if (command == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
    if (command == GW_OWNER) return window->ownerWindow;
    auto parent = FindWindowLocked(window->parent);
    if (!parent) return nullptr;  // the top-level windows' order is not kept
    const auto& siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    // With siblings [A, B, C], the next of B is C and the previous is A; the next of C and the
    // previous of A are null, with no error set.
    switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it > siblings.begin() ? *(it - 1) : nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

// True at any depth, but a window is not its own child. A null parent never matches, since the
// loop ends at a window that has none.
BOOL IsChild(HWND parent, HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    for (auto window = FindWindowLocked(hwnd); window && window->parent; window = FindWindowLocked(window->parent))
        if (window->parent == parent) return TRUE;
    return FALSE;
}

namespace {

// Walks copies of the child lists with no lock held, so the callback may create or destroy
// windows. False means that the callback stopped the walk, and it unwinds through every level.
bool EnumDescendants(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    for (HWND child : ChildrenOf(parent)) {
        // An earlier callback may have destroyed this window after the list was copied.
        if (!IsWindow(child)) continue;
        if (!proc(child, lParam)) return false;
        if (!EnumDescendants(child, proc, lParam)) return false;
    }
    return true;
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return FALSE;
    // The walk's outcome is dropped: the result is TRUE even when the callback ended it early.
    EnumDescendants(parent, proc, lParam);
    return TRUE;
}

int GetDlgCtrlID(HWND hwnd)
{
    return Read(hwnd, 0, [](Window& w) { return w.parent ? static_cast<int>(w.id) : 0; });
}

// Searches direct children only, in z-order; when several share an id, the topmost is returned.
HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(dialog);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (HWND child : window->children)
        if (auto control = FindWindowLocked(child); control && static_cast<int>(control->id) == id) return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetClassNameW(HWND hwnd, LPWSTR name, int size)
{
    if (!name || size <= 0) return 0;
    return Read(hwnd, 0, [&](Window& w) {
        // One place is kept for the terminator, which copy does not write. "Button" with size 5
        // becomes "Butt" and returns 4.
        size_t count = std::min<size_t>(w.className.size(), static_cast<size_t>(size - 1));
        w.className.copy(name, count);
        name[count] = L'\0';
        return static_cast<int>(count);
    });
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd)) return FALSE;
    // The text goes through the window procedure, so a control can handle it itself. Null is sent
    // as an empty string, so the procedure gets a readable pointer.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int size)
{
    if (!text || size <= 0) return 0;
    // Leaves a valid empty string behind if the window procedure writes nothing.
    text[0] = L'\0';
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowContextHelpId(HWND hwnd, DWORD id)
{
    return Read(hwnd, FALSE, [id](Window& w) {
        w.contextHelpId = id;
        return TRUE;
    });
}

DWORD GetWindowContextHelpId(HWND hwnd)
{
    return Read(hwnd, DWORD{0}, [](Window& w) { return w.contextHelpId; });
}

// The origin comes from the parent chain, the size from the window's own rectangle. A child at
// {10, 20, 110, 70} in a top-level window at (100, 100) gives {110, 120, 210, 170}.
BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!rect || !IsWindow(hwnd)) return FALSE;
    RECT own = Read(hwnd, RECT{}, [](Window& w) { return w.rect; });
    POINT origin = Origin(hwnd);
    *rect = RECT{origin.x, origin.y, origin.x + own.right - own.left, origin.y + own.bottom - own.top};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (!rect) return FALSE;
    SIZE bars = quillon::ui::detail::ScrollBarRoom(hwnd);  // the scroll bars stand inside the window
    // The client area starts at (0, 0) and loses the room of the bars: a window 200 wide with 16
    // taken by a bar has a right edge of 184. For a missing window *rect is left alone.
    return Read(hwnd, FALSE, [rect, bars](Window& w) {
        *rect = RECT{0, 0, w.rect.right - w.rect.left - bars.cx, w.rect.bottom - w.rect.top - bars.cy};
        return TRUE;
    });
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsWindow(hwnd)) return FALSE;
    RECT before = Read(hwnd, RECT{}, [](Window& w) { return w.rect; });
    // Negative sizes become 0 here, before the window is asked.
    WINDOWPOS pos{hwnd, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
    // The parameters under a NOMOVE or NOSIZE flag are ignored; the present values take their
    // place, so the record passed on is always complete.
    if (flags & SWP_NOMOVE) {
        pos.x = before.left;
        pos.y = before.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = before.right - before.left;
        pos.cy = before.bottom - before.top;
    }
    // The window may change pos in its handler, so the rectangle and the z-order below are taken
    // from pos and not from the parameters.
    SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    RECT after{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    Read(hwnd, 0, [&](Window& w) {
        w.rect = after;
        return 0;
    });
    if (!(flags & SWP_NOZORDER)) {
        Reorder(hwnd, pos.hwndInsertAfter);
        detail::SyncZOrder(hwnd);
    }
    // Place and size are compared apart. Moving {10, 10, 110, 60} to x = 20 gives {20, 10, 120,
    // 60}: moved but not sized, so WM_MOVE is sent and WM_SIZE is not.
    bool moved = before.left != after.left || before.top != after.top;
    bool sized = (before.right - before.left) != pos.cx || (before.bottom - before.top) != pos.cy;
    if (!SameWindowRect(before, after)) detail::SyncGeometry(hwnd);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // Sent after the rectangle, order and visibility are in place, so a handler that asks for them
    // sees the new state.
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (moved) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(pos.x), static_cast<WORD>(pos.y)));
    if (sized) SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(pos.cx), static_cast<WORD>(pos.cy)));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    if (!point || !IsWindow(hwnd)) return FALSE;
    POINT origin = Origin(hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    if (!point || !IsWindow(hwnd)) return FALSE;
    POINT origin = Origin(hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    // A null window stands for the screen, whose origin is (0, 0). From a window at (100, 50) to
    // one at (30, 20) the shift is (70, 30), so (5, 5) becomes (75, 35).
    POINT a = from ? Origin(from) : POINT{};
    POINT b = to ? Origin(to) : POINT{};
    LONG dx = a.x - b.x;
    LONG dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is returned even without points: dx in the low word, dy in the high word.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL ShowWindow(HWND hwnd, int command)
{
    bool show = command != SW_HIDE;
    bool wasVisible = Read(hwnd, false, [](Window& w) { return (w.style & WS_VISIBLE) != 0; });
    // Nothing is sent when the state would not change. A missing window reads as hidden and
    // returns FALSE.
    if (!IsWindow(hwnd) || wasVisible == show) return wasVisible ? TRUE : FALSE;
    // Only showing is tied to the user-interface thread; hiding passes on any thread.
    if (show && !detail::OnUserInterfaceThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Sent before the style bit changes, so a handler still finds the old visibility.
    SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    Read(hwnd, 0, [show](Window& w) {
        w.style = show ? (w.style | WS_VISIBLE) : (w.style & ~WS_VISIBLE);
        return 0;
    });
    detail::SyncVisibility(hwnd);
    // A hidden window must not keep the keyboard, whether it has the focus itself or one of its
    // descendants does.
    if (!show && (detail::FocusWindow() == hwnd || IsChild(hwnd, detail::FocusWindow()))) detail::FocusWindowLost(hwnd);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::lock_guard lock(KernelLock());
    auto window = FindWindowLocked(hwnd);
    if (!window) return FALSE;
    // One hidden window anywhere up the chain hides all below it, whatever their own style bits
    // say.
    for (; window; window = FindWindowLocked(window->parent))
        if (!(window->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    if (!IsWindow(hwnd)) return FALSE;
    bool wasDisabled = Read(hwnd, false, [](Window& w) { return (w.style & WS_DISABLED) != 0; });
    // wasDisabled equals !enable when the window is already in the state asked for; then no
    // message goes out.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    // The focus is given up while the window still counts as enabled, before the style bit is set.
    if (!enable && (detail::FocusWindow() == hwnd || IsChild(hwnd, detail::FocusWindow())))
        detail::FocusWindowLost(hwnd);
    Read(hwnd, 0, [enable](Window& w) {
        w.style = enable ? (w.style & ~WS_DISABLED) : (w.style | WS_DISABLED);
        return 0;
    });
    detail::SyncState(hwnd);
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    return Read(hwnd, FALSE, [](Window& w) { return (w.style & WS_DISABLED) ? FALSE : TRUE; });
}

HWND SetFocus(HWND hwnd)
{
    // A reference, not a copy: a handler that calls SetFocus during the messages below changes the
    // value tested here.
    HWND& focus = detail::FocusWindow();
    // A window of another thread cannot take this thread's focus. A null hwnd passes and leaves no
    // window with the focus.
    if (hwnd && GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return nullptr;
    HWND previous = focus;
    if (hwnd == previous) return previous;
    // Stored before any message, so GetFocus inside the WM_KILLFOCUS handler already gives the new
    // window.
    focus = hwnd;
    if (previous && IsWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this window is neither
    // activated nor told.
    if (hwnd && focus == hwnd) {
        detail::ActiveWindow() = GetAncestor(hwnd, GA_ROOT);
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        // A window that hands the focus on as it gets it (a control to its first pane) has had the
        // toolkit's keyboard moved on with it: only the window that keeps it takes the toolkit's.
        if (focus == hwnd) detail::SyncFocus(hwnd);
    }
    return previous;
}

HWND GetFocus()
{
    HWND focus = detail::FocusWindow();
    // The stored handle can outlive its window, so it is checked before it is handed out.
    return IsWindow(focus) ? focus : nullptr;
}

// Only records the window: no message is sent, and neither focus nor z-order changes.
HWND SetActiveWindow(HWND hwnd)
{
    HWND previous = detail::ActiveWindow();
    detail::ActiveWindow() = hwnd;
    return IsWindow(previous) ? previous : nullptr;
}

HWND GetActiveWindow()
{
    HWND active = detail::ActiveWindow();
    return IsWindow(active) ? active : nullptr;
}

// The zeros are placeholders, since both flags keep the present place and size.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    // The last argument asks for painting at once; here the request is left to be served later,
    // whereas UpdateWindow passes true.
    if (hwnd) detail::RequestPaint(hwnd, rect, erase != FALSE, false);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd)) return FALSE;
    detail::RequestPaint(hwnd, nullptr, false, true);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HANDLE, UINT flags)
{
    if (!IsWindow(hwnd)) return FALSE;
    detail::RequestPaint(hwnd, rect, (flags & RDW_ERASE) != 0, (flags & RDW_UPDATENOW) != 0);
    return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd)
{
    // One window at a time may be locked, as in the original.
    HWND& locked = detail::LockedWindow();
    // A locked window that has since been destroyed does not block a new lock.
    if (hwnd && locked && IsWindow(locked)) return FALSE;
    if (!hwnd && locked) {
        // Cleared before the messages, so the handler and the repaint no longer find the window
        // locked.
        HWND previous = std::exchange(locked, nullptr);
        if (IsWindow(previous)) SendMessageW(previous, WM_SETREDRAW, TRUE, 0);
        if (IsWindow(previous)) RedrawWindow(previous, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        return TRUE;
    }
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    locked = hwnd;
    if (hwnd) DefWindowProcW(hwnd, WM_SETREDRAW, FALSE, 0);
    return TRUE;
}

BOOL ReflectNotifications(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Each case finds the child concerned, by handle or by control id. If none is found, the
    // function returns FALSE and *result stays untouched.
    HWND child = nullptr;
    switch (message) {
    // A command from a menu or an accelerator has no control handle in lParam, so it is not
    // reflected.
    case WM_COMMAND: child = reinterpret_cast<HWND>(lParam); break;
    case WM_NOTIFY: child = lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr; break;
    case WM_PARENTNOTIFY:
        // A created or destroyed window is named; for a click the id of the child is given.
        if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
            child = reinterpret_cast<HWND>(lParam);
        else
            child = GetDlgItem(hwnd, HIWORD(wParam));
        break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
        // wParam is the control's id; 0 is a menu's item, which no child owns.
        if (wParam != 0) child = GetDlgItem(hwnd, static_cast<int>(wParam));
        break;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: child = reinterpret_cast<HWND>(lParam); break;
    default: return FALSE;
    }
    if (!child || !IsWindow(child)) return FALSE;
    // The parameters pass unchanged; only the number is shifted, so WM_COMMAND 0x0111 arrives as
    // 0x2111 and cannot be taken for a command from the child's own children.
    LRESULT answer = SendMessageW(child, OCM__BASE + message, wParam, lParam);
    if (result) *result = answer;
    return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT to, const RECT* from)
{
    if (!to || !from) return FALSE;
    *to = *from;
    return TRUE;
}

// A null rectangle counts as empty, as does one whose edges meet or cross.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && SameWindowRect(*a, *b); }

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect) return FALSE;
    *rect = RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}

// Each side moves, so the width grows by twice dx: {10, 10, 20, 20} by (2, 3) becomes {8, 7, 22,
// 23}. Negative values shrink it.
BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect) return FALSE;
    *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b) return FALSE;
    // Worked out in a local, so out may be the same rectangle as a or b. {0, 0, 10, 10} and {5, 5,
    // 20, 20} give {5, 5, 10, 10}.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that only touch share no area: out is zeroed and the result is FALSE.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    // The left and top edges belong to the rectangle, the right and bottom do not, so a point on
    // the border of two neighbours falls in just one.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
