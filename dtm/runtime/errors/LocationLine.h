// A location line that is made only when a line is written: a helper that raises or logs for
// its caller takes one (defaulted, so that the caller passes nothing) and keeps the cost of a
// source location, two pointers, until it reports.
#pragma once

#include <source_location>
#include <string>

#include "platform/com/Bstr.h"

class LocationLine {
public:
    // The calling function's own line: its name taken from the source location.
    LocationLine(std::source_location where = std::source_location::current()) noexcept : where_(where) {}
    // A function text that frames, documents or log readers match, with the caller's file and line
    // (FixedLocation makes one).
    LocationLine(const wchar_t* function, std::source_location where) noexcept : function_(function), where_(where) {}

    // "Function (./file:line)".
    _bstr_t Format() const;
    operator _bstr_t() const { return Format(); }
    // The function text alone: the fixed one or the name at the source location.
    std::wstring Function() const;
    std::source_location Where() const noexcept { return where_; }
    // The same function's line at another place in it (where it raises): a fixed text stays.
    LocationLine At(std::source_location here = std::source_location::current()) const noexcept
    {
        return function_ ? LocationLine(function_, here) : LocationLine(here);
    }

private:
    const wchar_t* function_ = nullptr;
    std::source_location where_;
};

// The calling function's name alone, for a log entry whose text names the function.
inline std::wstring CurrentFunction(std::source_location where = std::source_location::current())
{
    return LocationLine(where).Function();
}
