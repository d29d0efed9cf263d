/*
 * Gives Win32-style events, mutexes, waits and critical sections over two separate mechanisms.
 * Handle calls look up or change shared kernel objects under the one kernel lock and report
 * failure through the last error. Waits turn their handles into a request of objects and a
 * deadline, and hand it to Wait. Critical sections use neither handles nor that lock: each keeps a
 * recursive mutex in its own storage, which must be initialized before it is entered and deleted
 * last.
 */
#include "platform/win32/Synchronization.h"

#include "platform/win32/Threads.h"
#include "platform/win32/Waiter.h"

using namespace quillon::win32;

namespace {

// Creates the object, or opens the living one of that name when it is of the same kind.
template <class T, class Make>
HANDLE CreateObject(LPCWSTR name, Make make)
{
    // Held from the lookup to the insertion, so that two threads creating the same name cannot
    // both find it free and make two objects.
    std::lock_guard lock(KernelLock());
    if (name && *name) {
        if (auto existing = FindNamed(name)) {
            if (!std::dynamic_pointer_cast<T>(existing)) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            SetLastError(ERROR_ALREADY_EXISTS);
            return InsertHandle(std::move(existing));
        }
    }
    std::shared_ptr<T> object = make();
    if (name && *name) AddNamed(name, object);
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::move(object));
}

// The action runs with the kernel lock held, and its result is returned as it is: an action that
// fails sets the last error itself.
template <class T, class Action>
BOOL WithObject(HANDLE handle, Action action)
{
    std::lock_guard lock(KernelLock());
    auto object = ObjectOf<T>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return action(*object);
}

std::recursive_mutex& MutexOf(LPCRITICAL_SECTION section)
{
    // The storage is declared as bytes; launder gives a valid pointer to the mutex built in them
    // by placement new.
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->storage));
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    // The lambda runs only for a new event, so opening an existing one ignores both flags.
    return CreateObject<EventObject>(
        name, [&] { return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE); });
}

BOOL SetEvent(HANDLE event)
{
    return WithObject<EventObject>(event, [](EventObject& e) {
        e.Set();
        return TRUE;
    });
}

BOOL ResetEvent(HANDLE event)
{
    return WithObject<EventObject>(event, [](EventObject& e) {
        e.Reset();
        return TRUE;
    });
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    ThreadState& self = CurrentThread();
    bool created = false;
    HANDLE handle = CreateObject<MutexObject>(name, [&] {
        created = true;
        return std::make_shared<MutexObject>();
    });
    // An existing mutex opened by name leaves `created` false, and the caller does not become its
    // owner here, whatever initialOwner says.
    if (handle && created && initialOwner) {
        std::lock_guard lock(KernelLock());
        if (auto mutex = ObjectOf<MutexObject>(handle)) mutex->Acquire(self);
    }
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    ThreadState& self = CurrentThread();
    return WithObject<MutexObject>(mutex, [&](MutexObject& m) {
        if (m.Release(self)) return TRUE;
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    });
}

BOOL CloseHandle(HANDLE handle)
{
    std::lock_guard lock(KernelLock());
    if (RemoveHandle(handle)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    WaitRequest request;
    if (count == 0 || !ResolveHandles(count, handles, request.objects)) {
        // A count of zero never reaches ResolveHandles, so its error is set here.
        if (count == 0) SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    request.waitAll = waitAll != FALSE;
    request.deadline = DeadlineAfter(milliseconds);
    return Wait(request);
}

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    new (section->storage) std::recursive_mutex;
    section->owner.store(std::thread::id(), std::memory_order_relaxed);
    section->depth = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD)
{
    InitializeCriticalSection(section);
    return TRUE;
}

namespace {

void TakeOwnership(LPCRITICAL_SECTION section)
{
    // Runs with the mutex held. The first entry (depth 0 to 1) records the owner; a nested one (1
    // to 2) only counts.
    if (section->depth++ == 0) section->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

}  // namespace

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    MutexOf(section).lock();
    TakeOwnership(section);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (!MutexOf(section).try_lock()) return FALSE;
    TakeOwnership(section);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    // Cleared before the unlock: afterwards the next holder may already have stored its id, which
    // this would erase.
    if (--section->depth == 0) section->owner.store(std::thread::id(), std::memory_order_relaxed);
    MutexOf(section).unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section).~recursive_mutex(); }
