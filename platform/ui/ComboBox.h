// The drop-down list combo box: a list of texts, each with a value of the caller's, of which
// one may be selected. The window keeps the list; its widget shows it and reports the person's
// choice as CBN_SELCHANGE then CBN_SELENDOK to the parent, and the list's opening and closing
// as CBN_DROPDOWN and CBN_CLOSEUP; its focus comes and goes as CBN_SETFOCUS and CBN_KILLFOCUS.
#pragma once

#include "platform/ui/WinUser.h"

constexpr wchar_t WC_COMBOBOX[] = L"ComboBox";

constexpr DWORD CBS_DROPDOWNLIST = 0x0003;

constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;  // wParam TRUE opens the list, FALSE closes it
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_SETITEMDATA = 0x0151;
// wParam -1 for the selection field, 0 for the items of the list; CB_SETITEMHEIGHT's lParam the
// height in pixels (1 to 255).
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr LRESULT CB_ERR = -1;

constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;

namespace quillon::ui::detail {

void RegisterComboBoxClass();

}  // namespace quillon::ui::detail
