// The one log of the DTM library, reached through GetLogger.
//
// Levels run from 1 (error) to 5 (library trace); an entry is written when its level is at
// or below the configured level. Nothing is written anywhere before the logger has been
// configured once.
#pragma once

#include "platform/com/Bstr.h"

constexpr int LOG_LEVEL_ERROR = 1;
constexpr int LOG_LEVEL_WARNING = 2;
constexpr int LOG_LEVEL_INFO = 3;
constexpr int LOG_LEVEL_TRACE = 4;
constexpr int LOG_LEVEL_LIBRARY_TRACE = 5;

// The texts are plain wide pointers so that a call whose level is filtered out costs no
// copies; a null text counts as empty. None of the operations throws.
class CLogger {
public:
    // The text and "\n" as one entry, without level filtering; false while unconfigured.
    virtual bool Write(const wchar_t* text) = 0;
    // One entry: "Level: n[, context]", then location, description and text on lines of
    // their own. False when unconfigured or filtered out.
    virtual bool Log(int level, const wchar_t* context, const wchar_t* location, const wchar_t* description,
                     const wchar_t* text) = 0;
    // Whether an entry of the level would be written now: a caller whose texts cost something to
    // make (a location, a document) asks first. Without an answer of its own, a logger says yes.
    virtual bool IsLogged(int /*level*/) const { return true; }
    // Takes a "Configuration" element as XML text; only the first successful call counts.
    // Returns whether the logger is configured.
    virtual bool Configure(const wchar_t* configuration) = 0;
    virtual ~CLogger() = default;
};

// The process-wide logger; never null.
CLogger* GetLogger();

// Sets level from one of the names "LOG_LEVEL_ERROR" ... "LOG_LEVEL_LIBRARY_TRACE" (exact,
// case-sensitive); any other text gives 1.
void ParseLogLevel(const _bstr_t& text, int& level);
