// The log entry of an exception that a handler of the FDT documents catches and does not pass on.
#pragma once

#include "platform/com/Bstr.h"

// Inside a catch block: writes the exception being handled as one entry at level 1 with the
// texts of the standard handlers (a CBaseException or an adapter with its own location, every
// other kind with handlerLocation). Never throws.
void LogCaughtException(const _bstr_t& context, const _bstr_t& handlerLocation) noexcept;
