// Events, mutexes, the waits on them, handles and critical sections.
#pragma once

#include <atomic>
#include <mutex>
#include <new>
#include <thread>

#include "platform/win32/Win32Types.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Security attributes are not kept. A name opens the living object of that name (GetLastError
// then gives ERROR_ALREADY_EXISTS); a name held by an object of another kind fails.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// A mutex is re-entrant for its owner; it is abandoned when the owner thread ends without
// releasing it, and the next wait that takes it reports WAIT_ABANDONED_0 + index.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);  // FALSE (ERROR_NOT_OWNER) when the caller does not own it
BOOL CloseHandle(HANDLE handle);

// WAIT_OBJECT_0 + index, WAIT_ABANDONED_0 + index, WAIT_TIMEOUT or WAIT_FAILED. Wait-any reports
// the lowest signalled index; wait-all takes every object at once. Auto-reset events are reset and
// mutexes taken by the wait that they end.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return CreateEventW(attributes, manualReset, initialState, name);
}
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name)
{
    return CreateMutexW(attributes, initialOwner, name);
}

// A critical section is re-entrant for the thread that holds it. owner (none when free) and
// depth are written by the holder only; any thread may compare owner with its own id.
struct CRITICAL_SECTION {
    alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
    std::atomic<std::thread::id> owner{};
    LONG depth = 0;
};
// Whether the calling thread holds the section (for the preconditions of the system's code).
inline bool IsCriticalSectionHeldByCaller(const CRITICAL_SECTION* section)
{
    return section->owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
