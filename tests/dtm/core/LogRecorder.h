// Records the log entries that the DTM library writes while it lives. The test programs link
// their own RuntimeLog in place of the library's, and it hands every entry to the recorder.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "dtm/runtime/RuntimeLog.h"

constexpr long kLogError = 1;
constexpr long kLogWarning = 2;
constexpr long kLogLibraryTrace = 5;

struct LogEntry {
    long level = 0;
    std::wstring context;
    std::wstring location;
    std::wstring description;
    std::wstring text;
};

class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<LogEntry> EntriesAt(long level) const;
    void Clear();
    void Add(LogEntry entry);

private:
    mutable std::mutex m_lock;
    std::vector<LogEntry> m_entries;
};

// True when the location line names the function, as "Function (./File.cpp:Line)".
bool LocationNames(const std::wstring& location, const std::wstring& function);
