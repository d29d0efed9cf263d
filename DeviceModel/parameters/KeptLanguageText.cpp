#include "DeviceModel/parameters/KeptLanguageText.h"

#include "dtm/runtime/text/LanguageSupport.h"

std::wstring CKeptLanguageText::Text() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    Refresh();
    return m_keptText;
}

_bstr_t CKeptLanguageText::Bstr() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    Refresh();
    return m_keptBstr;
}

void CKeptLanguageText::Refresh() const
{
    // The revision is taken before the look-up: a change in between gives a text newer than
    // the revision kept with it, which the next request then looks up again.
    const std::uint64_t revision = GetLanguageSupport()->GetRevision();
    if (m_kept && m_revision == revision) return;
    m_keptText = m_text.Text();
    m_keptBstr = _bstr_t(m_keptText);
    m_revision = revision;
    m_kept = true;
}
