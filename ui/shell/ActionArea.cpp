#include "ui/shell/ActionArea.h"

#include "ui/shell/AreaWindow.h"

namespace {

// Dialog 105: an empty strip of 249 by 28 dialog units.
const DialogTemplate& ActionAreaTemplate()
{
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL;
        t.cx = 249;
        t.cy = 28;
        t.fontName = L"Tahoma";
        return t;
    }();
    return dialog;
}

}  // namespace

CActionArea::~CActionArea()
{
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

HWND CActionArea::Create(HWND parent)
{
    m_hwnd = CreateAreaDialog(ActionAreaTemplate(), parent);
    return m_hwnd;
}

int CActionArea::GetHeight() const { return WindowHeight(m_hwnd); }
