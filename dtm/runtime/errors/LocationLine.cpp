/*
 * Makes the location text on demand; a fixed function text, even an empty one, takes precedence
 * over the source location.
 */
#include "dtm/runtime/errors/LocationLine.h"

#include "dtm/runtime/errors/BaseException.h"

_bstr_t LocationLine::Format() const { return function_ ? FormatLocation(function_, where_) : CurrentLocation(where_); }

std::wstring LocationLine::Function() const
{
    return function_ ? std::wstring(function_) : FunctionNameOf(where_.function_name());
}
