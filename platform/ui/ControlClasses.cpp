// What the layer's control classes share: their registration and their own painting.
#include "platform/ui/Backing.h"
#include "platform/ui/Gdi.h"

namespace quillon::ui::detail {

void RegisterControlClass(const wchar_t* name, WNDPROC proc, int background, int extraBytes)
{
    WNDCLASSEXW wc;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
    wc.lpszClassName = name;
    // A window class takes a system colour as its index plus one, so that index 0 is not mistaken
    // for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(background + 1));
    RegisterClassExW(&wc);
}

// Answers true when the message was painted, so the caller need not pass it on. WM_PRINTCLIENT
// brings its own device context in wParam and so goes without BeginPaint and EndPaint.
bool PaintControl(HWND hwnd, UINT message, WPARAM wParam, void (*draw)(HWND, HDC))
{
    if (message == WM_PRINTCLIENT) {
        draw(hwnd, reinterpret_cast<HDC>(wParam));
        return true;
    }
    if (message != WM_PAINT) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    draw(hwnd, dc);
    EndPaint(hwnd, &paint);
    return true;
}

}  // namespace quillon::ui::detail

namespace quillon::ui::detail {

// Fills in the header itself; the caller sets only the fields of a larger record that begins with
// it. The send waits for the parent, so the record may live on the stack.
LRESULT SendNotify(HWND hwnd, UINT code, NMHDR* record)
{
    HWND parent = GetParent(hwnd);
    if (!parent || !record) return 0;
    record->hwndFrom = hwnd;
    record->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    record->code = code;
    return SendMessageW(parent, WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
}

}  // namespace quillon::ui::detail
