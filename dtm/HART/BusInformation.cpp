/*
 * Keeps the modified flag of a bus-address record under the record's lock; reading delegates to
 * the derived class's Parse, which sets the flag, so it is cleared only after Parse has succeeded.
 */
#include "dtm/HART/BusInformation.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"

void CBusInformation::ReadFromXML(const _bstr_t& text)
{
    CAutoLock lock(m_lock);
    try {
        Parse(text);
    } catch (...) {
        throw ConvertCurrentException(FixedLocation(L"CBusInformation::ReadFromXML"));
    }
    m_modified = false;
}

bool CBusInformation::IsDirty()
{
    CAutoLock lock(m_lock);
    return m_modified;
}

void CBusInformation::ClearDirty()
{
    CAutoLock lock(m_lock);
    m_modified = false;
}

void CBusInformation::SetModified()
{
    CAutoLock lock(m_lock);
    m_modified = true;
}
