/*
 * Copies the test log, which all recorders share, into plain entries on each query, so the results
 * stay valid after Clear.
 */
#include "tests/dtm/core/LogRecorder.h"

#include "tests/dtm/runtime/RecordingLog.h"

std::vector<LogEntry> LogRecorder::Entries() const
{
    std::vector<LogEntry> entries;
    for (const quillon::test::LogEntry& e : quillon::test::LoggedEntries())
        entries.push_back({e.level, e.context, e.location, e.description, e.detail});
    return entries;
}

std::vector<LogEntry> LogRecorder::EntriesAt(long level) const
{
    std::vector<LogEntry> result;
    for (const LogEntry& e : Entries())
        if (e.level == level) result.push_back(e);
    return result;
}

void LogRecorder::Clear() { quillon::test::ClearLog(); }

bool LocationNames(const std::wstring& location, const std::wstring& function)
{
    const std::wstring prefix = function + L" (";
    // The prefix ends in " (", so Save does not match SaveAll; an empty location fails the
    // comparison before back() is reached.
    return location.compare(0, prefix.size(), prefix) == 0 && location.back() == L')';
}
