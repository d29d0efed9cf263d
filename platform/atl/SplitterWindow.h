// The splitter window: two panes (child windows of the splitter) side by side with a bar of 4
// pixels between them (vertical), or one above the other (horizontal). The bar can be dragged
// with the mouse; with full drag off a hatched bar follows the mouse and the panes move when the
// button is released. Position -1 puts the bar in the middle. With SPLIT_PROPORTIONAL (the
// default) the bar keeps its proportion when the splitter is resized. In single-pane mode one
// pane fills the splitter and the other is hidden.
//
// A derived class's map is tried before the splitter's own (CHAIN_MSG_MAP at its end), so it
// may take over a message, as a double click on the bar (which centres the bar here). The
// panes' notifications are forwarded to the splitter's parent.
#pragma once

#include <algorithm>
#include <utility>

#include "platform/atl/WindowImpl.h"

constexpr int SPLIT_PANE_LEFT = 0;
constexpr int SPLIT_PANE_RIGHT = 1;
constexpr int SPLIT_PANE_TOP = SPLIT_PANE_LEFT;
constexpr int SPLIT_PANE_BOTTOM = SPLIT_PANE_RIGHT;
constexpr int SPLIT_PANE_NONE = -1;

constexpr DWORD SPLIT_PROPORTIONAL = 0x00000001;
constexpr DWORD SPLIT_NONINTERACTIVE = 0x00000002;
constexpr DWORD SPLIT_RIGHTALIGNED = 0x00000004;

namespace quillon::atl::detail {
// Inverts a hatched (halftone) pattern over the rectangle of the window's surface; drawing it
// twice restores what was there.
void InvertHatchedRect(HWND hwnd, const RECT& rect);
}  // namespace quillon::atl::detail

template <class T, bool t_bVertical = true>
class CSplitterWindowImpl : public CWindowImpl<T, CWindow, CControlWinTraits> {
public:
    DECLARE_WND_CLASS_EX(nullptr, CS_DBLCLKS, COLOR_WINDOW)

    enum { m_nPanesCount = 2, m_nPropMax = 10000 };

    HWND m_hWndPane[m_nPanesCount] = {nullptr, nullptr};
    RECT m_rcSplitter{};
    int m_xySplitterPos = -1;  // -1: the middle, as soon as the splitter has a size
    int m_nDefActivePane = SPLIT_PANE_NONE;
    int m_cxySplitBar = 4;
    int m_cxyMin = 0;  // the least size of a pane while the bar is placed
    bool m_bFullDrag = true;
    int m_cxyDragOffset = 0;
    int m_nProportionalPos = 0;
    DWORD m_dwExtendedStyle = SPLIT_PROPORTIONAL;
    int m_nSinglePane = SPLIT_PANE_NONE;
    HCURSOR m_hCursor = ::LoadCursorW(nullptr, t_bVertical ? IDC_SIZEWE : IDC_SIZENS);

    // Placement.
    void SetSplitterRect(LPRECT rect = nullptr, bool update = true)
    {
        if (rect)
            m_rcSplitter = *rect;
        else
            this->GetClientRect(&m_rcSplitter);
        if (m_xySplitterPos == -1) {
            SetSplitterPos(-1, false);
        } else if (m_dwExtendedStyle & SPLIT_PROPORTIONAL) {
            SetPosition(Scale(m_nProportionalPos, Span(), m_nPropMax), false);
        } else if (m_dwExtendedStyle & SPLIT_RIGHTALIGNED) {
            SetPosition(Span() - rightDistance_, false);
        }
        if (update) UpdateSplitterLayout();
    }
    void GetSplitterRect(LPRECT rect) const { *rect = m_rcSplitter; }

    // The bar's position from the splitter's left (top) edge; -1 puts it in the middle (or
    // keeps it there until the splitter has a size). True when it moved.
    bool SetSplitterPos(int xyPos = -1, bool update = true)
    {
        if (xyPos == -1) {
            if (Span() <= 0) {
                m_xySplitterPos = -1;
                return false;
            }
            xyPos = Span() / 2;
        }
        const bool moved = SetPosition(xyPos, true);
        if (update && moved) UpdateSplitterLayout();
        return moved;
    }
    int GetSplitterPos() const { return m_xySplitterPos; }

