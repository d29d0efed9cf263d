#include "DeviceModel/parameters/KeptLanguageText.h"

#include "dtm/runtime/text/LanguageSupport.h"

_bstr_t CKeptLanguageText::Text() const
{
    // The revision is taken before the look-up: a change in between gives a text newer than
    // the revision kept with it, which the next request then looks up again.
    const std::uint64_t revision = GetLanguageSupport()->GetRevision();
    CAutoLock lock(m_lock);
    if (!m_kept || m_revision != revision) {
        m_keptText = _bstr_t(m_text.Text());
        m_revision = revision;
        m_kept = true;
    }
    return m_keptText;
}
