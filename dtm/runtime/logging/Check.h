// QUILLON_CHECK(condition, recovery): a stated precondition, checked softly. The DTM runs inside
// someone else's frame, where an assert would end the frame's process; a failed check instead
// writes the condition and the checking function's location to the runtime log as an error and
// takes the recovery (a statement: usually a return with the design's error code or answer).
//
//   QUILLON_CHECK(dataLock_.IsHeldByCaller(), return true);
//
// Where the environment variable QUILLON_CHECKS_FATAL is set (the tests and CI set it), a failed
// check ends the process after writing the entry, so that no test passes over it.
#pragma once

#include <source_location>

#define QUILLON_CHECK(condition, recovery)                                             \
    do {                                                                               \
        if (!(condition)) [[unlikely]] {                                               \
            ReportFailedCheck(#condition, std::source_location::current());            \
            recovery;                                                                  \
        }                                                                              \
    } while (false)

// The environment variable that makes a failed check fatal.
inline constexpr char kFatalChecksVariable[] = "QUILLON_CHECKS_FATAL";

// Logs the failed check ("Check failed: <condition>" at the error level, with the location of
// the checking function) and ends the process where failed checks are fatal.
void ReportFailedCheck(const char* condition, std::source_location where) noexcept;
