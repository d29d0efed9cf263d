/*
 * Starts detached threads whose end is seen through a ThreadObject behind a handle, and supplies
 * ids, clocks and the last error. Both creating functions check their arguments and go through
 * StartThread, which registers the thread's state, then its handle, and only then starts it. The
 * new thread adopts that state, runs the body, ends its use of the platform and last publishes its
 * exit code, which GetExitCodeThread reads under the same kernel lock.
 */
#include "platform/win32/Threads.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <system_error>
#include <thread>

#include "platform/win32/ThreadState.h"

using namespace quillon::win32;

namespace {

// Set by the functions here on failure only, so a success leaves the older value standing.
thread_local DWORD lastError = ERROR_SUCCESS;

HANDLE StartThread(std::function<DWORD()> body, DWORD* threadId)
{
    std::shared_ptr<ThreadState> state = NewThreadState();
    auto object = std::make_shared<ThreadObject>(state->id);
    HANDLE handle;
    {
        std::lock_guard lock(KernelLock());
        handle = InsertHandle(object);
    }
    if (threadId) *threadId = object->Id();  // before the thread runs, which may read it
    try {
        // The thread holds its own references: the object outlives a handle closed early, and the
        // outer `state` stays usable for the catch below.
        std::thread([state, object, body = std::move(body)]() mutable {
            AdoptThreadState(std::move(state));
            DWORD exitCode = body();
            // Comes before End, so that whoever sees the exit code finds the mutexes already
            // abandoned and the windows dropped. The thread's holder calls it again at thread
            // exit, which then does nothing.
            EndCurrentThread();
            std::lock_guard lock(KernelLock());
            object->End(exitCode);
        }).detach();
    } catch (const std::system_error&) {
        // No thread will adopt the state or end the object, so both registrations are undone here.
        std::lock_guard lock(KernelLock());
        RemoveHandle(handle);
        DiscardThreadState(*state);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        if (threadId) *threadId = 0;
        return nullptr;
    }
    return handle;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, DWORD* threadId)
{
    // Flags are refused rather than ignored: a caller asking for a suspended thread would
    // otherwise get a running one.
    if (!start || creationFlags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread([start, parameter] { return start(parameter); }, threadId);
}

std::uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* argument, unsigned initFlag,
                              unsigned* threadId)
{
    if (!start || initFlag != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // StartThread writes the id as a DWORD into the caller's unsigned.
    static_assert(sizeof(unsigned) == sizeof(DWORD));
    HANDLE handle = StartThread([start, argument] { return static_cast<DWORD>(start(argument)); },
                                reinterpret_cast<DWORD*>(threadId));
    return reinterpret_cast<std::uintptr_t>(handle);
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    std::lock_guard lock(KernelLock());
    auto object = ObjectOf<ThreadObject>(thread);
    if (!object || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

// The first call on a thread the platform did not start registers it, taking the kernel lock.
DWORD GetCurrentThreadId() { return CurrentThread().id; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ULONGLONG GetTickCount64()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Keeps the low 32 bits. Unsigned differences survive the wrap: from 4294967290 to 4 is 10 ms.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void GetLocalTime(SYSTEMTIME* time)
{
    if (!time) return;
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(millis < 0 ? millis + 1000 : millis);
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }
