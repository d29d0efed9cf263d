// The one place where runtime support writes to the log: level (1 error ... 5 library trace),
// context, location line, description and detail text, as the file logger takes them.
#pragma once

#include "platform/com/Bstr.h"

void RuntimeLog(long level, const _bstr_t& context, const _bstr_t& location, const _bstr_t& description,
                const _bstr_t& detail) noexcept;
