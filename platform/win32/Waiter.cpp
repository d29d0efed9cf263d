/*
 * Blocks the calling thread until objects can be taken, a message or flag ends the wait, or the
 * deadline passes. Wait makes all its checks under the kernel lock, lists the thread as a waiter
 * on the objects and sleeps; each wake-up only runs the checks again. DeadlineAfter and
 * ResolveHandles turn a caller's timeout and handles into what a request holds.
 */
#include "platform/win32/Waiter.h"

#include <algorithm>

#include "platform/win32/MessageQueue.h"
#include "platform/win32/Threads.h"

namespace quillon::win32 {
namespace {

using Objects = std::vector<std::shared_ptr<KernelObject>>;

// kernel lock: takes what satisfies the wait; WAIT_TIMEOUT when the wait goes on.
DWORD TryAcquire(ThreadState& self, const Objects& objects, bool waitAll)
{
    AssertKernelLockHeld();
    // Without this, a wait for all of no objects would succeed at once instead of waiting for its
    // message or deadline.
    if (objects.empty()) return WAIT_TIMEOUT;
    if (!waitAll) {
        for (DWORD i = 0; i < objects.size(); ++i)
            if (objects[i]->IsSignalledFor(self))
                return (objects[i]->Acquire(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        return WAIT_TIMEOUT;
    }
    // Nothing is acquired until all are signalled, so a wait that goes on holds none of them
    // meanwhile.
    for (const auto& object : objects)
        if (!object->IsSignalledFor(self)) return WAIT_TIMEOUT;
    DWORD result = WAIT_OBJECT_0;
    for (DWORD i = 0; i < objects.size(); ++i)
        if (objects[i]->Acquire(self) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + i;
    return result;
}

std::optional<Clock::time_point> Earliest(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b)
{
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

DWORD Wait(const WaitRequest& request)
{
    ThreadState& self = CurrentThread();
    // With two objects, a message gives WAIT_OBJECT_0 + 2, just past the objects' own results.
    const DWORD messageResult = WAIT_OBJECT_0 + static_cast<DWORD>(request.objects.size());
    const bool timersCount = request.serve ? self.servesPostedMessages : (request.wakeMask & QS_TIMER) != 0;
    // Done before locking, as the pump must run without the kernel lock.
    if (request.serve || request.wakeMask) self.wake.ServePump();
    std::unique_lock lock(KernelLock());
    for (;;) {
        if (request.done && *request.done) return kWaitDone;
        if (DWORD result = TryAcquire(self, request.objects, request.waitAll); result != WAIT_TIMEOUT) return result;
        Clock::time_point now = Clock::now();
        if (request.serve) {
            // Starting over lets the flag and objects go before the next message; the deadline is
            // looked at only when nothing is left to serve.
            if (ServeOne(self, lock, now)) continue;
        } else if (request.wakeMask && MessageWaiting(self, request.wakeMask, now)) {
            return messageResult;
        }
        // Checked after the objects, so a zero timeout still tries them once.
        if (request.deadline && now >= *request.deadline) return WAIT_TIMEOUT;

        auto until = timersCount ? Earliest(request.deadline, NextTimerDue(self)) : request.deadline;
        // The lock has been held since the checks, so no signal given under it can fall between
        // them and this listing.
        for (const auto& object : request.objects) object->waiters.push_back(&self);
        self.wake.Sleep(lock, until, request.serve || request.wakeMask);
        for (const auto& object : request.objects) std::erase(object->waiters, &self);
    }
}

std::optional<Clock::time_point> DeadlineAfter(DWORD milliseconds)
{
    if (milliseconds == INFINITE) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

bool ResolveHandles(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<KernelObject>>& objects)
{
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::lock_guard lock(KernelLock());
    for (DWORD i = 0; i < count; ++i) {
        auto object = ObjectOf(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        // The reference keeps the object alive through the wait even if its handle is closed.
        // After a later bad handle, those already added stay in the list.
        objects.push_back(std::move(object));
    }
    return true;
}

}  // namespace quillon::win32
