#include "dtm/services/ServiceHandlers.h"

#include <string>

#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"

_bstr_t LogContextOf(IDTMStatus* status) noexcept
{
    if (!status) return _bstr_t();
    try {
        return status->GetTag();
    } catch (...) {
        return _bstr_t();
    }
}

bool RunLogged(IDTMStatus* status, const std::function<void()>& body, LocationLine where) noexcept
{
    try {
        body();
        return true;
    } catch (...) {
        // Through the runtime's log, as every entry of the services.
        try {
            LogCaughtException(LOG_LEVEL_ERROR, LogContextOf(status), where);
        } catch (...) {
            // The context could not be made: nothing is left to report to.
        }
        return false;
    }
}

void LogFrameFailure(IDTMStatus* status, const LocationLine& operation, const wchar_t* description, HRESULT hr) noexcept
{
    try {
        RuntimeLog(LOG_LEVEL_ERROR, LogContextOf(status), operation.Format(), description,
                   std::to_wstring(static_cast<long>(hr)).c_str());
    } catch (...) {
        // The log of a failure must not fail the caller.
    }
}
