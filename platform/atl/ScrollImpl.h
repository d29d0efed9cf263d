// The scrolling support of a window class: a document of a given scroll size seen through the
// client area, with the window's own scroll bars, the line and page steps, the wheel, and
// scrolling of the child windows. A class derives from CScrollImpl<T> beside its window or
// dialog class and chains its message map (CHAIN_MSG_MAP(CScrollImpl<T>)); T may define
// DoPaint(HDC) to draw the document, with the viewport origin already moved by the offset.
#pragma once

#include <algorithm>

#include "platform/atl/MessageMap.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Scrolling.h"

// Extended scroll styles.
constexpr DWORD SCRL_SCROLLCHILDREN = 0x00000001;   // the child windows move with the document
constexpr DWORD SCRL_ERASEBACKGROUND = 0x00000002;  // what is scrolled into view is erased

template <class T>
class CScrollImpl {
public:
    // Lines scrolled by one notch of the wheel.
    static constexpr int kWheelLines = 3;

    POINT m_ptOffset{};   // the document point at the top-left of the client area
    SIZE m_sizeAll{};     // the scroll size
    SIZE m_sizeLine{};    // line step
    SIZE m_sizePage{};    // page step
    SIZE m_sizeClient{};  // the client area as last seen
    int m_zDelta = 0;     // wheel movement not yet scrolled
    DWORD m_dwExtendedStyle = 0;

    DWORD GetScrollExtendedStyle() const { return m_dwExtendedStyle; }
    // The styles of the mask (all of them for mask 0) become those given; answers the old ones.
    DWORD SetScrollExtendedStyle(DWORD style, DWORD mask = 0)
    {
        const DWORD old = m_dwExtendedStyle;
        m_dwExtendedStyle = mask == 0 ? style : (m_dwExtendedStyle & ~mask) | (style & mask);
        return old;
    }

    // A new scroll size: the offset goes back to (0, 0) (when asked), the line step becomes a
    // hundredth and the page step a tenth of the size, never less than a pixel.
    void SetScrollSize(int cx, int cy, BOOL redraw = TRUE, bool resetOffset = true)
    {
        m_sizeAll = SIZE{std::max(cx, 0), std::max(cy, 0)};
        if (resetOffset) MoveTo(POINT{0, 0});
        m_sizeLine = SIZE{std::max<LONG>(m_sizeAll.cx / 100, 1), std::max<LONG>(m_sizeAll.cy / 100, 1)};
        m_sizePage = SIZE{std::max<LONG>(m_sizeAll.cx / 10, 1), std::max<LONG>(m_sizeAll.cy / 10, 1)};
        UpdateScrollBars(redraw);
    }
    void SetScrollSize(SIZE size, BOOL redraw = TRUE, bool resetOffset = true)
    {
        SetScrollSize(size.cx, size.cy, redraw, resetOffset);
    }
    void GetScrollSize(SIZE& size) const { size = m_sizeAll; }

    void SetScrollLine(int cx, int cy) { m_sizeLine = SIZE{std::max(cx, 1), std::max(cy, 1)}; }
    void GetScrollLine(SIZE& size) const { size = m_sizeLine; }
    void SetScrollPage(int cx, int cy) { m_sizePage = SIZE{std::max(cx, 1), std::max(cy, 1)}; }
    void GetScrollPage(SIZE& size) const { size = m_sizePage; }

    // Scrolls so that the point is at the top-left, as far as the document reaches.
    void SetScrollOffset(int x, int y, BOOL redraw = TRUE)
    {
        MoveTo(Clamped(POINT{x, y}));
        UpdateScrollBars(redraw);
    }
    void SetScrollOffset(POINT offset, BOOL redraw = TRUE) { SetScrollOffset(offset.x, offset.y, redraw); }
    void GetScrollOffset(POINT& offset) const { offset = m_ptOffset; }

