// Kernel objects behind handles (events, mutexes, threads) and the handle table. Internal to
// the platform library: the system's code reaches them through the Win32-shaped functions.
#pragma once

#include <atomic>
#include <cassert>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "platform/win32/Win32Types.h"

namespace quillon::win32 {

struct ThreadState;

// One lock guards every kernel object, message queue, window and apartment, so that a wait on
// several of them sees one consistent state. Nothing that runs the system's code holds it. It
// knows its holder, so that a function called with it held asserts that it is.
// The thread's wake-ups deferred while it held the kernel lock (in Parker.cpp).
bool HasDeferredWakes();
void WakeDeferred();

class KernelMutex {
public:
    void lock()
    {
        mutex_.lock();
        holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock()
    {
        if (!mutex_.try_lock()) return false;
        holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock()
    {
        holder_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
        if (HasDeferredWakes()) WakeDeferred();
    }
    bool HeldByCaller() const { return holder_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> holder_{};
};
using KernelGuard = std::unique_lock<KernelMutex>;

KernelMutex& KernelLock();
// The precondition of a function that is called with the kernel lock held.
inline void AssertKernelLockHeld() { assert(KernelLock().HeldByCaller()); }

// Everything below is called with the kernel lock held.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual bool IsSignalledFor(const ThreadState& thread) const = 0;
    // Takes the object for a thread whose wait it satisfied; true when that was an abandoned mutex.
    virtual bool Acquire(ThreadState&) { return false; }
    void WakeWaiters() const;

    std::vector<ThreadState*> waiters;  // threads blocked in a wait that includes this object
};

class EventObject : public KernelObject {
public:
    EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}
    bool IsSignalledFor(const ThreadState&) const override { return signalled_; }
    bool Acquire(ThreadState&) override;
    void Set();
    void Reset() { signalled_ = false; }

private:
    bool manualReset_;
    bool signalled_;
};

class MutexObject : public KernelObject, public std::enable_shared_from_this<MutexObject> {
public:
    bool IsSignalledFor(const ThreadState& thread) const override;
    bool Acquire(ThreadState& thread) override;
    bool Release(ThreadState& thread);  // false when the thread does not own it
    void Abandon();                     // its owner ended without releasing it

private:
    DWORD owner_ = 0;  // thread id, 0 when free
    DWORD count_ = 0;  // recursion depth of the owner
    bool abandoned_ = false;
};

class ThreadObject : public KernelObject {
public:
    explicit ThreadObject(DWORD id) : id_(id) {}
    bool IsSignalledFor(const ThreadState&) const override { return ended_; }
    void End(DWORD exitCode);
    DWORD ExitCode() const { return ended_ ? exitCode_ : STILL_ACTIVE; }
    DWORD Id() const { return id_; }

private:
    DWORD id_;
    bool ended_ = false;
    DWORD exitCode_ = 0;
};

// The handle table. A handle value is never handed out twice in a process.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> ObjectOf(HANDLE handle);
template <class T>
std::shared_ptr<T> ObjectOf(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(ObjectOf(handle));
}
bool RemoveHandle(HANDLE handle);

// Named objects: the live object of that name, or null.
std::shared_ptr<KernelObject> FindNamed(const std::wstring& name);
void AddNamed(const std::wstring& name, const std::shared_ptr<KernelObject>& object);

}  // namespace quillon::win32
