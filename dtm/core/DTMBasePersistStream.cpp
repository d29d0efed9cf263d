// The DTM class's answers to IPersistStreamInit: the frame stores and restores the DTM through
// the persistence manager's image. Null pointers answer E_POINTER; failures answer E_FAIL
// (IsDirty: S_FALSE) after the call frame has logged them.
#include "dtm/core/DTMBase.h"

#include "dtm/core/DTMStateMachine.h"
#include "dtm/interfaces/IDTMServiceObject.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"

HRESULT CDTMBase::_GetClassID(CLSID* classId)
{
    const FdtCall call{};
    return StreamCall(call, classId != nullptr, [&] { *classId = Callback_GetClassID(); });
}

HRESULT CDTMBase::_IsDirty()
{
    const FdtCall call{};
    bool dirty = false;
    const HRESULT hr = StreamCall(call, true, [&] { dirty = Persistence().IsDirty(); }, S_FALSE);
    return hr == S_OK && dirty ? S_OK : S_FALSE;
}

// A failed load leaves the state as it was.
HRESULT CDTMBase::_Load(IStream* stream)
{
    const FdtCall call{DTMCondition::PersistLoad};
    return StreamCall(call, stream != nullptr, [&] {
        try {
            Persistence().Load(stream);
        } catch (...) {
            // The frame learns why its stored DTM is refused; the log keeps the whole trace.
            ConvertCurrentException(call.location.At()).SetErrorInfo(GUID_NULL, GUID_NULL);
            throw;
        }
        SetState(DTMState::ExistingCreated, false, L"");
    });
}

HRESULT CDTMBase::_Save(IStream* stream, BOOL clearDirty)
{
    const FdtCall call{DTMCondition::PersistSave};
    return StreamCall(call, stream != nullptr,
                      [&] { Persistence().Save(stream, clearDirty != FALSE); });
}

// The exact length of the image that the next Save writes.
HRESULT CDTMBase::_GetSizeMax(ULARGE_INTEGER* size)
{
    const FdtCall call{};
    if (size) size->QuadPart = 0;
    return StreamCall(call, size != nullptr,
                      [&] { size->QuadPart = Persistence().GetDataSize(); });
}

// The device type, the device model and the first image come with IDtm::InitNew.
HRESULT CDTMBase::_InitNew()
{
    const FdtCall call{FixedLocation(L"CDTMBase::_InitNew (IPersistInit)"), DTMCondition::PersistInitNew};
    return StreamCall(call, true, [&] { SetState(DTMState::NewCreated, false, L""); });
}
