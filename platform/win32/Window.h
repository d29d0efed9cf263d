// The window table. Internal to the platform library and to the user-interface layer, which
// reads and changes a window's fields under the kernel lock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/ThreadState.h"

namespace quillon::win32 {

struct Window {
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    std::shared_ptr<ThreadState> owner;
    LONG_PTR userData = 0;
    LONG_PTR windowObjects = 0;  // GWLP_WINDOWOBJECTS
    bool destroying = false;

    // The window tree. Children are kept in z-order, the topmost (first created) first.
    std::wstring className;
    ATOM atom = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;      // of a child window
    HWND ownerWindow = nullptr;  // of a top-level or pop-up window
    bool messageOnly = false;
    std::vector<HWND> children;
    std::vector<HWND> owned;  // windows whose ownerWindow this is, so destroying one finds them at once
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    std::wstring text;
    RECT rect;  // relative to the parent's client area (screen for top-level windows)
    std::vector<LONG_PTR> extra;  // the class's extra window bytes, one LONG_PTR a slot
    DWORD contextHelpId = 0;
    void* backing = nullptr;  // the user-interface layer's own record (its widget)
};

// What the user-interface layer adds to windows: it is told of their creation and destruction
// and handles what DefWindowProc leaves to it. Installed once, by that layer.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Before the window is entered: false refuses the creation (with the last error set).
    virtual bool MayCreate(DWORD style, HWND parent) = 0;
    // After WM_CREATE, WM_SIZE and WM_MOVE, before the window is shown.
    virtual void Created(HWND hwnd) = 0;
    // After WM_NCDESTROY, before the handle is removed.
    virtual void Destroyed(HWND hwnd) = 0;
    virtual void TextChanged(HWND hwnd) = 0;
    virtual LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
void SetWindowBackend(WindowBackend* backend);

// kernel lock: the living window, or null.
std::shared_ptr<Window> FindWindowLocked(HWND hwnd);
// Calls the window's procedure when the calling thread owns the window; else 0.
LRESULT CallOwnWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace quillon::win32
