// A lock that one COM logical thread may re-enter (a nested call of the same chain of COM
// calls, whichever thread it runs on) while every other caller waits, keeping its apartment's
// calls and messages moving. Waiters enter in the order in which they are woken; a caller that
// finds the lock free while others wait queues behind them.
#pragma once

#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/Event.h"
#include "dtm/runtime/threading/Lockable.h"
#include "platform/base/BaseTypes.h"

namespace Threading {

class CLogicalThreadLock : public ILockable {
public:
    CLogicalThreadLock();
    // The lock must be free and without waiters.
    ~CLogicalThreadLock() override = default;

    // Throws std::runtime_error when the logical thread id cannot be had or the wait fails
    // ("::WaitForEvent failed!"); the counts are then as before the call.
    void Lock() override;
    // Only by the holder: each Lock is matched by one Unlock.
    void Unlock() override;
    // Callers inside Lock that do not hold the lock yet.
    LONG GetPendingCount();
    // For the preconditions of functions that need the lock held by the calling logical thread.
    bool IsHeldByCaller();

private:
    // Under the critical section: true when the caller took the lock.
    bool TryTake(const GUID& caller);
    void Take(const GUID& caller);

    CCriticalSection section_;
    CEvent event_;  // auto-reset: wakes exactly one waiter
    GUID owner_{};
    LONG pending_ = 0;
    ULONG holds_ = 0;
};

}  // namespace Threading
