// The one failure frame of every content initializer.
//
// A body runs once; whatever it throws is turned into a CBaseException that names the
// initializer ("function (file:line)"), logged once at the error level and thrown on, so that
// the device model is never built on a partly filled store or command table (a stored data set
// would land at the wrong offsets).
#pragma once

#include <functional>

#include "platform/com/Bstr.h"

// The location is the initializer's fixed line (FixedLocation with its file text and line).
void RunContentBody(const _bstr_t& location, const std::function<void()>& body);
