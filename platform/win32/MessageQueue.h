// The message-queue operations that the waits and apartments use. Internal to the platform
// library; every function here is called with the kernel lock held.
#pragma once

#include <mutex>
#include <optional>

#include "platform/win32/ThreadState.h"

namespace quillon::win32 {

// Posts to the window's owner thread (null window: to the calling thread `self`).
bool PostLocked(ThreadState& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Handles one waiting item as a modal loop does: a sent message, else (in a single-threaded
// apartment) a posted window message or a due timer. Unlocks around the handling; false when
// there was nothing to handle.
bool ServeOne(ThreadState& self, KernelGuard& lock, Clock::time_point now);
bool MessageWaiting(const ThreadState& self, DWORD wakeMask, Clock::time_point now);
std::optional<Clock::time_point> NextTimerDue(const ThreadState& self);

}  // namespace quillon::win32