    // One pane fills the splitter (SPLIT_PANE_NONE: both again).
    bool SetSinglePaneMode(int pane = SPLIT_PANE_NONE)
    {
        if (pane != SPLIT_PANE_NONE && pane != SPLIT_PANE_LEFT && pane != SPLIT_PANE_RIGHT) return false;
        if (pane != SPLIT_PANE_NONE) {
            if (HWND other = m_hWndPane[1 - pane]; other && ::IsWindowVisible(other)) ::ShowWindow(other, SW_HIDE);
            if (HWND shown = m_hWndPane[pane]; shown && !::IsWindowVisible(shown)) ::ShowWindow(shown, SW_SHOW);
        } else if (m_nSinglePane != SPLIT_PANE_NONE) {
            if (HWND other = m_hWndPane[1 - m_nSinglePane]) ::ShowWindow(other, SW_SHOW);
        }
        m_nSinglePane = pane;
        UpdateSplitterLayout();
        return true;
    }
    int GetSinglePaneMode() const { return m_nSinglePane; }

    DWORD GetSplitterExtendedStyle() const { return m_dwExtendedStyle; }
    DWORD SetSplitterExtendedStyle(DWORD style, DWORD mask = 0)
    {
        const DWORD previous = m_dwExtendedStyle;
        m_dwExtendedStyle = mask == 0 ? style : (m_dwExtendedStyle & ~mask) | (style & mask);
        return previous;
    }

    // Panes.
    void SetSplitterPanes(HWND left, HWND right, bool update = true)
    {
        m_hWndPane[SPLIT_PANE_LEFT] = left;
        m_hWndPane[SPLIT_PANE_RIGHT] = right;
        if (update) UpdateSplitterLayout();
    }
    bool SetSplitterPane(int pane, HWND hwnd, bool update = true)
    {
        if (pane != SPLIT_PANE_LEFT && pane != SPLIT_PANE_RIGHT) return false;
        m_hWndPane[pane] = hwnd;
        if (update) UpdateSplitterLayout();
        return true;
    }
    HWND GetSplitterPane(int pane) const
    {
        return pane == SPLIT_PANE_LEFT || pane == SPLIT_PANE_RIGHT ? m_hWndPane[pane] : nullptr;
    }

    // The pane that has the focus (or holds it), SPLIT_PANE_NONE when neither.
    int GetActivePane() const
    {
        HWND focus = ::GetFocus();
        for (int pane = 0; pane < m_nPanesCount; ++pane)
            if (m_hWndPane[pane] && (m_hWndPane[pane] == focus || ::IsChild(m_hWndPane[pane], focus))) return pane;
        return SPLIT_PANE_NONE;
    }
    bool SetActivePane(int pane)
    {
        if (pane != SPLIT_PANE_LEFT && pane != SPLIT_PANE_RIGHT) return false;
        if (m_nSinglePane != SPLIT_PANE_NONE && pane != m_nSinglePane) return false;
        if (!m_hWndPane[pane]) return false;
        ::SetFocus(m_hWndPane[pane]);
        m_nDefActivePane = pane;
        return true;
    }
    bool SetDefaultActivePane(int pane)
    {
        if (pane != SPLIT_PANE_LEFT && pane != SPLIT_PANE_RIGHT) return false;
        m_nDefActivePane = pane;
        return true;
    }
    bool SetDefaultActivePane(HWND hwnd)
    {
        for (int pane = 0; pane < m_nPanesCount; ++pane)
            if (hwnd && m_hWndPane[pane] == hwnd) return SetDefaultActivePane(pane);
        return false;
    }
    int GetDefaultActivePane() const { return m_nDefActivePane; }

