/*
 * Logs a failed precondition with the checking function's location, then either aborts the process
 * or returns so that the caller can take its recovery.
 */
#include "dtm/runtime/logging/Check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/RuntimeLog.h"

void ReportFailedCheck(const char* condition, std::source_location where) noexcept
{
    const std::string description = std::string("Check failed: ") + condition;
    try {
        RuntimeLog(LOG_LEVEL_ERROR, _bstr_t(), CurrentLocation(where), _bstr_t(description.c_str()), _bstr_t());
    } catch (...) {
        // The report of a failed check never throws; the fatal path below still tells.
    }
    // Only the variable's presence counts, so a value of "0" is fatal too.
    if (std::getenv(kFatalChecksVariable)) {
        std::fprintf(stderr, "%s at %s:%u (%s)\n", description.c_str(), where.file_name(),
                     static_cast<unsigned>(where.line()), where.function_name());
        std::abort();
    }
}
