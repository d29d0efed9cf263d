// What the persistence manager reads and writes of the DTM itself: its device type and its
// data-set status fields, with a modified flag of their own. None of the operations raises.
#pragma once

#include "platform/com/Bstr.h"

class CDeviceType;

class IInternalPersistenceAdapter {
public:
    virtual ~IInternalPersistenceAdapter() = default;

    // The adapter's own flag (status fields changed) or the device type's dirty flag.
    virtual bool IsModified() = 0;
    virtual void SetModified() = 0;
    // Clears the adapter's flag and the device type's.
    virtual void ClearModified() = 0;
    virtual _bstr_t GetDeviceTypeXML() = 0;
    // 0 default, 1 validModified, 2 invalidModified, 3 allDataLoaded.
    virtual LONG GetDataSetState() = 0;
    virtual bool GetModifiedInDevice() = 0;
    virtual void SetModifiedInDevice(bool modified) = 0;
    virtual void SetDataSetState(LONG state) = 0;
    // The DTM's device type takes the content of the loaded one.
    virtual void AssignDeviceType(CDeviceType& deviceType) = 0;
    // True while the DTM's device type holds no document.
    virtual bool IsDeviceTypeEmpty() = 0;
};
