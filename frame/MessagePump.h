// Waits of the frame thread that keep its apartment alive: while the frame waits for a DTM, the
// DTM's calls into the frame, its posted messages and its decoupled work run here.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "frame/FrameError.h"
#include "platform/win32/Win32Types.h"

namespace frame {

// The job was interrupted from outside (SIGINT, SIGTERM): the frame thread's next wait for the DTM
// ends with this, so that the job stops as a failed step does.
class JobInterrupted : public FrameError {
public:
    using FrameError::FrameError;
};
// From any thread: the waits of the thread end with JobInterrupted saying why (it is woken).
void InterruptWaits(DWORD threadId, const std::string& why);
// The calling thread's interrupt raised as JobInterrupted, if it has one and no UninterruptedWaits
// lives: a step that finished what was under way uninterrupted stops here.
void ThrowIfInterrupted();
// Whether some thread's waits were interrupted (from any thread).
bool AnyWaitsInterrupted();
// While one lives, the calling thread's waits are not interrupted: the DTM is being let go, or
// the device's answer to what was under way is awaited.
class UninterruptedWaits {
public:
    UninterruptedWaits();
    ~UninterruptedWaits();
    UninterruptedWaits(const UninterruptedWaits&) = delete;
    UninterruptedWaits& operator=(const UninterruptedWaits&) = delete;
};

// While one lives, an interrupt of the calling thread's waits also calls `heard`, on the thread
// that interrupts (at once when the waits were interrupted before): the user-interface thread
// hears it there in loops that serve none of its messages, a toolkit's dialog's. `heard` must be
// short and must not wait for the calling thread.
class InterruptListener {
public:
    explicit InterruptListener(std::function<void()> heard);
    ~InterruptListener();
    InterruptListener(const InterruptListener&) = delete;
    InterruptListener& operator=(const InterruptListener&) = delete;
};

// Dispatches the calling thread's messages until `done` answers true or the time is up; true
// when done. A WM_QUIT ends the wait early and is posted again for the thread's own loop; an
// interrupt ends it with JobInterrupted. Between two looks at `done` the messages have the
// thread for as long as the last look took, at the least.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Dispatches what is waiting now, without waiting.
void PumpWaiting();
// Waits for the handle to be signalled while dispatching messages; true when it was.
bool PumpUntilSignalled(HANDLE handle, std::chrono::milliseconds timeout);

}  // namespace frame
