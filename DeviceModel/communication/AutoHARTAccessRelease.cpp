#include "DeviceModel/communication/AutoHARTAccessRelease.h"

#include "dtm/HART/HartAccessSynchron.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/errors/FixedLocation.h"

CAutoHARTAccessRelease::CAutoHARTAccessRelease(CHartAccessSynchron* access, DWORD milliseconds) : access_(access)
{
    // Taken for every transaction: the location's text is made only for a failure.
    const auto location = [] { return FixedLocation(L"CAutoHARTAccessRelease::CAutoHARTAccessRelease"); };
    if (!access_) throw CBaseException(location(), ErrorCode::ClassNotInitialized, _bstr_t());
    if (!access_->ObtainOwnership(milliseconds))
        throw CBaseException(location(), L"Timeout on Device Access object occured.", _bstr_t());
    acquired_ = true;
}

CAutoHARTAccessRelease::~CAutoHARTAccessRelease()
{
    try {
        Release();
    } catch (...) {
        // The access object reports a failed release itself; a destructor must not throw.
    }
}

void CAutoHARTAccessRelease::Release()
{
    if (!acquired_) return;
    acquired_ = false;
    access_->ReleaseOwnership();
}
