// The calendar form of a point in time, as the clock and the DATE conversions give it.
#pragma once

#include "platform/base/BaseTypes.h"

struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
