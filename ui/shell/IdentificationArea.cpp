#include "ui/shell/IdentificationArea.h"

#include "platform/ui/Buttons.h"
#include "ui/shell/AreaWindow.h"

namespace {

DialogItemTemplate Line(int id, short y)
{
    DialogItemTemplate item;
    item.className = WC_STATIC;
    item.id = id;
    item.style = WS_VISIBLE | SS_LEFT;
    item.x = 25;
    item.y = y;
    item.cx = 297;
    item.cy = 8;
    return item;
}

// Dialog 107: three lines of text on a strip of 351 by 43 dialog units.
const DialogTemplate& IdentificationAreaTemplate()
{
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL;
        t.cx = 351;
        t.cy = 43;
        t.fontName = L"Tahoma";
        t.items = {Line(CIdentificationArea::kFirstLine, 7), Line(CIdentificationArea::kSecondLine, 17),
                   Line(CIdentificationArea::kThirdLine, 27)};
        return t;
    }();
    return dialog;
}

}  // namespace

CIdentificationArea::~CIdentificationArea()
{
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

HWND CIdentificationArea::Create(HWND parent)
{
    m_hwnd = CreateAreaDialog(IdentificationAreaTemplate(), parent);
    return m_hwnd;
}

int CIdentificationArea::GetHeight() const { return WindowHeight(m_hwnd); }

void CIdentificationArea::ShowPanel(bool show)
{
    m_visible = show;
    if (m_hwnd) ShowWindow(m_hwnd, show ? SW_SHOW : SW_HIDE);
}

void CIdentificationArea::SetLine(int item, const std::wstring& text)
{
    if (m_hwnd) SetDlgItemTextW(m_hwnd, item, text.c_str());
}
