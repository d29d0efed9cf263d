// The vertical splitter of the control: the navigation tree on the left, the active view on the
// right. A double click on the bar does not move it, and the splitter repaints whole after a drag
// and after each layout of the control.
#pragma once

#include "platform/atl/SplitterWindow.h"

class CFdtSplitterWindow : public CSplitterWindowImpl<CFdtSplitterWindow, true> {
public:
    DECLARE_WND_CLASS_EX(L"QuillonFdtSplitter", CS_DBLCLKS, COLOR_WINDOW)

    using Base = CSplitterWindowImpl<CFdtSplitterWindow, true>;

    // Hidden and shown again, so that it repaints whole. Hiding it takes the keyboard from the
    // window inside that has it (the toolkit moves it on to the next window that takes it, the
    // control's own): that window gets it back, so that a method page laid out under a late
    // layout keeps it.
    void Repaint()
    {
        const HWND focus = ::GetFocus();
        const bool inside = focus && ::IsChild(m_hWnd, focus);
        ShowWindow(SW_HIDE);
        ShowWindow(SW_SHOW);
        if (inside && ::IsWindowVisible(focus) && ::IsWindowEnabled(focus)) ::SetFocus(focus);
    }

    BEGIN_MSG_MAP(CFdtSplitterWindow)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDoubleClick)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

private:
    LRESULT OnLButtonDoubleClick(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        Repaint();
        bHandled = FALSE;
        return 0;
    }
};
