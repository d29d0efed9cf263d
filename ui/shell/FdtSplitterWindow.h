// The vertical splitter of the control: the navigation tree on the left, the active view on the
// right. A double click on the bar does not move it, and the splitter repaints whole after a drag.
#pragma once

#include "platform/atl/SplitterWindow.h"

class CFdtSplitterWindow : public CSplitterWindowImpl<CFdtSplitterWindow, true> {
public:
    DECLARE_WND_CLASS_EX(L"QuillonFdtSplitter", CS_DBLCLKS, COLOR_WINDOW)

    using Base = CSplitterWindowImpl<CFdtSplitterWindow, true>;

    BEGIN_MSG_MAP(CFdtSplitterWindow)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDoubleClick)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

private:
    LRESULT OnLButtonDoubleClick(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        ShowWindow(SW_HIDE);
        ShowWindow(SW_SHOW);
        bHandled = FALSE;
        return 0;
    }
};
