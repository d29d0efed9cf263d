// A re-entrant lock whose wait keeps the waiting thread's messages and incoming calls moving: a
// thread that holds it may call into the waiting thread's apartment without deadlock.
//
// A DTM takes such locks a few dozen times in its life (state triggers, its state machine, its
// communication), nearly always uncontended: the owner is kept in an atomic word, so taking a
// free lock or entering it again costs no kernel object; only a thread that must wait waits on
// an event (made when first needed), serving its messages. Every hold is a CMessageLoopAutoLock,
// so a thread's end, which unwinds its holds, always leaves.
#pragma once

#include <atomic>

#include "dtm/runtime/threading/Event.h"
#include "dtm/runtime/threading/Mutex.h"

namespace Threading {

class CMessageLoopLock {
public:
    CMessageLoopLock() = default;
    CMessageLoopLock(const CMessageLoopLock&) = delete;
    CMessageLoopLock& operator=(const CMessageLoopLock&) = delete;
    virtual ~CMessageLoopLock();

    // Waits without limit, serving messages.
    void Enter();
    void Leave();

private:
    bool TryTake(DWORD self);

    // The event a waiter waits on, made by the first thread that must wait.
    HANDLE Released();
    void WakeWaiter();

    std::atomic<DWORD> owner_{0};  // the owner's thread id; 0 while free
    long depth_ = 0;               // the owner's entries; only the owner touches it
    std::atomic<long> waiters_{0};
    std::atomic<HANDLE> released_{nullptr};  // auto-reset: set when the lock is left while someone waits
};

// Enters on construction, leaves on destruction.
class CMessageLoopAutoLock {
public:
    explicit CMessageLoopAutoLock(CMessageLoopLock& lock) : lock_(lock) { lock_.Enter(); }
    CMessageLoopAutoLock(const CMessageLoopAutoLock&) = delete;
    CMessageLoopAutoLock& operator=(const CMessageLoopAutoLock&) = delete;
    ~CMessageLoopAutoLock() { lock_.Leave(); }

private:
    CMessageLoopLock& lock_;
};

}  // namespace Threading
