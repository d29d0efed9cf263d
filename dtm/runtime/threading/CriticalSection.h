// Owner of a re-entrant critical section, and its scope guard.
#pragma once

#include "platform/win32/Synchronization.h"

namespace Threading {

class CCriticalSection {
public:
    CCriticalSection() { ::InitializeCriticalSection(&section_); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    virtual ~CCriticalSection() { ::DeleteCriticalSection(&section_); }

    void Enter() { ::EnterCriticalSection(&section_); }
    void Leave() { ::LeaveCriticalSection(&section_); }
    // Enters when no other thread holds the section; whether it entered.
    bool TryEnter() { return ::TryEnterCriticalSection(&section_) != FALSE; }
    CRITICAL_SECTION* Get() { return &section_; }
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
    explicit CAutoLock(CRITICAL_SECTION* section) : section_(section)
    {
        if (section_) ::EnterCriticalSection(section_);
    }
    explicit CAutoLock(Threading::CCriticalSection* section) : CAutoLock(section ? section->Get() : nullptr) {}
    explicit CAutoLock(Threading::CCriticalSection& section) : CAutoLock(section.Get()) {}
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;
    ~CAutoLock() { Unlock(); }

    void Unlock()
    {
        if (section_) ::LeaveCriticalSection(section_);
        section_ = nullptr;
    }

private:
    CRITICAL_SECTION* section_;
};
