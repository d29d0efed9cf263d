// The toolbar: a strip along the top of its parent (unless CCS_NORESIZE) with a row of small
// buttons, each an image of the toolbar's image list, a command id, a state (enabled, checked,
// hidden), a style (push, check, separator) and a value of the caller's. It keeps a list of
// strings the caller may read back (the buttons show their images only). A click on an enabled
// button reaches the parent as WM_COMMAND with the command id (BN_CLICKED, the toolbar as
// lParam); a check button turns over before that. With TBSTYLE_TOOLTIPS the toolbar has a
// tooltip (TB_GETTOOLTIPS) whose tools are its buttons: it asks the parent for their texts with
// TTN_GETDISPINFOW (idFrom: the command id).
#pragma once

#include "platform/ui/CommonControls.h"
#include "platform/ui/ImageList.h"

constexpr wchar_t TOOLBARCLASSNAMEW[] = L"ToolbarWindow32";

constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_FLAT = 0x0800;

constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE BTNS_BUTTON = TBSTYLE_BUTTON;
constexpr BYTE BTNS_SEP = TBSTYLE_SEP;
constexpr BYTE BTNS_CHECK = TBSTYLE_CHECK;

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;

struct TBBUTTON {
    int iBitmap = 0;  // the image's index in the image list; -1: none
    int idCommand = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    BYTE bReserved[6] = {};
    DWORD_PTR dwData = 0;
    INT_PTR iString = -1;  // a string of the toolbar's list, or -1
};
using LPTBBUTTON = TBBUTTON*;

constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;  // wParam the command id, LOWORD(lParam) TRUE to enable
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;   // wParam the command id, LOWORD(lParam) TRUE to check
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;      // the state, or -1 for an unknown command id
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;  // wParam the index
constexpr UINT TB_GETBUTTON = WM_USER + 23;     // wParam the index, lParam TBBUTTON*
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;  // the index, or -1
constexpr UINT TB_GETITEMRECT = WM_USER + 29;     // wParam the index, lParam RECT*
// wParam the caller's record size. The records read are always TBBUTTON; a caller written for
// a smaller layout (20 bytes) still passes TBBUTTON.
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr UINT TB_AUTOSIZE = WM_USER + 33;
constexpr UINT TB_GETTOOLTIPS = WM_USER + 35;
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;  // lParam the list (the caller's); the previous one
constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
constexpr UINT TB_INSERTBUTTONW = WM_USER + 67;  // wParam the index, lParam TBBUTTON*
constexpr UINT TB_ADDBUTTONSW = WM_USER + 68;    // wParam the count, lParam TBBUTTON[]
// wParam null, lParam texts one after another, each ended by a zero, the last by two; the index
// of the first, or -1.
constexpr UINT TB_ADDSTRINGW = WM_USER + 77;
// wParam MAKEWPARAM(buffer size, index), lParam the buffer (null: only the length); the length,
// or -1 for an unknown index.
constexpr UINT TB_GETSTRINGW = WM_USER + 91;

namespace quillon::ui::detail {

void RegisterToolbarClass();

}  // namespace quillon::ui::detail
