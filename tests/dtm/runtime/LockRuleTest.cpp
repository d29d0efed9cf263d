// The per-thread record of the DTM's locks: a leave by a thread that did not enter is a failed
// check and leaves the lock and the record as they were; the record outlives the thread's other
// objects; a call that raises is logged, made at once or later.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dtm/runtime/logging/Check.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/OutgoingCalls.h"
#include "tests/dtm/runtime/RecordingLog.h"

namespace lockruletest {

using Threading::CCriticalSection;
using Threading::COutgoingCalls;

// Failed checks are soft while it lives: the test looks at what they leave behind.
class SoftChecks {
public:
    SoftChecks() { ::unsetenv(kFatalChecksVariable); }
    ~SoftChecks() { ::setenv(kFatalChecksVariable, "1", 1); }
};

// What the calls did, from any thread.
class Journal {
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> hold(lock_);
        entries_.push_back(entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return entries_;
    }

private:
    std::mutex lock_;
    std::vector<std::string> entries_;
};

std::vector<quillon::test::LogEntry> FailedChecks()
{
    std::vector<quillon::test::LogEntry> failed;
    for (const auto& entry : quillon::test::LoggedEntries())
        if (entry.description.starts_with(L"Check failed: ")) failed.push_back(entry);
    return failed;
}

TEST(LockRule, ALeaveOnAThreadThatDidNotEnterFailsTheCheckAndChangesNothing)
{
    SoftChecks soft;
    quillon::test::ClearLog();
    CCriticalSection lock;
    Journal journal;
    lock.Enter();
    COutgoingCalls::Make([&] { journal.Add("queued under the lock"); });
    std::thread([&] {
        lock.Leave();
        // The other thread's record was not touched: it holds nothing and calls at once.
        EXPECT_FALSE(COutgoingCalls::IsLockHeld());
        COutgoingCalls::Make([&] { journal.Add("other thread"); });
    }).join();
    const auto failed = FailedChecks();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].description, L"Check failed: IsHeldByCaller()");
    EXPECT_TRUE(lock.IsHeldByCaller()) << "the lock is still the entering thread's";
    EXPECT_TRUE(COutgoingCalls::IsLockHeld());
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{"other thread"});
    lock.Leave();
    EXPECT_FALSE(COutgoingCalls::IsLockHeld());
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"other thread", "queued under the lock"}))
        << "the entering thread's calls are made once it leaves";
}

TEST(LockRuleDeathTest, ALeaveOnAThreadThatDidNotEnterIsFatalInTheTests)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(std::getenv(kFatalChecksVariable), nullptr);
    EXPECT_DEATH(
        {
            CCriticalSection lock;
            lock.Enter();
            std::thread([&] { lock.Leave(); }).join();
        },
        "Check failed: IsHeldByCaller\\(\\)");
}

// ---- the thread's end

Journal g_endJournal;
CCriticalSection g_endLock;

// A thread-local object made before the thread's first queued call, so destroyed after the
// record's own end: its destructor takes a lock of the DTM and raises an event under it.
struct RaisesAtTheEnd {
    bool armed = false;
    ~RaisesAtTheEnd()
    {
        if (!armed) return;
        CAutoLock held(g_endLock);
        COutgoingCalls::Make([] { g_endJournal.Add("raised at the end"); });
        g_endJournal.Add("left at the end");
    }
};

TEST(LockRule, AThreadsLastDestructorsStillQueueTheirCallsUntilTheyLeaveTheirLocks)
{
    std::thread([] {
        thread_local RaisesAtTheEnd raiser;
        raiser.armed = true;
        CAutoLock held(g_endLock);
        COutgoingCalls::Make([] { g_endJournal.Add("raised while running"); });
    }).join();
    EXPECT_EQ(g_endJournal.Entries(),
              (std::vector<std::string>{"raised while running", "left at the end", "raised at the end"}));
}

// ---- a call that raises

struct RaisingCase {
    const char* name;
    bool underALock;
};

class RaisingCall : public ::testing::TestWithParam<RaisingCase> {};

TEST_P(RaisingCall, IsLoggedAndGoesNoFurtherMadeAtOnceOrLater)
{
    quillon::test::ClearLog();
    CCriticalSection lock;
    Journal journal;
    {
        CAutoLock held(lock);
        if (!GetParam().underALock) held.Unlock();
        EXPECT_NO_THROW(COutgoingCalls::Make([] { throw std::runtime_error("the frame is gone"); }));
        COutgoingCalls::Make([&] { journal.Add("the next call"); });
    }
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{"the next call"});
    std::size_t errors = 0;
    for (const auto& entry : quillon::test::LoggedEntries()) errors += entry.level == 1;
    EXPECT_EQ(errors, 1u);
}

const RaisingCase kRaisingCases[] = {{"MadeAtOnce", false}, {"Queued", true}};

INSTANTIATE_TEST_SUITE_P(LockRule, RaisingCall, ::testing::ValuesIn(kRaisingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace lockruletest
