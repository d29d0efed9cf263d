// The one failure frame of every content initializer.
//
// A body runs once; whatever it throws is turned into a CBaseException that names the
// initializer ("function (file:line)"), logged once at the error level and thrown on, so that
// the device model is never built on a partly filled store or command table (a stored data set
// would land at the wrong offsets).
#pragma once

#include <functional>

void RunContentBody(const wchar_t* function, const wchar_t* sourceFile, unsigned long line,
                    const std::function<void()>& body);
