// Waits that keep the calling thread's window messages and COM calls moving. They never act on
// input: mouse input that arrives meanwhile is dropped, so that the user cannot act on windows
// while their thread is busy, and keys typed meanwhile stay in the thread's queue, in order, for
// the window that takes the keyboard once the wait is over. The calling thread must hold no lock
// of the DTM (a checked rule): what the messages run may call into the frame or into another DTM.
#pragma once

#include "platform/win32/Synchronization.h"

// Handles every waiting message of the calling thread but input: mouse (0x200 to 0x20D) messages
// are removed without being dispatched, keyboard (0x100 to 0x108) messages are left in the queue.
// Returns 0.
int PumpMessages();

// Waits like MsgWaitForMultipleObjects and pumps whenever a message arrives. Returns the wait's
// result (WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_FAILED) or WAIT_TIMEOUT (258) once the
// whole time-out has passed; INFINITE waits without limit.
DWORD WaitWithMessageLoop(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// One handle: true exactly when it was signalled (an abandoned mutex gives false).
bool WaitForObjectWithMessageLoop(HANDLE handle, DWORD milliseconds);
