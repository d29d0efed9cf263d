// A location line whose function text is fixed: frames, documents and log readers match it, so
// it stays exactly as written wherever the code around it moves (an empty text, where the
// handler's line names no function, included). Every other location line is derived from the
// source location: CurrentLocation(), a LocationLine a helper takes by default, or
// LogCaughtException without a handler text.
#pragma once

#include <source_location>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/LocationLine.h"

// Made into its text only when a line is written; it converts to the text where one is needed.
inline LocationLine FixedLocation(const wchar_t* function, std::source_location where = std::source_location::current())
{
    return LocationLine(function, where);
}

// The same with a fixed source file text and line as well.
inline _bstr_t FixedLocation(const wchar_t* function, const wchar_t* sourceFile, unsigned long line)
{
    return FormatLocation(function, sourceFile, line);
}
