// The window table. Internal to the platform library.
#pragma once

#include <memory>

#include "platform/win32/ThreadState.h"

namespace quillon::win32 {

struct Window {
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    std::shared_ptr<ThreadState> owner;
    LONG_PTR userData = 0;
    bool destroying = false;
};

// kernel lock: the living window, or null.
std::shared_ptr<Window> FindWindowLocked(HWND hwnd);
// Calls the window's procedure when the calling thread owns the window; else 0.
LRESULT CallOwnWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace quillon::win32
