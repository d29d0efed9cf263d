#include "ui/shell/ActionArea.h"

#include "ui/shell/AreaWindow.h"

const DialogTemplate& CActionArea::GetDialogTemplate()
{
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL;
        t.exStyle = WS_EX_CONTROLPARENT;
        t.cx = 249;
        t.cy = 28;
        t.fontName = L"Tahoma";
        return t;
    }();
    return dialog;
}

CActionArea::~CActionArea()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

int CActionArea::GetHeight() const { return WindowHeight(m_hWnd); }
