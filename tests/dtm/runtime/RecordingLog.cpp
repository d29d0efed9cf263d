#include "tests/dtm/runtime/RecordingLog.h"

#include <mutex>

#include "dtm/runtime/logging/RuntimeLog.h"

namespace quillon::test {
namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<LogEntry>& Entries()
{
    static std::vector<LogEntry> entries;
    return entries;
}

}  // namespace

std::vector<LogEntry> LoggedEntries()
{
    std::lock_guard lock(Lock());
    return Entries();
}

void ClearLog()
{
    std::lock_guard lock(Lock());
    Entries().clear();
}

}  // namespace quillon::test

// Linked ahead of the runtime library, this definition takes the place of the library's own.
void RuntimeLog(long level, const _bstr_t& context, const _bstr_t& location, const _bstr_t& description,
                const _bstr_t& detail) noexcept
{
    using namespace quillon::test;
    std::lock_guard lock(Lock());
    Entries().push_back({level, context.str(), location.str(), description.str(), detail.str()});
}

// Every entry is kept, whatever its level.
bool IsRuntimeLogged(long) noexcept { return true; }
