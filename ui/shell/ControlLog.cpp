/*
 * Sends each message to the installed sink, or as a UTF-8 line to standard error while the sink is
 * empty.
 */
#include "ui/shell/ControlLog.h"

#include <iostream>
#include <utility>

#include "platform/base/Utf8.h"

namespace {

ControlLogSink& Sink()
{
    // Built at first use, so logging works even during static initialisation.
    static ControlLogSink sink;
    return sink;
}

}  // namespace

void LogControlMessage(const std::wstring& text)
{
    if (Sink()) {
        Sink()(text);
        return;
    }
    std::cerr << WideToUtf8(text) << '\n';
}

ControlLogSink SetControlLogSink(ControlLogSink sink) { return std::exchange(Sink(), std::move(sink)); }
