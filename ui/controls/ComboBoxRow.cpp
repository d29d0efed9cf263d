/*
 * Creates one child window of the row at the top of its parent and gives it the stock GUI font; a
 * failed creation yields null.
 */
#include "ui/controls/ComboBoxRow.h"

namespace combobox_row {

HWND CreateChild(const wchar_t* className, DWORD style, DWORD exStyle, int x, int width, int height, HWND parent)
{
    const HWND window =
        CreateWindowExW(exStyle, className, L"", style, x, 0, width, height, parent, nullptr, nullptr, nullptr);
    if (window) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return window;
}

}  // namespace combobox_row
