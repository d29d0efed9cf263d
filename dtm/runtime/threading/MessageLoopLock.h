// A re-entrant lock whose wait keeps the waiting thread's messages and incoming calls moving: a
// thread that holds it may call into the waiting thread's apartment without deadlock.
#pragma once

#include "dtm/runtime/threading/Mutex.h"

namespace Threading {

class CMessageLoopLock {
public:
    CMessageLoopLock() : mutex_(false) {}
    CMessageLoopLock(const CMessageLoopLock&) = delete;
    CMessageLoopLock& operator=(const CMessageLoopLock&) = delete;
    virtual ~CMessageLoopLock() = default;

    // Waits without limit, serving messages; an owner that ended without leaving gives it up.
    void Enter();
    void Leave() { mutex_.Release(); }

private:
    CMutex mutex_;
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
