/*
 * Grants a lock by COM logical thread id, so nested calls of one chain can enter again. Lock
 * counts the caller as pending, then takes the lock or waits; the last Unlock signals the event if
 * callers are pending. The critical section guards the owner and counts but is left before the
 * wait, since Unlock needs it to signal.
 */
#include "dtm/runtime/threading/LogicalThreadLock.h"

#include <stdexcept>

#include "dtm/runtime/environment/OsAbstraction.h"
#include "platform/com/Apartment.h"

namespace Threading {

CLogicalThreadLock::CLogicalThreadLock() : event_(false, false) {}

void CLogicalThreadLock::Lock()
{
    const GUID caller = COsAbstraction::Instance().GetCurrentLogicalThreadId();
    {
        CAutoLock guard(section_);
        ++pending_;
        if (TryTake(caller)) return;
    }
    // A signal set before this wait begins is not lost: the event stays signalled until one waiter
    // consumes it.
    HANDLE event = event_.GetHandle();
    DWORD index = 0;
    HRESULT hr = event ? ::CoWaitForMultipleHandles(0, INFINITE, 1, &event, &index) : E_HANDLE;
    if (hr == S_OK && index == 0) {
        CAutoLock guard(section_);
        Take(caller);
        return;
    }
    {
        CAutoLock guard(section_);
        --pending_;
    }
    event_.Reset();
    throw std::runtime_error("::WaitForEvent failed!");
}

void CLogicalThreadLock::Unlock()
{
    CAutoLock guard(section_);
    if (holds_ == 0) return;  // not held: nothing to release
    if (--holds_ == 0 && pending_ > 0) {
        owner_ = GUID{};
        event_.Set();
    }
}

bool CLogicalThreadLock::IsHeldByCaller()
{
    const GUID caller = COsAbstraction::Instance().GetCurrentLogicalThreadId();
    CAutoLock guard(section_);
    return holds_ > 0 && owner_ == caller;
}

LONG CLogicalThreadLock::GetPendingCount()
{
    CAutoLock guard(section_);
    return pending_;
}

bool CLogicalThreadLock::TryTake(const GUID& caller)
{
    // The caller is already counted, so 1 means nobody else is queued; with one waiter it reads 2.
    const bool freeAndAlone = pending_ == 1 && holds_ == 0;
    const bool reentry = holds_ > 0 && owner_ == caller;
    if (!freeAndAlone && !reentry) return false;
    Take(caller);
    return true;
}

void CLogicalThreadLock::Take(const GUID& caller)
{
    if (holds_ == 0) owner_ = caller;
    --pending_;
    ++holds_;
}

}  // namespace Threading
