// The push button of the action area and of the button parameter controls: a superclass of the
// platform's button that shows itself as the default button while it has the focus and takes
// Enter as a click.
#pragma once

#include "platform/atl/WindowImpl.h"

class CAtlButtonBase : public CWindowImpl<CAtlButtonBase> {
public:
    DECLARE_WND_SUPERCLASS(L"QuillonAtlButton", L"BUTTON")

    // Child, visible, clip siblings, clip children: the style of a button created without one.
    static constexpr DWORD kDefaultStyle = 0x56000000;

    BEGIN_MSG_MAP(CAtlButtonBase)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    HWND Create(HWND parent, RECT rect, LPCWSTR text = nullptr, DWORD style = 0, DWORD exStyle = 0, UINT id = 0);

private:
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
    void SetDefaultLook(bool isDefault);
};
