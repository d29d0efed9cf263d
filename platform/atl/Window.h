// The window wrapper of the template-library layer: a window handle with the window calls as
// members. It owns nothing: copying it copies the handle, and destroying the wrapper leaves the
// window alone.
#pragma once

#include <string>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Scrolling.h"

// A rectangle argument that may be given as a RECT pointer, a RECT reference or nothing.
class _U_RECT {
public:
    // Converts implicitly, so a caller can pass a pointer or nullptr directly. The pointer itself
    // is kept, so the rectangle must outlive this object.
    _U_RECT(LPRECT rect = nullptr) : m_lpRect(rect) {}
    _U_RECT(RECT& rect) : m_lpRect(&rect) {}
    LPRECT m_lpRect;
};

// A child window's id or a window's menu, as CreateWindowEx takes them in one argument.
class _U_MENUorID {
public:
    _U_MENUorID(HMENU menu) : m_hMenu(menu) {}
    // The id is widened to pointer size before the cast, since the system reads the menu argument
    // as an id for child windows. A plain literal 0 would fit both constructors equally well; 0U
    // picks this one.
    _U_MENUorID(UINT id) : m_hMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))) {}
    HMENU m_hMenu;
};

// Most methods hand m_hWnd to the Win32 call of the same name and return its result unchanged, so
// failures are reported as that call reports them. A const method leaves the stored handle alone,
// but may still change the window, as SetDlgItemText does.
class CWindow {
public:
    HWND m_hWnd = nullptr;

    CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}
    // Replaces the handle without destroying the window it named before.
    CWindow& operator=(HWND hwnd)
    {
        m_hWnd = hwnd;
        return *this;
    }
    // Lets a wrapper stand wherever a Win32 call expects an HWND.
    operator HWND() const { return m_hWnd; }

    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    // Empties the wrapper and passes the handle on; the window lives on.
    HWND Detach()
    {
        HWND hwnd = m_hWnd;
        m_hWnd = nullptr;
        return hwnd;
    }

    HWND Create(LPCWSTR className, HWND parent, _U_RECT rect = nullptr, LPCWSTR windowName = nullptr, DWORD style = 0,
                DWORD exStyle = 0, _U_MENUorID menuOrId = 0U, LPVOID createParam = nullptr)
    {
        // Without a rectangle the window is asked for at 0, 0 with no size. The rectangle holds
        // edges while the system wants a size: {10, 20, 110, 70} becomes position 10, 20 and 100
        // by 50.
        RECT r = rect.m_lpRect ? *rect.m_lpRect : RECT{};
        // The style is passed as given, so a child window needs WS_CHILD from the caller. A
        // failure leaves m_hWnd null, whatever it held before.
        m_hWnd = ::CreateWindowExW(exStyle, className, windowName, style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, parent, menuOrId.m_hMenu, nullptr, createParam);
        return m_hWnd;
    }
    BOOL DestroyWindow()
    {
        // The handle is cleared only after success, so a failed call leaves the wrapper attached.
        // Other copies of the wrapper keep the dead handle.
        if (!::DestroyWindow(m_hWnd)) return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    // Returns once the message is queued, so anything the parameters point to must still exist
    // when it is handled.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    // To every descendant (deep) or every child (not deep).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE) const
    {
        // The next sibling is looked up after the child has handled the message, so the walk
        // relies on that child still existing. This window itself gets no message.
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            ::SendMessageW(child, message, wParam, lParam);
            if (deep) CWindow(child).SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }

    // The window tree.
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    // For a top-level window this may be its owner, not a parent; GetTopLevelParent follows the
    // parent chain and ignores owners.
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND GetWindow(UINT command) const { return ::GetWindow(m_hWnd, command); }
    HWND GetTopWindow() const { return ::GetTopWindow(m_hWnd); }
    HWND GetTopLevelParent() const { return ::GetAncestor(m_hWnd, GA_ROOT); }
    BOOL IsChild(HWND hwnd) const { return ::IsChild(m_hWnd, hwnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Returns the previous id; 0 can also mean failure.
    int SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }
    HWND GetNextDlgTabItem(HWND control, BOOL previous = FALSE) const
    {
        return ::GetNextDlgTabItem(m_hWnd, control, previous);
    }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
    }
    BOOL SetDlgItemText(int id, LPCWSTR text) const { return ::SetDlgItemTextW(m_hWnd, id, text); }
    BOOL IsDialogMessage(LPMSG msg) { return ::IsDialogMessageW(m_hWnd, msg); }
    int GetClassName(LPWSTR name, int size) const { return ::GetClassNameW(m_hWnd, name, size); }

    // Text.
    BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    // The size counts the terminating null, so longer text is cut to size - 1 characters.
    int GetWindowText(LPWSTR text, int size) const { return ::GetWindowTextW(m_hWnd, text, size); }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    // The whole text; empty for no window.
    std::wstring GetWindowText() const
    {
        // GetWindowTextW counts the terminating null in the buffer size, hence the extra
        // character. For "abc" the buffer has 4, the call reports 3 copied, and the string is cut
        // to 3. With no window the length is 0 and the result ends up empty.
        std::wstring text(static_cast<std::size_t>(GetWindowTextLength()) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    // The window doesn't take ownership of the font, so the caller keeps it alive while it is in
    // use and deletes it afterwards.
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    // Null means the control draws with the system font.
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

    // Window longs and styles.
    LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(m_hWnd, index); }
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) { return ::SetWindowLongPtrW(m_hWnd, index, value); }
    // Carries 32 bits only; pointers and handles need GetWindowLongPtr.
    LONG GetWindowLong(int index) const { return ::GetWindowLongW(m_hWnd, index); }
    LONG SetWindowLong(int index, LONG value) { return ::SetWindowLongW(m_hWnd, index, value); }
    DWORD GetStyle() const { return static_cast<DWORD>(GetWindowLongPtr(GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtr(GWL_EXSTYLE)); }
    // Removes, then adds; with flags the frame change is applied through SetWindowPos. FALSE
    // when nothing changed.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) { return Modify(GWL_STYLE, remove, add, flags); }
    // Same steps and result as ModifyStyle, applied to the extended style bits.
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0) { return Modify(GWL_EXSTYLE, remove, add, flags); }
    DWORD GetWindowContextHelpId() const { return ::GetWindowContextHelpId(m_hWnd); }
    BOOL SetWindowContextHelpId(DWORD id) { return ::SetWindowContextHelpId(m_hWnd, id); }

    // Geometry.
    BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
    // Left and top are 0 on success, so right and bottom are the width and height.
    BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    // Takes edges and passes on a size. For a child window the coordinates are relative to the
    // parent's client area.
    BOOL MoveWindow(const RECT* rect, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
    }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    BOOL SetWindowPos(HWND insertAfter, const RECT* rect, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, insertAfter, rect->left, rect->top, rect->right - rect->left,
                              rect->bottom - rect->top, flags);
    }
    BOOL ClientToScreen(LPPOINT point) const { return ::ClientToScreen(m_hWnd, point); }
    BOOL ClientToScreen(LPRECT rect) const
    {
        // A RECT lays out left, top and then right, bottom like two POINTs, so the corners are
        // converted in place as points. The second is tried only if the first succeeded.
        return ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left)) &&
               ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
    }
    BOOL ScreenToClient(LPPOINT point) const { return ::ScreenToClient(m_hWnd, point); }
    BOOL ScreenToClient(LPRECT rect) const
    {
        return ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left)) &&
               ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
    }
    int MapWindowPoints(HWND to, LPPOINT points, UINT count) const
    {
        return ::MapWindowPoints(m_hWnd, to, points, count);
    }
    int MapWindowPoints(HWND to, LPRECT rect) const
    {
        // The rectangle goes in as exactly two points, which lets the system keep left and right
        // in order when one of the windows is mirrored.
        return ::MapWindowPoints(m_hWnd, to, reinterpret_cast<LPPOINT>(rect), 2);
    }

    // State.
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    // Also false when a parent is hidden, even if this window has WS_VISIBLE set.
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    // Returns whether the window was disabled before, not whether the call worked.
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    static HWND GetFocus() { return ::GetFocus(); }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

    // Painting.
    BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(const RECT* rect, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, rect, erase); }
    // Paints at once if something is invalid, instead of waiting for the message queue. The
    // splitter relies on this in a full drag so that the bar keeps up with the mouse.
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* rect = nullptr, HANDLE region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, rect, region, flags);
    }
    // After turning drawing back on, invalidate the window to show what changed meanwhile.
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
    // One window at a time can be locked on the whole desktop, and unlocking passes null, so it
    // doesn't depend on m_hWnd.
    BOOL LockWindowUpdate(BOOL lock = TRUE) { return ::LockWindowUpdate(lock ? m_hWnd : nullptr); }
    // Pair with ReleaseDC on the same window.
    HDC GetDC() { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC hdc) { return ::ReleaseDC(m_hWnd, hdc); }
    // Meant for handling WM_PAINT; it validates the update region, and EndPaint must follow with
    // the same structure.
    HDC BeginPaint(LPPAINTSTRUCT paint) { return ::BeginPaint(m_hWnd, paint); }
    void EndPaint(LPPAINTSTRUCT paint) { ::EndPaint(m_hWnd, paint); }

    // Timers.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr)
    {
        // An id already in use on this window replaces that timer. Without a callback the window
        // receives WM_TIMER.
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

    // Scroll bars and capture.
    HWND SetCapture() { return ::SetCapture(m_hWnd); }

private:
    BOOL Modify(int index, DWORD remove, DWORD add, UINT flags)
    {
        const DWORD before = static_cast<DWORD>(GetWindowLongPtr(index));
        // A bit in both masks ends up set, because adding comes last: 5 with remove 4 and add 2
        // gives 1, then 3.
        const DWORD after = (before & ~remove) | add;
        if (after == before) return FALSE;
        SetWindowLongPtr(index, static_cast<LONG_PTR>(after));
        // The system caches frame data, so a style change that affects the frame needs
        // SWP_FRAMECHANGED in flags. The zeros for position and size are ignored because of
        // SWP_NOMOVE and SWP_NOSIZE.
        if (flags) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
        return TRUE;
    }
};