    void ScrollLineDown() { Scroll(SB_VERT, SB_LINEDOWN); }
    void ScrollLineUp() { Scroll(SB_VERT, SB_LINEUP); }
    void ScrollPageDown() { Scroll(SB_VERT, SB_PAGEDOWN); }
    void ScrollPageUp() { Scroll(SB_VERT, SB_PAGEUP); }
    void ScrollTop() { Scroll(SB_VERT, SB_TOP); }
    void ScrollBottom() { Scroll(SB_VERT, SB_BOTTOM); }
    void ScrollLineRight() { Scroll(SB_HORZ, SB_LINERIGHT); }
    void ScrollLineLeft() { Scroll(SB_HORZ, SB_LINELEFT); }
    void ScrollPageRight() { Scroll(SB_HORZ, SB_PAGERIGHT); }
    void ScrollPageLeft() { Scroll(SB_HORZ, SB_PAGELEFT); }
    void ScrollAllLeft() { Scroll(SB_HORZ, SB_LEFT); }
    void ScrollAllRight() { Scroll(SB_HORZ, SB_RIGHT); }

    // Scrolls as little as needed to show the document point or rectangle; a rectangle larger
    // than the client area shows its top-left corner.
    void ScrollToView(POINT point) { ScrollToView(RECT{point.x, point.y, point.x, point.y}); }
    void ScrollToView(const RECT& rect)
    {
        POINT target = m_ptOffset;
        target.x = Nearest(target.x, rect.left, rect.right, m_sizeClient.cx);
        target.y = Nearest(target.y, rect.top, rect.bottom, m_sizeClient.cy);
        SetScrollOffset(target);
    }
    // A child window (or any descendant) of the scrolled window.
    void ScrollToView(HWND child)
    {
        T* self = static_cast<T*>(this);
        if (!::IsWindow(child) || !::IsWindow(self->m_hWnd)) return;
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, self->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        r.left += m_ptOffset.x;
        r.right += m_ptOffset.x;
        r.top += m_ptOffset.y;
        r.bottom += m_ptOffset.y;
        ScrollToView(r);
    }

    void DoPaint(HDC) {}

    BEGIN_MSG_MAP(CScrollImpl)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    END_MSG_MAP()

    // Messages of the window's own bars; a scroll-bar control's (lParam) is not ours.
    LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        if (lParam != 0) return bHandled = FALSE, 0;
        Scroll(SB_VERT, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    }
    LRESULT OnHScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        if (lParam != 0) return bHandled = FALSE, 0;
        Scroll(SB_HORZ, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    }
    // Whole notches scroll three lines each, vertically when the document is higher than the
    // window, else sideways.
    LRESULT OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        m_zDelta += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = m_zDelta / WHEEL_DELTA;
        m_zDelta %= WHEEL_DELTA;
        if (notches == 0) return 0;
        POINT target = m_ptOffset;
        if (m_sizeAll.cy > m_sizeClient.cy)
            target.y -= notches * kWheelLines * m_sizeLine.cy;
        else
            target.x -= notches * kWheelLines * m_sizeLine.cx;
        SetScrollOffset(target);
        return 0;
    }
    LRESULT OnSettingChange(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        m_zDelta = 0;
        bHandled = FALSE;
        return 0;
    }
    // The client area changed: the bars' pages follow, and the offset stays inside the document.
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        UpdateScrollBars(TRUE);
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&)
    {
        T* self = static_cast<T*>(this);
        if (message == WM_PRINTCLIENT || wParam != 0) {
            PaintWithOffset(reinterpret_cast<HDC>(wParam));
            return 0;
        }
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(self->m_hWnd, &ps);
        PaintWithOffset(dc);
        ::EndPaint(self->m_hWnd, &ps);
        return 0;
    }

