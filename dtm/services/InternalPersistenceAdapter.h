// The persistence manager's view of the DTM itself: the DTM's device type and its data-set
// status, read and written through the DTM's status, with a modified flag of its own that is set
// at construction, so that a new DTM counts as changed.
#pragma once

#include <atomic>

#include "dtm/interfaces/IInternalPersistenceAdapter.h"

class CDeviceType;
class IDTMStatus;

class CInternalPersistenceAdapter : public IInternalPersistenceAdapter {
public:
    CInternalPersistenceAdapter() = default;

    // Both outlive the adapter; neither is owned.
    void Initialize(IDTMStatus* status, CDeviceType* deviceType);

    bool IsModified() override;
    void SetModified() override { m_modified = true; }
    void ClearModified() override;
    _bstr_t GetDeviceTypeXML() override;
    LONG GetDataSetState() override;
    bool GetModifiedInDevice() override;
    void SetModifiedInDevice(bool modified) override;
    void SetDataSetState(LONG state) override;
    void AssignDeviceType(CDeviceType& deviceType) override;
    bool IsDeviceTypeEmpty() override;

private:
    IDTMStatus* m_status = nullptr;
    CDeviceType* m_deviceType = nullptr;
    // Set by the status setters on the frame's thread and the worker, read by the persistence
    // manager on either.
    std::atomic<bool> m_modified{true};
};
