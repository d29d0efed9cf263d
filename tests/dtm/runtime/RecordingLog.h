// Stands in for the runtime's log in the test programs that link it: every entry is kept, so a
// test can look at what the code under test logged.
#pragma once

#include <string>
#include <vector>

namespace quillon::test {

struct LogEntry {
    long level;
    std::wstring context;
    std::wstring location;
    std::wstring description;
    std::wstring detail;
};

// The entries written so far, in order; Clear forgets them.
std::vector<LogEntry> LoggedEntries();
void ClearLog();

}  // namespace quillon::test
