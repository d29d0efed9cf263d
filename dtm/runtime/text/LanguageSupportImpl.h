// The language text table over an ordered map, filled from language files.
//
// Language file: a "languages" element anywhere with one "language" child per language
// (attributes lcid and code), and any number of elements with a "key" attribute, each with
// one "locale" child per language (attribute code, the text as content). Other element
// names, the root and the nesting are free.
//
// Packed language file (little-endian): the LCID as 32-bit unsigned, then records of a
// signed 32-bit key length n in UTF-16 code units, the key, a NUL code unit, a signed 32-bit
// text length m, the text and a NUL code unit.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <string_view>

#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/text/LanguageSupport.h"

struct LanguageFile;

class CLanguageSupportImpl : public CLanguageSupport {
public:
    CLanguageSupportImpl();
    CLanguageSupportImpl(const CLanguageSupportImpl&) = delete;
    CLanguageSupportImpl& operator=(const CLanguageSupportImpl&) = delete;
    ~CLanguageSupportImpl() override;

    bool HasText(const _bstr_t& key) const override;
    bool FindText(std::wstring_view key, std::wstring& text) const override;
    std::uint64_t GetRevision() const override { return revision_.load(std::memory_order_acquire); }
    void SetLanguageFromFile(const _bstr_t& path, const _bstr_t& lcid, bool keep) override;
    void SetLanguageFromBinaryFile(const _bstr_t& path, bool keep) override;
    bool IsLanguageListed(const _bstr_t& path, const _bstr_t& lcid) override;
    void SetLanguageFromString(const _bstr_t& xml, const _bstr_t& lcid, bool keep) override;
    _bstr_t GetText(const _bstr_t& key) const override;
    _bstr_t GetErrorTextKey(WORD code) const override;
    _bstr_t GetLanguage() const override;
    void Clear() override;
    void SetMissingTextMarker(const _bstr_t& marker) override;
    void SetText(const _bstr_t& key, const _bstr_t& text) override;

private:
    // Finds the language in the file (520 when it is not listed), then stores its texts.
    void LoadTexts(const LanguageFile& file, const _bstr_t& lcid, bool keep, const _bstr_t& location);
    // Counts a change of the table once the changing call ends, whether it succeeds or not
    // (a failure may have changed part of it). Made while holding the lock.
    class Change {
    public:
        explicit Change(std::atomic<std::uint64_t>& revision) : revision_(revision) {}
        ~Change() { revision_.fetch_add(1, std::memory_order_release); }
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        std::atomic<std::uint64_t>& revision_;
    };

    std::wstring sourcePath_;
    std::wstring language_;
    std::map<std::wstring, std::wstring, std::less<>> texts_;
    mutable Threading::CCriticalSection lock_;
    std::wstring marker_ = L"##";
    std::atomic<std::uint64_t> revision_{0};
};
