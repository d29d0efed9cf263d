#include "tests/dtm/core/LogRecorder.h"

#include <atomic>

namespace {
std::atomic<LogRecorder*> g_recorder{nullptr};
}

void RuntimeLog(long level, const _bstr_t& context, const _bstr_t& location, const _bstr_t& description,
                const _bstr_t& detail) noexcept
{
    if (LogRecorder* recorder = g_recorder.load())
        recorder->Add({level, context.str(), location.str(), description.str(), detail.str()});
}

LogRecorder::LogRecorder() { g_recorder = this; }

LogRecorder::~LogRecorder() { g_recorder = nullptr; }

std::vector<LogEntry> LogRecorder::Entries() const
{
    std::lock_guard lock(m_lock);
    return m_entries;
}

std::vector<LogEntry> LogRecorder::EntriesAt(long level) const
{
    std::vector<LogEntry> result;
    for (const LogEntry& e : Entries())
        if (e.level == level) result.push_back(e);
    return result;
}

void LogRecorder::Clear()
{
    std::lock_guard lock(m_lock);
    m_entries.clear();
}

void LogRecorder::Add(LogEntry entry)
{
    std::lock_guard lock(m_lock);
    m_entries.push_back(std::move(entry));
}

bool LocationNames(const std::wstring& location, const std::wstring& function)
{
    const std::wstring prefix = function + L" (";
    return location.compare(0, prefix.size(), prefix) == 0 && !location.empty() && location.back() == L')';
}