    // Moves the panes to where the bar says, and repaints the bar.
    void UpdateSplitterLayout()
    {
        if (m_nSinglePane != SPLIT_PANE_NONE) {
            if (HWND pane = m_hWndPane[m_nSinglePane]) Place(pane, m_rcSplitter);
        } else if (m_xySplitterPos != -1) {
            RECT first = m_rcSplitter;
            RECT second = m_rcSplitter;
            if (t_bVertical) {
                first.right = m_rcSplitter.left + m_xySplitterPos;
                second.left = first.right + m_cxySplitBar;
            } else {
                first.bottom = m_rcSplitter.top + m_xySplitterPos;
                second.top = first.bottom + m_cxySplitBar;
            }
            if (m_hWndPane[SPLIT_PANE_LEFT]) Place(m_hWndPane[SPLIT_PANE_LEFT], first);
            if (m_hWndPane[SPLIT_PANE_RIGHT]) Place(m_hWndPane[SPLIT_PANE_RIGHT], second);
        }
        if (this->m_hWnd) this->InvalidateRect(nullptr, FALSE);
    }

    // The bar's rectangle in client coordinates; false in single-pane mode or before the bar
    // has a place.
    bool GetSplitterBarRect(LPRECT rect) const
    {
        if (m_nSinglePane != SPLIT_PANE_NONE || m_xySplitterPos == -1) return false;
        *rect = m_rcSplitter;
        if (t_bVertical) {
            rect->left = m_rcSplitter.left + m_xySplitterPos;
            rect->right = rect->left + m_cxySplitBar;
        } else {
            rect->top = m_rcSplitter.top + m_xySplitterPos;
            rect->bottom = rect->top + m_cxySplitBar;
        }
        return true;
    }
    bool IsOverSplitterBar(int x, int y) const
    {
        RECT bar;
        return !(m_dwExtendedStyle & SPLIT_NONINTERACTIVE) && GetSplitterBarRect(&bar) && ::PtInRect(&bar, POINT{x, y});
    }

    // Drawing: the bar in the face colour, and panes without a window in the work-space colour.
    void DrawSplitter(HDC dc)
    {
        T* self = static_cast<T*>(this);
        RECT bar;
        if (GetSplitterBarRect(&bar)) self->DrawSplitterBar(dc);
        for (int pane = 0; pane < m_nPanesCount; ++pane)
            if (!m_hWndPane[pane] && (m_nSinglePane == SPLIT_PANE_NONE || m_nSinglePane == pane))
                self->DrawSplitterPane(dc, pane);
    }
    void DrawSplitterBar(HDC dc)
    {
        RECT bar;
        if (GetSplitterBarRect(&bar)) ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_3DFACE));
    }
    void DrawSplitterPane(HDC dc, int pane)
    {
        RECT area;
        if (GetPaneRect(pane, &area)) ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_3DSHADOW));
    }

    // True while the bar is being dragged with the mouse.
    bool IsDragging() const { return dragging_; }

    BEGIN_MSG_MAP(CSplitterWindowImpl)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDoubleClick)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    FORWARD_NOTIFICATIONS()
    END_MSG_MAP()

    LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
    {
        if (wParam != SIZE_MINIMIZED) SetSplitterRect();
        bHandled = FALSE;
        return 1;
    }
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }  // the panes and the bar cover it all
    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&)
    {
        if (message == WM_PRINTCLIENT) {
            DrawSplitter(reinterpret_cast<HDC>(wParam));
            return 0;
        }
        PAINTSTRUCT paint;
        HDC dc = this->BeginPaint(&paint);
        if (dc) DrawSplitter(dc);
        this->EndPaint(&paint);
        return 0;
    }
    LRESULT OnSetCursor(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        POINT point;
        if (reinterpret_cast<HWND>(wParam) == this->m_hWnd && LOWORD(lParam) == HTCLIENT && ::GetCursorPos(&point) &&
            this->ScreenToClient(&point) && IsOverSplitterBar(point.x, point.y)) {
            ::SetCursor(m_hCursor);
            return 1;
        }
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        if (dragging_ && (wParam & MK_LBUTTON) && ::GetCapture() == this->m_hWnd) {
            const int position = (t_bVertical ? x - m_rcSplitter.left : y - m_rcSplitter.top) - m_cxyDragOffset;
            if (m_bFullDrag) {
                if (SetSplitterPos(position, true)) this->UpdateWindow();
            } else {
                DrawGhostBar();
                SetPosition(position, true);
                DrawGhostBar();
            }
        } else {
            if (IsOverSplitterBar(x, y)) ::SetCursor(m_hCursor);
            bHandled = FALSE;
        }
        return 0;
    }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
    {
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        if (!IsOverSplitterBar(x, y)) {
            bHandled = FALSE;
            return 1;
        }
        dragging_ = true;
        dragStart_ = m_xySplitterPos;
        m_cxyDragOffset = (t_bVertical ? x - m_rcSplitter.left : y - m_rcSplitter.top) - m_xySplitterPos;
        this->SetCapture();
        ::SetCursor(m_hCursor);
        if (!m_bFullDrag) DrawGhostBar();
        return 1;
    }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        if (dragging_) {
            EndDrag(true);
            if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
        }
        bHandled = FALSE;
        return 1;
    }
    // The default answer to a double click on the bar: back to the middle.
    LRESULT OnLButtonDoubleClick(UINT, WPARAM, LPARAM, BOOL&)
    {
        SetSplitterPos();
        return 0;
    }
    // The capture went elsewhere during a drag: the bar goes back to where the drag began.
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
    {
        if (dragging_ && reinterpret_cast<HWND>(lParam) != this->m_hWnd) EndDrag(false);
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        const int pane = m_nSinglePane != SPLIT_PANE_NONE ? m_nSinglePane : m_nDefActivePane;
        if ((pane == SPLIT_PANE_LEFT || pane == SPLIT_PANE_RIGHT) && m_hWndPane[pane])
            ::SetFocus(m_hWndPane[pane]);
        else
            bHandled = FALSE;
        return 0;
    }

