// Waits of the frame thread that keep its apartment alive: while the frame waits for a DTM, the
// DTM's calls into the frame, its posted messages and its decoupled work run here.
#pragma once

#include <chrono>
#include <functional>

#include "platform/win32/Win32Types.h"

namespace frame {

// Dispatches the calling thread's messages until `done` answers true or the time is up; true
// when done. A WM_QUIT ends the wait early and is posted again for the thread's own loop.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Dispatches what is waiting now, without waiting.
void PumpWaiting();
// Waits for the handle to be signalled while dispatching messages; true when it was.
bool PumpUntilSignalled(HANDLE handle, std::chrono::milliseconds timeout);

}  // namespace frame
