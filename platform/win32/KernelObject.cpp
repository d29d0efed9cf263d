/*
 * Holds the state changes of events, mutexes and threads, and the table that maps handle values to
 * them. A change that can satisfy a wait notifies the threads listed as waiters, and Acquire then
 * takes the object for one of them. Handles share ownership of an object while names refer to it
 * weakly, so a name alone keeps nothing alive. Nothing here takes the kernel lock; callers do.
 */
#include "platform/win32/KernelObject.h"

#include <map>
#include <unordered_map>
#include <utility>

#include "platform/base/HashTables.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/win32/ThreadState.h"

namespace quillon::win32 {

KernelMutex& KernelLock()
{
    static auto& lock = quillon::ProcessLifetime<KernelMutex>("threads may still use it at exit");
    return lock;
}

void KernelObject::WakeWaiters() const
{
    for (ThreadState* thread : waiters) thread->wake.notify_one();
}

bool EventObject::Acquire(ThreadState&)
{
    // The first thread to take an auto-reset event clears it, so others woken by the same Set find
    // it unsignalled.
    if (!manualReset_) signalled_ = false;
    return false;
}

void EventObject::Set()
{
    signalled_ = true;
    WakeWaiters();
}

bool MutexObject::IsSignalledFor(const ThreadState& thread) const { return owner_ == 0 || owner_ == thread.id; }

bool MutexObject::Acquire(ThreadState& thread)
{
    // Only the first acquisition records the owner; repeated ones just count, so two need two
    // releases.
    if (owner_ == 0) {
        owner_ = thread.id;
        thread.ownedMutexes.push_back(weak_from_this());
    }
    ++count_;
    // Abandonment is reported once, to the next thread that takes the mutex.
    return std::exchange(abandoned_, false);
}

bool MutexObject::Release(ThreadState& thread)
{
    if (owner_ != thread.id) return false;
    if (--count_ == 0) {
        owner_ = 0;
        // Entries of mutexes that no longer exist are dropped in the same pass.
        std::erase_if(thread.ownedMutexes, [this](const std::weak_ptr<MutexObject>& m) {
            return m.expired() || m.lock().get() == this;
        });
        WakeWaiters();
    }
    return true;
}

void MutexObject::Abandon()
{
    owner_ = 0;
    count_ = 0;
    abandoned_ = true;
    WakeWaiters();
}

void ThreadObject::End(DWORD exitCode)
{
    exitCode_ = exitCode;
    ended_ = true;
    WakeWaiters();
}

namespace {

struct HandleTable {
    std::unordered_map<UINT_PTR, std::shared_ptr<KernelObject>> objects;
    UINT_PTR next = 0x100;
    std::map<std::wstring, std::weak_ptr<KernelObject>> named;
};

HandleTable& Table()
{
    static auto& table = quillon::ProcessLifetime<HandleTable>("threads may still close handles at exit");
    return table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& table = Table();
    UINT_PTR value = table.next;
    // Values run 0x100, 0x104, 0x108 and are not reused after removal, so a stale handle finds
    // nothing.
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> ObjectOf(HANDLE handle)
{
    auto& objects = Table().objects;
    auto it = objects.find(reinterpret_cast<UINT_PTR>(handle));
    return it == objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle)
{
    auto& objects = Table().objects;
    if (objects.erase(reinterpret_cast<UINT_PTR>(handle)) == 0) return false;
    ShrinkAfterErase(objects);
    return true;
}

std::shared_ptr<KernelObject> FindNamed(const std::wstring& name)
{
    auto& named = Table().named;
    auto it = named.find(name);
    if (it == named.end()) return nullptr;
    if (auto object = it->second.lock()) return object;
    // The object is gone, so its leftover entry is cleared on this lookup.
    named.erase(it);
    return nullptr;
}

// Replaces an entry of the same name, so a caller that wants the live object asks FindNamed first.
void AddNamed(const std::wstring& name, const std::shared_ptr<KernelObject>& object) { Table().named[name] = object; }

}  // namespace quillon::win32
