// The one wait under every Win32 and COM wait: on kernel objects, on the calling thread's
// message queue, on a completion flag, with or without serving the queue meanwhile. It blocks
// on the thread's condition variable and never spins. Internal to the platform library.
#pragma once

#include <optional>
#include <vector>

#include "platform/win32/ThreadState.h"

namespace quillon::win32 {

struct WaitRequest {
    std::vector<std::shared_ptr<KernelObject>> objects;
    bool waitAll = false;
    std::optional<Clock::time_point> deadline;  // none: no limit
    // Ends the wait with WAIT_OBJECT_0 + objects.size() while a message of these kinds waits.
    DWORD wakeMask = 0;
    // Handles sent messages while waiting and, in a single-threaded apartment, posted window
    // messages and due timers (the modal loop of COM and of SendMessage).
    bool serve = false;
    // Read under the kernel lock: the wait ends with kWaitDone once it is true.
    const bool* done = nullptr;
};

constexpr DWORD kWaitDone = 0xFFFFFFFE;

// WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_OBJECT_0 + n (message), WAIT_TIMEOUT or kWaitDone.
DWORD Wait(const WaitRequest& request);

std::optional<Clock::time_point> DeadlineAfter(DWORD milliseconds);
// The objects behind the handles (takes the kernel lock); false, with ERROR_INVALID_HANDLE or
// ERROR_INVALID_PARAMETER as last error, when one is not a waitable handle.
bool ResolveHandles(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<KernelObject>>& objects);

}  // namespace quillon::win32
