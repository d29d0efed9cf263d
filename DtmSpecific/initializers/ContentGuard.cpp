/*
 * The exception is converted inside the handler, while it is still the current one, and logged and
 * thrown after the handler has ended.
 */
#include "DtmSpecific/initializers/ContentGuard.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"

void RunContentBody(const _bstr_t& location, const std::function<void()>& body)
{
    CBaseException error;
    try {
        body();
    } catch (...) {
        error = ConvertCurrentException(location);
    }
    if (!error.HasError()) return;
    RuntimeLog(LOG_LEVEL_ERROR, L"", error.GetLocation(), error.GetDescription(), error.GetText());
    throw error;
}
