// The one place where runtime support writes to the log: level (1 error ... 5 library trace),
// context, location line, description and detail text, as the file logger takes them.
#pragma once

#include <source_location>

#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/logging/Logger.h"
#include "platform/com/Bstr.h"

void RuntimeLog(long level, const _bstr_t& context, const _bstr_t& location, const _bstr_t& description,
                const _bstr_t& detail) noexcept;
// Whether RuntimeLog writes an entry of the level now: a caller whose texts cost something to make
// asks first.
bool IsRuntimeLogged(long level) noexcept;

// Inside a catch block: describes the exception being handled as the standard handlers do (a
// CBaseException or an adapter with its own location, every other kind with the handler's
// location) and writes it as one entry at the level with the context. The handler's location is
// the calling function's unless given. Never throws: a failure of the report is not reported.
void LogCaughtException(long level, const _bstr_t& context, const _bstr_t& handlerLocation) noexcept;
void LogCaughtException(long level, const _bstr_t& context = _bstr_t(),
                        std::source_location where = std::source_location::current()) noexcept;
// The same at a location line a helper took for its caller, made inside the report.
void LogCaughtException(long level, const _bstr_t& context, const LocationLine& where) noexcept;
// The same with the handler named: "handler (./file:line)" of the caller or of where.
void LogCaughtException(long level, const _bstr_t& context, const wchar_t* handler,
                        std::source_location where = std::source_location::current()) noexcept;
