// Apart from RuntimeLog, so that a program that stands in its own RuntimeLog (the tests'
// recording log) receives these entries too.
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/RuntimeLog.h"

void LogCaughtException(long level, const _bstr_t& context, const _bstr_t& handlerLocation) noexcept
{
    try {
        const CaughtException caught = DescribeCurrentException(handlerLocation);
        RuntimeLog(level, context, caught.location, caught.description, caught.text);
    } catch (...) {
        // Nothing is left to report a failure of the report to.
    }
}

void LogCaughtException(long level, const _bstr_t& context, std::source_location where) noexcept
{
    try {
        LogCaughtException(level, context, CurrentLocation(where));
    } catch (...) {
        // The location line could not be made: nothing is left to report to.
    }
}

void LogCaughtException(long level, const _bstr_t& context, const LocationLine& where) noexcept
{
    try {
        LogCaughtException(level, context, where.Format());
    } catch (...) {
        // The location line could not be made: nothing is left to report to.
    }
}

void LogCaughtException(long level, const _bstr_t& context, const wchar_t* handler,
                        std::source_location where) noexcept
{
    try {
        LogCaughtException(level, context, FormatLocation(handler, where));
    } catch (...) {
        // The location line could not be made: nothing is left to report to.
    }
}
