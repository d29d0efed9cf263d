// A hidden window owned by the thread that creates it (the frame's apartment thread): messages
// posted to it from any thread are handled later on that thread, which lets a call finish before
// the DTM acts on what the call asked for.
//
// Made with new; once its window is destroyed it tells its listener and deletes itself. Its
// owner drops the pointer after Close. The creating thread must run a message loop.
#pragma once

#include <atomic>

#include "dtm/runtime/apartments/IDecoupledMessages.h"
#include "dtm/runtime/apartments/WindowImplSafe.h"

// Closes the decoupler's window.
constexpr UINT WM_DECOUPLER_CLOSE = WM_APP + 0x63;
// Forwarded to the listener with its parameters.
constexpr UINT WM_DECOUPLED_MESSAGE = WM_APP + 0x64;

class CMessageDecoupler : public CWindowImplSafe {
public:
    CMessageDecoupler() = default;

    // Creates the window on the calling thread and keeps the listener. False when no window
    // could be made; the object then stays with the caller.
    bool Create(IDecoupledMessages* listener);
    // Any thread. PostMessageW's result: FALSE once the window is gone.
    BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Any thread: posts WM_DECOUPLER_CLOSE.
    void Close();
    // Nothing reaches the listener afterwards, not even OnDecouplerClosed.
    void ClearListener();

    BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    ~CMessageDecoupler() override = default;

protected:
    void OnFinalMessage(HWND hwnd) override;

private:
    std::atomic<IDecoupledMessages*> m_listener{nullptr};
    bool m_created = false;
};
