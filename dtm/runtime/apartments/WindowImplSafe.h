// A hidden window owned by the thread that creates it, whose object may be deleted from inside
// its own message handling.
//
// Handlers of one window may nest (a handler that sends the window a message, or destroys it).
// The window is destroyed inside such a nest, but the object is told only when the outermost
// handler has returned (OnFinalMessage with the old handle), so an override that deletes the
// object never pulls it from under a handler that is still running.
#pragma once

#include <atomic>

#include "platform/win32/Messages.h"

class CWindowImplSafe {
public:
    CWindowImplSafe() = default;
    CWindowImplSafe(const CWindowImplSafe&) = delete;
    CWindowImplSafe& operator=(const CWindowImplSafe&) = delete;

    // True when the message was handled, with its result; false lets the default procedure
    // handle it. Runs on the window's thread; an exception is logged and answered with 0.
    virtual BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
    // A window that still exists is detached from the object (and destroyed when the caller
    // owns it), so no message reaches a deleted object.
    virtual ~CWindowImplSafe();
    // The procedure of the window class that Create registers.
    virtual WNDPROC GetWindowProc();
    // Called once the window is gone and no handler of it runs any more.
    virtual void OnFinalMessage(HWND hwnd);

    // The window, or null before Create and from the window's destruction on. Any thread.
    HWND GetHandle() const { return m_hWnd.load(); }

protected:
    // Creates the window on the calling thread: no parent, empty rectangle, no title, no
    // styles, never shown. Null on failure.
    HWND Create();

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::atomic<HWND> m_hWnd{nullptr};
    HWND m_hWndDestroying = nullptr;  // the destroyed window until OnFinalMessage
    unsigned m_nesting = 0;            // handlers of the window running on its thread
};
