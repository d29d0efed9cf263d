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

}  // namespace

const DialogTemplate& CIdentificationArea::GetDialogTemplate()
{
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL;
        t.exStyle = WS_EX_CONTROLPARENT;
        t.cx = 351;
        t.cy = 43;
        t.fontName = L"Tahoma";
        t.items = {Line(CIdentificationArea::kFirstLine, 7), Line(CIdentificationArea::kSecondLine, 17),
                   Line(CIdentificationArea::kThirdLine, 27)};
        return t;
    }();
    return dialog;
}

CIdentificationArea::~CIdentificationArea()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

int CIdentificationArea::GetHeight() const { return WindowHeight(m_hWnd); }

void CIdentificationArea::Show(bool show)
{
    m_visible = show;
    if (m_hWnd) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CIdentificationArea::SetLine(int item, const std::wstring& text)
{
    if (m_hWnd) ::SetDlgItemTextW(m_hWnd, item, text.c_str());
}
