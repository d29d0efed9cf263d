// A language text asked for again and again (a progress title on every step of a run): looked
// up once and kept while the process-wide language table stays as it was. Any change of the
// table (another language, a text set, a clear) makes the next request look the text up
// again, so a kept text is always the one a fresh look-up would give.
#pragma once

#include <cstdint>

#include "DeviceModel/parameters/ParameterTexts.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "platform/com/Bstr.h"

class CKeptLanguageText {
public:
    explicit CKeptLanguageText(ParameterText text) : m_text(text) {}
    CKeptLanguageText(const CKeptLanguageText&) = delete;
    CKeptLanguageText& operator=(const CKeptLanguageText&) = delete;

    // What ParameterText::Text gives now. Any thread may ask.
    _bstr_t Text() const;

private:
    ParameterText m_text;
    mutable Threading::CCriticalSection m_lock;
    mutable bool m_kept = false;         // guarded by m_lock
    mutable std::uint64_t m_revision = 0;  // the table's revision the kept text was looked up at
    mutable _bstr_t m_keptText;
};
