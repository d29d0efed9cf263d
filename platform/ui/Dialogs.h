// Dialogs from C++ template tables, the dialog manager's keyboard handling and message boxes.
//
// A template gives the dialog's style, rectangle in dialog units, caption and font, and one entry
// per control (window class by name, text, id, style, rectangle in dialog units). Dialog units
// come from the template font's average character size (MapDialogRect), so a dialog has the same
// size wherever the layer's one fixed font is used.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/WinUser.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The dialog's own window longs (the dialog class's extra bytes).
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
constexpr int DLGWINDOWEXTRA = 48;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;
// Sent to a dialog to move its keyboard: with a nonzero low word of lParam to the control in
// wParam, else to the next tab stop (wParam 0) or the previous one. The dialog gives it as the tab
// key does: an edit's text chosen whole.
constexpr UINT WM_NEXTDLGCTL = 0x0028;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDHELP = 9;
constexpr int IDC_STATIC = -1;

// One control of a dialog template.
struct DialogItemTemplate {
    std::wstring className;  // a registered window class, such as L"Button"
    std::wstring text;
    int id = 0;
    DWORD style = 0;  // WS_CHILD is implied
    DWORD exStyle = 0;
    short x = 0;  // dialog units
    short y = 0;
    short cx = 0;
    short cy = 0;
};

struct DialogTemplate {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    DWORD exStyle = 0;
    short x = 0;  // dialog units
    short y = 0;
    short cx = 0;
    short cy = 0;
    std::wstring title;
    std::wstring fontName = L"MS Shell Dlg";  // with DS_SETFONT
    WORD pointSize = 8;
    std::vector<DialogItemTemplate> items;
};
using LPCDLGTEMPLATEW = const DialogTemplate*;

// Creates the dialog and its controls (WM_SETFONT to each), then sends WM_INITDIALOG (a TRUE
// answer sets the focus to the first tab stop) and shows it when the template says WS_VISIBLE.
// A DS_CONTROL dialog is a child of its parent.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam);
// Creates the dialog, disables its owner, shows it and runs a modal loop that serves the
// thread's messages, incoming calls and the toolkit until EndDialog; then destroys the dialog
// and enables the owner again. -1 when the dialog cannot be made, or (ERROR_ACCESS_DENIED) when
// the calling thread is not the user-interface thread, where no one could answer it.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Tab, shift+tab, enter, escape and the arrow keys for the dialog: TRUE when the message was the
// dialog's and has been handled (then it must not be dispatched again). An arrow moves the focus
// within the control's group and clicks an automatic radio button it reaches.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// Gives the keyboard to a tab stop as the tab key does: an edit's text is selected whole, so that
// what is typed next replaces it.
void FocusTabStop(HWND stop);
// The next (or previous) visible, enabled sibling in the control's group (bounded by WS_GROUP),
// coming round at the group's ends; the control itself when it is alone.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the dialog font, as MapDialogRect uses them: width low, height high.
LONG GetDialogBaseUnits();
// The size in pixels that a dialog made from the template has (its own font's dialog units),
// without making it; FALSE before the toolkit runs.
BOOL GetDialogTemplateSize(LPCDLGTEMPLATEW dialogTemplate, LPSIZE size);

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size);

// Message boxes: a modal dialog of the layer (a Static text and one button per answer), so a
// box's loop serves the thread as every modal loop does; it opens over the middle of its owner's
// top-level window, with a dialog's frame (a close box, no minimise or maximise box). 0 off the
// user-interface thread.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// The class name of message boxes' dialog window ("#32770" is every dialog's class).
constexpr wchar_t WC_DIALOG[] = L"#32770";

inline HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATEW t, HWND parent, DLGPROC proc, LPARAM p)
{
    return CreateDialogIndirectParamW(instance, t, parent, proc, p);
}
inline INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATEW t, HWND parent, DLGPROC proc, LPARAM p)
{
    return DialogBoxIndirectParamW(instance, t, parent, proc, p);
}
inline BOOL IsDialogMessage(HWND dialog, LPMSG msg) { return IsDialogMessageW(dialog, msg); }
inline int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return MessageBoxW(owner, text, caption, type);
}
inline LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendDlgItemMessageW(dialog, id, message, wParam, lParam);
}
