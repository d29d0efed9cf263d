/*
 * Measures a window's outer height, frame included, from its screen rectangle.
 */
#include "ui/shell/AreaWindow.h"

int WindowHeight(HWND window)
{
    RECT r{};
    if (!window || !GetWindowRect(window, &r)) return 0;
    return r.bottom - r.top;
}
