// Owner of a re-entrant critical section, and its scope guard. Each hold counts for the
// calling thread's outgoing calls (COutgoingCalls): none is made while the thread holds one.
// Only the thread that entered may leave: a leave by any other thread is a failed check and
// leaves the section as it was.
#pragma once

#include "dtm/runtime/logging/Check.h"
#include "dtm/runtime/threading/OutgoingCalls.h"
#include "platform/win32/Synchronization.h"

namespace Threading {

class CCriticalSection {
public:
    CCriticalSection() { ::InitializeCriticalSection(&section_); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    virtual ~CCriticalSection() { ::DeleteCriticalSection(&section_); }

    void Enter()
    {
        ::EnterCriticalSection(&section_);
        COutgoingCalls::Entered();
    }
    void Leave()
    {
        QUILLON_CHECK(IsHeldByCaller(), return);
        ::LeaveCriticalSection(&section_);
        COutgoingCalls::Left();
    }
    // Enters when no other thread holds the section; whether it entered.
    bool TryEnter()
    {
        if (::TryEnterCriticalSection(&section_) == FALSE) return false;
        COutgoingCalls::Entered();
        return true;
    }
    // For the preconditions of functions that need the section held.
    bool IsHeldByCaller() const { return ::IsCriticalSectionHeldByCaller(&section_); }

private:
    CRITICAL_SECTION section_;
};

}  // namespace Threading

// Enters the critical section on construction and leaves it on Unlock or destruction,
// whichever comes first. A null section is ignored.
class CAutoLock {
public:
    explicit CAutoLock(Threading::CCriticalSection* section) : section_(section)
    {
        if (section_) section_->Enter();
    }
    explicit CAutoLock(Threading::CCriticalSection& section) : CAutoLock(&section) {}
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;
    ~CAutoLock() { Unlock(); }

    void Unlock()
    {
        Threading::CCriticalSection* section = section_;
        section_ = nullptr;
        if (section) section->Leave();
    }

private:
    Threading::CCriticalSection* section_;
};
