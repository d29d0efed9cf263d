// The message-queue operations that the waits and apartments use. Internal to the platform
// library; the functions marked "kernel lock" are called with the kernel lock held.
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
// Posts an input message with the cursor position it happened at.
bool PostInputLocked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt);

// Kernel lock not held: the thread's WH_GETMESSAGE hooks see the message about to be returned
// (or dispatched by a modal wait); it becomes the thread's last message. A key a window kept and
// hands on later (`kept`) is no message of the queue: the input observer does not see it again.
void RunGetMessageHooks(MSG* msg, UINT removeFlags, bool kept = false);
// The user-interface layer learns of each keyboard and mouse message as it is taken from the
// queue (before the hooks), so that the input state it reports is that of the message in hand; it
// may give a key another window (the one that has the keyboard as the key is taken).
void SetInputObserver(void (*observer)(MSG& msg));

}  // namespace quillon::win32
