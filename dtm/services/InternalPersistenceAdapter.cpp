/*
 * Passes the questions of persistence on to the status and device type given to Initialize, and
 * answers with empty, zero or false values while these are null. A change can come from the
 * adapter's own flag or from the device type's dirty mark.
 */
#include "dtm/services/InternalPersistenceAdapter.h"

#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/xml/DeviceType.h"

void CInternalPersistenceAdapter::Initialize(IDTMStatus* status, CDeviceType* deviceType)
{
    m_status = status;
    m_deviceType = deviceType;
}

bool CInternalPersistenceAdapter::IsModified() { return m_modified || (m_deviceType && m_deviceType->IsDirty()); }

void CInternalPersistenceAdapter::ClearModified()
{
    m_modified = false;
    // IsModified joins both marks, so clearing the flag alone would leave a dirty device type
    // reported as modified.
    if (m_deviceType) m_deviceType->ClearDirty();
}

_bstr_t CInternalPersistenceAdapter::GetDeviceTypeXML() { return m_deviceType ? m_deviceType->WriteToXML() : L""; }
LONG CInternalPersistenceAdapter::GetDataSetState() { return m_status ? m_status->GetDataSetState() : 0; }
bool CInternalPersistenceAdapter::GetModifiedInDevice() { return m_status && m_status->GetIsModifiedInDevice(); }

void CInternalPersistenceAdapter::SetModifiedInDevice(bool modified)
{
    if (m_status) m_status->SetIsModifiedInDevice(modified);
}

void CInternalPersistenceAdapter::SetDataSetState(LONG state)
{
    if (m_status) m_status->SetDataSetState(state);
}

void CInternalPersistenceAdapter::AssignDeviceType(CDeviceType& deviceType)
{
    // Copies into the existing object; the pointer held here stays the same.
    if (m_deviceType) deviceType.CopyTo(*m_deviceType);
}

bool CInternalPersistenceAdapter::IsDeviceTypeEmpty() { return !m_deviceType || !m_deviceType->GetElement(); }
