// The keyboard between the frame's function list and the open control: F6 (Shift or not) moves it
// from the one to the other, and Tab or Shift+Tab on the function list moves it into the control,
// at its first or last tab stop. Inside the control, Tab stays the control's own.
#pragma once

#include <functional>

#include "platform/ui/WinUser.h"

namespace frame {

class FrameKeys {
public:
    // Watches the keys for the windows inside `window`; `control` names the open control's
    // window (null while none is open).
    FrameKeys(HWND window, HWND list, std::function<HWND()> control);
    ~FrameKeys();
    FrameKeys(const FrameKeys&) = delete;
    FrameKeys& operator=(const FrameKeys&) = delete;

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    // True when the key was the window's: it moved the keyboard.
    bool Take(const MSG& msg);
    void IntoControl(HWND control, HWND preferred, bool backwards);

    HWND window_;
    HWND list_;
    std::function<HWND()> control_;
    HWND left_ = nullptr;  // where the keyboard was in the control when F6 took it out
};

}  // namespace frame
