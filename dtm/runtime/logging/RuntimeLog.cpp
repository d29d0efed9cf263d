/*
 * Forwards entries and level queries to the logger that GetLogger() returns at each call,
 * narrowing the level to int.
 */
#include "dtm/runtime/logging/RuntimeLog.h"

#include "dtm/runtime/logging/Logger.h"

void RuntimeLog(long level, const _bstr_t& context, const _bstr_t& location, const _bstr_t& description,
                const _bstr_t& detail) noexcept
{
    GetLogger()->Log(static_cast<int>(level), context, location, description, detail);
}

bool IsRuntimeLogged(long level) noexcept { return GetLogger()->IsLogged(static_cast<int>(level)); }
