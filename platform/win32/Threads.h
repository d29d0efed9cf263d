// Threads, thread ids, time and the calling thread's last error.
#pragma once

#include "platform/base/SystemTime.h"
#include "platform/win32/Synchronization.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

// Starts a thread at `start`; the handle is signalled when it ends and GetExitCodeThread then
// gives the function's result (STILL_ACTIVE before). The thread gets its message queue before it
// runs, so PostThreadMessage to its id never misses. Creation flags are not supported (null).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, DWORD* threadId);
// The C runtime's form of the same: the handle as an integer, 0 on failure.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned initFlag, unsigned* threadId);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// A process-wide number of the calling thread, never 0 and never reused.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

void Sleep(DWORD milliseconds);  // 0 yields the processor
// Milliseconds of a steady clock; GetTickCount wraps after 49.7 days as the original does.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetLocalTime(SYSTEMTIME* time);

DWORD GetLastError();
void SetLastError(DWORD error);