private:
    // The room the bar moves in: the splitter's width (height) less the bar.
    int Span() const
    {
        const int size = t_bVertical ? m_rcSplitter.right - m_rcSplitter.left : m_rcSplitter.bottom - m_rcSplitter.top;
        return size - m_cxySplitBar;
    }
    static int Scale(int value, int numerator, int denominator)
    {
        return denominator <= 0 ? 0 : static_cast<int>(static_cast<long long>(value) * numerator / denominator);
    }
    // Stores a position held within the splitter; `remember` keeps its proportion (and distance
    // from the far edge) for later resizing. True when it changed.
    bool SetPosition(int position, bool remember)
    {
        const int upper = std::max(Span() - m_cxyMin, 0);
        position = std::clamp(position, std::min(m_cxyMin, upper), upper);
        const bool moved = position != m_xySplitterPos;
        m_xySplitterPos = position;
        if (remember) {
            m_nProportionalPos = Scale(position, m_nPropMax, Span());
            rightDistance_ = Span() - position;
        }
        return moved;
    }
    bool GetPaneRect(int pane, LPRECT rect) const
    {
        *rect = m_rcSplitter;
        if (m_nSinglePane != SPLIT_PANE_NONE) return pane == m_nSinglePane;
        RECT bar;
        if (!GetSplitterBarRect(&bar)) return false;
        if (t_bVertical)
            (pane == SPLIT_PANE_LEFT ? rect->right : rect->left) = pane == SPLIT_PANE_LEFT ? bar.left : bar.right;
        else
            (pane == SPLIT_PANE_TOP ? rect->bottom : rect->top) = pane == SPLIT_PANE_TOP ? bar.top : bar.bottom;
        return true;
    }
    static void Place(HWND pane, const RECT& r)
    {
        ::SetWindowPos(pane, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void DrawGhostBar()
    {
        RECT bar;
        if (GetSplitterBarRect(&bar)) quillon::atl::detail::InvertHatchedRect(this->m_hWnd, bar);
    }
    // Ends a drag: kept (the panes follow a ghost-dragged bar) or given up (the bar goes back).
    void EndDrag(bool keep)
    {
        dragging_ = false;
        if (!m_bFullDrag) DrawGhostBar();
        if (!keep) SetPosition(dragStart_, true);
        if (!m_bFullDrag || !keep) UpdateSplitterLayout();
    }

    bool dragging_ = false;
    int dragStart_ = -1;
    int rightDistance_ = 0;
};

// A splitter window without a class of its own.
template <bool t_bVertical = true>
class CSplitterWindowT : public CSplitterWindowImpl<CSplitterWindowT<t_bVertical>, t_bVertical> {
};
using CSplitterWindow = CSplitterWindowT<true>;
using CHorSplitterWindow = CSplitterWindowT<false>;
