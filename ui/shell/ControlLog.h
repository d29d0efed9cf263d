// The controls' own log: what a control refuses or drops without telling the user (a link it
// does not open, say) is written here. The sink is process-wide; tests put a recorder there.
#pragma once

#include <functional>
#include <string>

using ControlLogSink = std::function<void(const std::wstring&)>;

void LogControlMessage(const std::wstring& text);
// The sink before; an empty sink writes to the standard error stream again.
ControlLogSink SetControlLogSink(ControlLogSink sink);
