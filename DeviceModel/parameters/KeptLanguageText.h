// A language text asked for again and again (a progress title on every step of a run, a
// response code's description with every answer): looked up once and kept while the
// process-wide language table stays as it was. Any change of the table (another language, a
// text set, a clear) makes the next request look the text up again, so a kept text is always
// the one a fresh look-up would give.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "DeviceModel/parameters/ParameterTexts.h"
#include "platform/com/Bstr.h"

class CKeptLanguageText {
public:
    // The key and the English text must outlive the kept text.
    explicit CKeptLanguageText(ParameterText text) : m_text(text) {}
    CKeptLanguageText(const CKeptLanguageText&) = delete;
    CKeptLanguageText& operator=(const CKeptLanguageText&) = delete;

    // What ParameterText::Text gives now, as text or as a BSTR for a call that takes one. Any
    // thread may ask.
    std::wstring Text() const;
    _bstr_t Bstr() const;

private:
    // Looks the text up again when the table changed since it was kept. Called holding m_lock.
    void Refresh() const;

    ParameterText m_text;
    // A plain mutex: every DTM has a few kept texts, and this one costs nothing to make.
    mutable std::mutex m_lock;
    mutable bool m_kept = false;           // guarded by m_lock, as are the three below
    mutable std::uint64_t m_revision = 0;  // the table's revision the text was looked up at
    mutable std::wstring m_keptText;
    mutable _bstr_t m_keptBstr;
};
