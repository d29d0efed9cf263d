#include "platform/ui/Buttons.h"

#include <mutex>

#include "platform/ui/Backing.h"
#include "platform/ui/Dialogs.h"

namespace {

void NotifyParent(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_BUTTON | ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_CLICK:
        if (!IsWindowEnabled(hwnd)) return 0;
        // An automatic check box turns itself over before its parent hears of the click.
        if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
            SendMessageW(hwnd, BM_SETCHECK, GetWindowLongPtrW(hwnd, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        NotifyParent(hwnd, BN_CLICKED);
        return 0;
    case BM_GETCHECK: return GetWindowLongPtrW(hwnd, 0);
    case BM_SETCHECK:
        SetWindowLongPtrW(hwnd, 0, wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
        quillon::ui::detail::SyncState(hwnd);
        return 0;
    case BM_SETSTYLE:
        SetWindowLongPtrW(hwnd, GWL_STYLE, (style & 0xFFFF0000) | LOWORD(static_cast<DWORD>(wParam)));
        quillon::ui::detail::SyncState(hwnd);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE) return DLGC_STATIC;
    if (message == WM_LBUTTONUP && (GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_NOTIFY)) NotifyParent(hwnd, STN_CLICKED);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// What EM_GETLIMITTEXT answers for an edit without a limit of its own.
constexpr LRESULT kNoLimit = 0x7FFFFFFE;

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case EM_SETREADONLY: {
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        quillon::ui::detail::SyncState(hwnd);
        return TRUE;
    }
    case EM_LIMITTEXT:
        SetWindowLongPtrW(hwnd, 0, static_cast<LONG_PTR>(wParam));
        quillon::ui::detail::SyncState(hwnd);
        return 0;
    case EM_GETLIMITTEXT: return GetWindowLongPtrW(hwnd, 0) ? GetWindowLongPtrW(hwnd, 0) : kNoLimit;
    case WM_SETFOCUS: NotifyParent(hwnd, EN_SETFOCUS); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KILLFOCUS: NotifyParent(hwnd, EN_KILLFOCUS); return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace quillon::ui::detail {

void RegisterStandardClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterControlClass(WC_BUTTON, ButtonProc, 15, 8);  // COLOR_BTNFACE
        RegisterControlClass(WC_STATIC, StaticProc, 15);
        RegisterControlClass(WC_EDIT, EditProc, 5, 8);  // COLOR_WINDOW
    });
}

void NotifyCommand(HWND hwnd, WORD code) { NotifyParent(hwnd, code); }

}  // namespace quillon::ui::detail
