#include "platform/win32/ThreadState.h"

#include <atomic>
#include <unordered_map>

#include "platform/base/ProcessLifetime.h"

namespace quillon::win32 {
namespace {

// kernel lock
std::unordered_map<DWORD, std::shared_ptr<ThreadState>>& Registry()
{
    static auto& threads = quillon::ProcessLifetime<std::unordered_map<DWORD, std::shared_ptr<ThreadState>>>(
        "threads still running at exit look themselves up");
    return threads;
}

std::atomic<void (*)(ThreadState&)> comThreadEndHook{nullptr};

// Ends the thread's use of the platform when the thread exits, also for threads that the
// platform did not start.
struct ThreadHolder {
    std::shared_ptr<ThreadState> state;
    bool ended = false;
    ~ThreadHolder() { EndCurrentThread(); }
};

ThreadHolder& Holder()
{
    thread_local ThreadHolder holder;
    return holder;
}

}  // namespace

void ThreadWake::Sleep(KernelGuard& lock, std::optional<Clock::time_point> until, bool pump)
{
    EventPump* own = pump ? pump_ : nullptr;
    lock.unlock();
    // A notification between the unlock and the park is kept by the parker and ends the park.
    if (own)
        own->Sleep(until);
    else
        parker_.Park(until);
    lock.lock();
    // Notifiers hold the lock, so every notification until now is seen by the caller's check
    // that follows; one left over would only end a later sleep for nothing.
    parker_.Clear();
}

void ThreadWake::ServePump()
{
    // Only the thread itself sets its pump, so it reads it without the lock.
    if (EventPump* own = pump_) own->Sleep(Clock::now());
}

std::shared_ptr<ThreadState> NewThreadState()
{
    static std::atomic<DWORD> nextId{1};
    auto state = std::make_shared<ThreadState>();
    state->id = nextId++;
    std::lock_guard lock(KernelLock());
    Registry().emplace(state->id, state);
    return state;
}

void AdoptThreadState(std::shared_ptr<ThreadState> state) { Holder().state = std::move(state); }

void DiscardThreadState(ThreadState& state)
{
    AssertKernelLockHeld();
    state.alive = false;
    Registry().erase(state.id);
}

ThreadState& CurrentThread()
{
    ThreadHolder& holder = Holder();
    if (!holder.state) holder.state = NewThreadState();
    return *holder.state;
}

std::shared_ptr<ThreadState> FindThread(DWORD id)
{
    AssertKernelLockHeld();
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

void SetComThreadEndHook(void (*hook)(ThreadState&)) { comThreadEndHook = hook; }

void EndCurrentThread()
{
    ThreadHolder& holder = Holder();
    if (!holder.state || holder.ended) return;
    holder.ended = true;
    ThreadState& thread = *holder.state;
    if (auto hook = comThreadEndHook.load()) hook(thread);

    std::lock_guard lock(KernelLock());
    thread.alive = false;
    for (SentMessage* message : thread.sent) {
        message->done = true;
        message->sender->wake.notify_one();
    }
    thread.sent.clear();
    thread.posted.clear();
    thread.timers.clear();
    for (const auto& owned : thread.ownedMutexes)
        if (auto mutex = owned.lock()) mutex->Abandon();
    thread.ownedMutexes.clear();
    DropThreadWindows(thread);
    Registry().erase(thread.id);
}

}  // namespace quillon::win32
