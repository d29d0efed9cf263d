// What the control's layout asks of the area windows.
#pragma once

#include "platform/ui/WinUser.h"

// The window's height in pixels; 0 without a window.
int WindowHeight(HWND window);
