// The language text table: the one map from text key to the text of the current language,
// shared by every DTM object of the process.
//
// Keys are upper-case keys ("UPLOAD_SERVICE_PROGRESS"), error keys ("ERROR_TEXT_" followed by
// the code) and device keys in braces. A key the table does not hold reads as the
// missing-text marker ("##") followed by the key. The loaders report failure by throwing
// CBaseException; every check that can fail comes before the table is touched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/Bstr.h"

class CLanguageSupport {
public:
    virtual ~CLanguageSupport() = default;
    virtual bool HasText(const _bstr_t& key) const = 0;
    // The key's text into text and true when the table holds the key; false (text untouched)
    // otherwise. One look-up for what HasText and GetText answer together.
    virtual bool FindText(std::wstring_view key, std::wstring& text) const = 0;
    // A number that changes with every change of the table (a load, a text set, Clear, the
    // marker), so that a text looked up before is known to be still the table's while the
    // number stays the same.
    virtual std::uint64_t GetRevision() const = 0;
    // Loads the language lcid ("1033") from a language file. keep=false empties the table
    // first; keep=true adds over the texts already there. The same path and language as the
    // last load do nothing. 526: not well-formed; 519: no document; 520: lcid not listed.
    virtual void SetLanguageFromFile(const _bstr_t& path, const _bstr_t& lcid, bool keep) = 0;
    // Loads a packed language file (its language is in the file). The path of the last load
    // does nothing. The open error's number; 515: 4 GiB or more; 581: a malformed record.
    virtual void SetLanguageFromBinaryFile(const _bstr_t& path, bool keep) = 0;
    // Whether the language file lists the LCID among its languages, with or without texts. The
    // file is read once with its texts; the file and language the table holds are answered
    // without looking at the file. Raises what SetLanguageFromFile raises for the file.
    virtual bool IsLanguageListed(const _bstr_t& path, const _bstr_t& lcid) = 0;
    // As SetLanguageFromFile from a text, always loaded.
    virtual void SetLanguageFromString(const _bstr_t& xml, const _bstr_t& lcid, bool keep) = 0;
    // The text of the key, or the marker followed by the key.
    virtual _bstr_t GetText(const _bstr_t& key) const = 0;
    // "ERROR_TEXT_" followed by the code in decimal.
    virtual _bstr_t GetErrorTextKey(WORD code) const = 0;
    // The current language's LCID in decimal; empty before the first load and after Clear.
    virtual _bstr_t GetLanguage() const = 0;
    // Empties the table, the source path and the language; the marker stays.
    virtual void Clear() = 0;
    virtual void SetMissingTextMarker(const _bstr_t& marker) = 0;
    virtual void SetText(const _bstr_t& key, const _bstr_t& text) = 0;
};

// The process-wide table; never null.
CLanguageSupport* GetLanguageSupport();
// The text of the key in the current language of the process-wide table.
_bstr_t GetLanguageText(const _bstr_t& key);
