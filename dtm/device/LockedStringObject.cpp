/*
 * Each method holds the one lock while it forwards to the inner text, so a text and its modified
 * mark are read or changed by one thread at a time.
 */
#include "dtm/device/LockedStringObject.h"

void CLockedStringObject::ReadFromXML(const _bstr_t& text)
{
    CAutoLock lock(m_lock);
    m_text.ReadFromXML(text);
}

_bstr_t CLockedStringObject::WriteToXML()
{
    CAutoLock lock(m_lock);
    return m_text.WriteToXML();
}

bool CLockedStringObject::IsDirty()
{
    CAutoLock lock(m_lock);
    return m_text.IsDirty();
}

void CLockedStringObject::ClearDirty()
{
    CAutoLock lock(m_lock);
    m_text.ClearDirty();
}

void CLockedStringObject::Update(const _bstr_t& text)
{
    CAutoLock lock(m_lock);
    m_text.Update(text);
}
