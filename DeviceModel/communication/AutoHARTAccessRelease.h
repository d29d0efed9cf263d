// The channel ownership of the HART access object for one scope: obtained at construction (or
// CBaseException 512 "Timeout on Device Access object occured."), given up by Release or at the
// latest by the destructor.
#pragma once

#include "platform/com/Bstr.h"

class CHartAccessSynchron;

class CAutoHARTAccessRelease {
public:
    // Without an access object the guard raises 528 "Class is not initialized".
    CAutoHARTAccessRelease(CHartAccessSynchron* access, DWORD milliseconds);
    CAutoHARTAccessRelease(const CAutoHARTAccessRelease&) = delete;
    CAutoHARTAccessRelease& operator=(const CAutoHARTAccessRelease&) = delete;
    virtual ~CAutoHARTAccessRelease();

    bool IsAcquired() const { return acquired_; }
    void Release();

private:
    CHartAccessSynchron* access_;
    bool acquired_ = false;
};
