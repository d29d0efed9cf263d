// The user-interface thread of the tests: the main thread, on the toolkit's offscreen platform
// (no display needed), and helpers that pump it the way a frame's loop does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/ui/Dialogs.h"
#include "platform/ui/UserInterface.h"

namespace quillon::test {

// Serves the thread's messages (through IsDialogMessage for `dialog`) and the toolkit's events
// until `done` holds or the hang guard of a few seconds runs out; false on the guard.
inline bool PumpUntil(const std::function<bool()>& done, HWND dialog = nullptr)
{
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > guard) return false;
        MSG msg;
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT) == WAIT_TIMEOUT) continue;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// Everything waiting is served once.
inline void PumpPending()
{
    ui::ProcessToolkitEvents();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace quillon::test