private:
    void PaintWithOffset(HDC dc)
    {
        if (!dc) return;
        POINT old{};
        ::SetViewportOrgEx(dc, -m_ptOffset.x, -m_ptOffset.y, &old);
        static_cast<T*>(this)->DoPaint(dc);
        ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
    }

    // The offset along one axis that shows [low, high] in a window `extent` wide.
    static LONG Nearest(LONG current, LONG low, LONG high, LONG extent)
    {
        if (high > current + extent) current = high - extent;
        if (low < current) current = low;
        return current;
    }
    POINT Clamped(POINT p) const
    {
        const LONG maxX = std::max<LONG>(m_sizeAll.cx - m_sizeClient.cx, 0);
        const LONG maxY = std::max<LONG>(m_sizeAll.cy - m_sizeClient.cy, 0);
        return POINT{std::clamp<LONG>(p.x, 0, maxX), std::clamp<LONG>(p.y, 0, maxY)};
    }
    // The document moves to the new offset, the children with it when the style says so.
    void MoveTo(POINT offset)
    {
        T* self = static_cast<T*>(this);
        const int dx = m_ptOffset.x - offset.x;
        const int dy = m_ptOffset.y - offset.y;
        m_ptOffset = offset;
        if ((dx == 0 && dy == 0) || !::IsWindow(self->m_hWnd)) return;
        UINT flags = SW_INVALIDATE;
        if (m_dwExtendedStyle & SCRL_SCROLLCHILDREN) flags |= SW_SCROLLCHILDREN;
        if (m_dwExtendedStyle & SCRL_ERASEBACKGROUND) flags |= SW_ERASE;
        ::ScrollWindowEx(self->m_hWnd, dx, dy, nullptr, nullptr, nullptr, nullptr, flags);
    }
    void Scroll(int bar, WORD code, int thumb = 0)
    {
        const bool vertical = bar == SB_VERT;
        POINT target = m_ptOffset;
        LONG& along = vertical ? target.y : target.x;
        const LONG line = vertical ? m_sizeLine.cy : m_sizeLine.cx;
        const LONG page = vertical ? m_sizePage.cy : m_sizePage.cx;
        switch (code) {
        case SB_LINEUP: along -= line; break;
        case SB_LINEDOWN: along += line; break;
        case SB_PAGEUP: along -= page; break;
        case SB_PAGEDOWN: along += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: along = thumb; break;
        case SB_TOP: along = 0; break;
        case SB_BOTTOM: along = vertical ? m_sizeAll.cy : m_sizeAll.cx; break;
        default: return;
        }
        SetScrollOffset(target);
    }
    // The bars show the document against the client area; a bar that appears or goes changes
    // the client area, so the pages are set from the final one.
    void UpdateScrollBars(BOOL redraw)
    {
        T* self = static_cast<T*>(this);
        if (!::IsWindow(self->m_hWnd)) return;
        for (int pass = 0; pass < 2; ++pass) {
            RECT client{};
            ::GetClientRect(self->m_hWnd, &client);
            m_sizeClient = SIZE{client.right - client.left, client.bottom - client.top};
            SetBar(SB_HORZ, m_sizeAll.cx, m_sizeClient.cx, m_ptOffset.x, redraw);
            SetBar(SB_VERT, m_sizeAll.cy, m_sizeClient.cy, m_ptOffset.y, redraw);
        }
        const POINT inside = Clamped(m_ptOffset);
        if (inside.x != m_ptOffset.x || inside.y != m_ptOffset.y) {
            MoveTo(inside);
            SetBar(SB_HORZ, m_sizeAll.cx, m_sizeClient.cx, m_ptOffset.x, redraw);
            SetBar(SB_VERT, m_sizeAll.cy, m_sizeClient.cy, m_ptOffset.y, redraw);
        }
    }
    void SetBar(int bar, LONG all, LONG client, LONG position, BOOL redraw)
    {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = std::max<LONG>(all - 1, 0);
        info.nPage = static_cast<UINT>(std::max<LONG>(client, 0));
        info.nPos = position;
        ::SetScrollInfo(static_cast<T*>(this)->m_hWnd, bar, &info, redraw);
    }
};
