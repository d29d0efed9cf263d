/*
 * Wraps creation, focus and key handling of a push button. Both focus handlers go through one
 * style switch and then leave the message unhandled, so the platform's button still does its own
 * focus work. Enter becomes the WM_COMMAND that a mouse click would send.
 */
#include "ui/shell/AtlButtonBase.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"

HWND CAtlButtonBase::Create(HWND parent, RECT rect, LPCWSTR text, DWORD style, DWORD exStyle, UINT id)
{
    // Zero stands for no style given, so a caller cannot ask for a style of 0.
    return CWindowImpl<CAtlButtonBase>::Create(parent, rect, text, style ? style : kDefaultStyle, exStyle, id);
}

void CAtlButtonBase::SetDefaultLook(bool isDefault)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    const WORD low = isDefault ? static_cast<WORD>(LOWORD(style) | BS_DEFPUSHBUTTON)
                               : static_cast<WORD>(LOWORD(style) & ~BS_DEFPUSHBUTTON);
    // The message carries the button style in its low word; TRUE redraws the button at once.
    SendMessageW(m_hWnd, BM_SETSTYLE, low, TRUE);
}

LRESULT CAtlButtonBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    SetDefaultLook(true);
    bHandled = FALSE;
    return 0;
}

LRESULT CAtlButtonBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    SetDefaultLook(false);
    bHandled = FALSE;
    return 0;
}

LRESULT CAtlButtonBase::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON; }

// Enter on the focused button is a click for its parent.
LRESULT CAtlButtonBase::OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    if (wParam != VK_RETURN) {
        bHandled = FALSE;
        return 0;
    }
    const int id = GetDlgCtrlID();
    // WM_COMMAND has 16 bits for the id: 0x10005 would arrive as 5, another control's id, so ids
    // out of range become 0xFFFF.
    const WORD command = id < 0 || id > 0xFFFF ? 0xFFFF : static_cast<WORD>(id);
    SendMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
    return 0;
}
