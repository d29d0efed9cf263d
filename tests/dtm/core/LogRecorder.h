// The log entries that the DTM library writes while a recorder lives, as the test programs'
// stand-in for the runtime's log keeps them.
#pragma once

#include <string>
#include <vector>

#include "dtm/runtime/logging/Logger.h"

struct LogEntry {
    long level = 0;
    std::wstring context;
    std::wstring location;
    std::wstring description;
    std::wstring text;
};

class LogRecorder {
public:
    LogRecorder() { Clear(); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<LogEntry> EntriesAt(long level) const;
    void Clear();
};

// True when the location line names the function, as "Function (./File.cpp:Line)".
bool LocationNames(const std::wstring& location, const std::wstring& function);
