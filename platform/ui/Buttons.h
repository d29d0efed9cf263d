// The standard controls: "Button" (push, default, check box, radio, image), "Static" (text, icon,
// bitmap, etched line) and "Edit" (one line). Each is a window class registered by name whose
// window is drawn by a toolkit widget. The common controls build on the same
// extension point (a window class and a widget factory per class name).
#pragma once

#include "platform/ui/WinUser.h"

constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
// A click checks it and clears the other automatic radio buttons of its group: the siblings
// from the nearest one before it with WS_GROUP up to the next one with WS_GROUP.
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr DWORD BS_ICON = 0x40;
constexpr DWORD BS_BITMAP = 0x80;  // the button shows its image (BM_SETIMAGE) in place of its text
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
// wParam IMAGE_BITMAP or IMAGE_ICON, lParam the handle, which stays the caller's; the previous one.
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr WORD BN_CLICKED = 0;

constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;    // shows the icon of STM_SETICON, at the icon's size
constexpr DWORD SS_BITMAP = 0xE;  // shows the bitmap of STM_SETIMAGE, at the bitmap's size
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_ETCHEDVERT = 0x11;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_ENDELLIPSIS = 0x4000;  // one line, cut with "..." where it does not fit
constexpr DWORD SS_ELLIPSISMASK = 0xC000;
// The image handles stay the caller's; each answers the previous one.
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;  // wParam IMAGE_BITMAP or IMAGE_ICON
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD SS_NOTIFY = 0x100;  // a click reaches the parent as STN_CLICKED
constexpr WORD STN_CLICKED = 0;

constexpr DWORD ES_LEFT = 0x0;
constexpr DWORD ES_UPPERCASE = 0x8;  // typed and pasted letters become capitals
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_PASSWORD = 0x20;
// wParam and lParam DWORD* (either may be null) for the start and end; answers MAKELONG(start, end).
constexpr UINT EM_GETSEL = 0x00B0;
// From wParam to lParam; a start of -1 takes the selection away, an end of -1 means the end of the text.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
// The person changed the text since it was set (WM_SETTEXT clears the flag); EM_SETMODIFY sets it.
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_REPLACESEL = 0x00C2;       // lParam the text that replaces the selection
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;  // wParam a character hides the text, 0 shows it
constexpr UINT EM_SETREADONLY = 0x00CF;
// wParam the most characters the person may type (0: no limit of ours).
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;

// The clipboard messages of an edit: the keys a person uses for them (Ctrl+C, Ctrl+X, Ctrl+V,
// Shift+Insert, ...) reach the edit as these messages, so that a subclass may refuse them.
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;

constexpr wchar_t WC_BUTTON[] = L"Button";
constexpr wchar_t WC_STATIC[] = L"Static";
constexpr wchar_t WC_EDIT[] = L"Edit";
