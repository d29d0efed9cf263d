#include "dtm/xml/CaughtExceptionLog.h"

#include "dtm/runtime/BaseException.h"
#include "dtm/runtime/Logger.h"

void LogCaughtException(const _bstr_t& context, const _bstr_t& handlerLocation) noexcept
{
    try {
        const CaughtException caught = DescribeCurrentException(handlerLocation);
        GetLogger()->Log(LOG_LEVEL_ERROR, context, caught.location, caught.description, caught.text);
    } catch (...) {
        // Nothing is left to report a failure of the report to.
    }
}
