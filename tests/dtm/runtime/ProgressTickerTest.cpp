// The progress ticker: stepped and timed runs as sequences of reports, stop, cancel and
// termination, and the failures of its calls. Every wait has generous patience; nothing depends
// on how fast the ticker's thread runs.
#include "dtm/runtime/threading/ProgressTicker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"
#include "tests/support/NullNotification.h"

using ::testing::StartsWith;

namespace {

using runtime_test::Eventually;
using runtime_test::kMustEnd;

// One SignalProgress call, kept with the thread it arrived on.
struct Report {
    std::wstring text;
    LONG percent;
    bool show;
    DWORD thread;
};

// The DTM's event outlet as the ticker sees it: it records every progress report.
class RecordingReceiver : public quillon::test::NullNotification {
public:
    // Returns a copy, so a test can walk the list while the ticker's thread goes on adding to it.
    std::vector<Report> Reports() const
    {
        std::lock_guard lock(lock_);
        return reports_;
    }
    // True once the reports satisfy the condition; false when they still do not after the
    // generous limit.
    bool WaitUntil(const std::function<bool(const std::vector<Report>&)>& condition) const
    {
        std::unique_lock lock(lock_);
        // The condition runs with the mutex held, so it must use the list it is given. A call to
        // Reports() from inside it would lock the same mutex twice.
        return changed_.wait_for(lock, std::chrono::milliseconds(kMustEnd), [&] { return condition(reports_); });
    }
    bool WaitForReports(size_t count) const
    {
        // At least, not exactly: a running ticker may add more reports before the waiting thread
        // wakes.
        return WaitUntil([count](const std::vector<Report>& reports) { return reports.size() >= count; });
    }
    // Runs on the ticker's thread with each report, before it is recorded.
    std::function<void(const Report&)> onReport;

    void SignalProgress(const _bstr_t& title, LONG percent, bool show) override
    {
        Report report{title.str(), percent, show, GetCurrentThreadId()};
        // Called before the mutex is taken, so a callback may block without shutting out the
        // test's own reads. If it throws, this report is not recorded. The member itself is read
        // without a lock, so change it only while no run is going.
        if (onReport) onReport(report);
        std::lock_guard lock(lock_);
        reports_.push_back(report);
        changed_.notify_all();
    }

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<Report> reports_;
};

class CountingListener : public IProgressTickerListener {
public:
    void OnProgressCompleted() override { ++completions; }
    std::atomic<int> completions{0};
};

// Both parts are needed: a stepped run also passes through 100 at the top of each climb, but with
// show still true.
bool EndsWithFinalReport(const std::vector<Report>& reports)
{
    return !reports.empty() && reports.back().percent == 100 && !reports.back().show;
}

std::vector<LONG> Percents(const std::vector<Report>& reports)
{
    std::vector<LONG> percents;
    for (const Report& report : reports) percents.push_back(report.percent);
    return percents;
}

// RunProgress has a stepped and a timed form, told apart by the type of the second argument. A
// 16-bit value picks the stepped form, and a DWORD duration picks the timed one.
constexpr std::int16_t Step(int step) { return static_cast<std::int16_t>(step); }

class ProgressTickerTest : public testing::Test {
protected:
    // Each test starts with an idle ticker that shows its reports. Tests that need other settings
    // call Initialize again.
    void SetUp() override { ASSERT_TRUE(ticker->Initialize(&receiver, &listener, true)); }

    RecordingReceiver receiver;
    CountingListener listener;
    // Declared last and so destroyed first: a run still going at the end of a test is over before
    // its receiver and listener disappear.
    std::unique_ptr<CProgressTicker> ticker{CreateProgressTicker()};
};

// ---- Stepped runs ---------------------------------------------------------------------------

TEST_F(ProgressTickerTest, ASteppedRunRisesByItsStepStartsAgainAfter100AndEndsWith100Hidden)
{
    ASSERT_TRUE(ticker->RunProgress(5, Step(30), L"DTMCOREIMPL_SHUTDOWN_THREAD"));
    EXPECT_EQ(ticker->GetState(), CProgressTicker::StateSteppedRun);
    // Ten reports cover the opening 0, two full climbs of four and the start of a third.
    ASSERT_TRUE(receiver.WaitForReports(10));
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);

    std::vector<Report> reports = receiver.Reports();
    ASSERT_TRUE(EndsWithFinalReport(reports));
    // After 90 the next step would give 120, so it is held at 100. The climb after that begins at
    // 30, not at 0: only the first report of a run is 0.
    const std::vector<LONG> cycle = {30, 60, 90, 100};
    EXPECT_EQ(reports.front().percent, 0);
    // Leaves out the opening 0 and the final report. Report 5, for example, is looked up at (5 -
    // 1) % 4 = 0 and must be 30 again.
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].percent, cycle[(i - 1) % cycle.size()]) << "report " << i;
        EXPECT_TRUE(reports[i].show) << "report " << i;
    }
    for (const Report& report : reports) {
        EXPECT_EQ(report.text, L"DTMCOREIMPL_SHUTDOWN_THREAD");
        EXPECT_NE(report.thread, GetCurrentThreadId());
        // All reports of a run come from one thread, which is not the caller's.
        EXPECT_EQ(report.thread, reports.front().thread);
    }
}

TEST_F(ProgressTickerTest, AStepOfZeroOrBelowNeverLeavesTheRange)
{
    for (int step : {0, -10}) {
        ASSERT_TRUE(ticker->RunProgress(5, Step(step), L"t"));
        // The receiver is shared by both passes, so the check starts behind the reports of the
        // pass before. Reports that this run has already made may be counted in as well, and they
        // are merely left unchecked.
        size_t before = receiver.Reports().size();
        ASSERT_TRUE(receiver.WaitForReports(before + 5));
        EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
        std::vector<Report> reports = receiver.Reports();
        // The last report is left out, as the end of the run sends 100 whatever the step. With -10
        // an unlimited sum would show -10, -20 and so on.
        for (size_t i = before; i + 1 < reports.size(); ++i) EXPECT_EQ(reports[i].percent, 0) << "step " << step;
    }
}

TEST_F(ProgressTickerTest, AStopWithoutARunDoesNotEndTheNextRunAtItsFirstPause)
{
    // Nothing is running, so this request must not be remembered for later.
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
    ASSERT_TRUE(ticker->RunProgress(5, Step(10), L"t"));
    ASSERT_TRUE(receiver.WaitForReports(3));
    std::vector<Report> reports = receiver.Reports();
    // Had the earlier stop been kept, the run would have ended at its first pause, and this report
    // would be the hidden 100.
    EXPECT_EQ(reports[1].percent, 10);
    EXPECT_TRUE(reports[1].show);
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
}

TEST_F(ProgressTickerTest, ASecondRunWhileOneGoesIsRefused)
{
    ASSERT_TRUE(ticker->RunProgress(5, Step(1), L"first"));
    // The refusal is a plain false, not an exception, and the first run keeps its text and its
    // step.
    EXPECT_FALSE(ticker->RunProgress(5, Step(50), L"second"));
    EXPECT_EQ(ticker->GetState(), CProgressTicker::StateSteppedRun);
    ASSERT_TRUE(receiver.WaitForReports(3));
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
    for (const Report& report : receiver.Reports()) {
        EXPECT_EQ(report.text, L"first");
        // At a step of 1 the first run needs fifty steps to reach 50. The run is stopped soon
        // after its third report, so a 50 here would point to the refused run's step.
        EXPECT_NE(report.percent, 50);
    }
}

TEST_F(ProgressTickerTest, ARefusedTimedRunStillHandsItsTextToTheRunningRun)
{
    ASSERT_TRUE(ticker->RunProgress(5, Step(1), L"first"));
    ASSERT_TRUE(receiver.WaitForReports(2));
    // The return value covers the run only: the text is taken over even though the call answers
    // false.
    EXPECT_FALSE(ticker->RunProgress(DWORD{5}, DWORD{1000}, L"second"));
    EXPECT_EQ(ticker->GetState(), CProgressTicker::StateSteppedRun);
    // Looks at the newest report, because those made before the refused call still carry the first
    // text.
    EXPECT_TRUE(receiver.WaitUntil([](const std::vector<Report>& reports) {
        return !reports.empty() && reports.back().text == L"second";
    }));
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
}

// ---- Timed runs -----------------------------------------------------------------------------

TEST_F(ProgressTickerTest, ATimedRunRisesToItsDurationThenTellsTheListener)
{
    ASSERT_TRUE(ticker->RunProgress(DWORD{10}, DWORD{200}, L"printing"));
    EXPECT_EQ(ticker->GetState(), CProgressTicker::StateTimedRun);
    ASSERT_TRUE(receiver.WaitUntil(EndsWithFinalReport));
    // The final report is sent before the ticker turns idle, so its arrival does not yet prove the
    // state, which has to be polled.
    EXPECT_TRUE(Eventually([&] { return ticker->GetState() == CProgressTicker::StateIdle; }));
    // Read only after the ticker is idle: this relies on the listener being told before the state
    // changes.
    EXPECT_EQ(listener.completions.load(), 1);

    std::vector<Report> reports = receiver.Reports();
    std::vector<LONG> percents = Percents(reports);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_TRUE(reports.front().show);
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_GT(percents[i], 0) << "report " << i;
        // Rounded half up: a report in the last half percent of the duration reads 100.
        EXPECT_LE(percents[i], 100) << "report " << i;
        // Equal neighbours are allowed, since two reports close together can round to the same
        // percent.
        EXPECT_GE(percents[i], percents[i - 1]) << "report " << i;
        EXPECT_TRUE(reports[i].show);
    }
}

TEST_F(ProgressTickerTest, AStoppedTimedRunDoesNotTellTheListener)
{
    // The duration is far longer than the test, so only the stop can end this run.
    ASSERT_TRUE(ticker->RunProgress(DWORD{5}, DWORD{600000}, L"t"));
    ASSERT_TRUE(receiver.WaitForReports(3));
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
    // A stopped run closes with the same final report as a finished one. Only the listener learns
    // the difference.
    EXPECT_TRUE(EndsWithFinalReport(receiver.Reports()));
    EXPECT_EQ(listener.completions.load(), 0);
}

TEST_F(ProgressTickerTest, ATimedRunWithoutDurationIsRefused)
{
    // Refused with false, whereas a ticker that was not initialised or a step above 100 raises an
    // exception.
    EXPECT_FALSE(ticker->RunProgress(DWORD{5}, CProgressTicker::kNoDuration, L"t"));
    EXPECT_EQ(ticker->GetState(), CProgressTicker::StateIdle);
}

TEST_F(ProgressTickerTest, RunsFollowOneAnother)
{
    ASSERT_TRUE(ticker->RunProgress(DWORD{5}, DWORD{20}, L"timed"));
    ASSERT_TRUE(receiver.WaitUntil(EndsWithFinalReport));
    ASSERT_TRUE(Eventually([&] { return ticker->GetState() == CProgressTicker::StateIdle; }));
    // Taken once the first run is idle and adds nothing more, so this index is the first report of
    // the next run.
    const size_t before = receiver.Reports().size();
    ASSERT_TRUE(ticker->RunProgress(5, Step(50), L"stepped"));
    ASSERT_TRUE(receiver.WaitForReports(before + 2));
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
    std::vector<Report> reports = receiver.Reports();
    // The new run begins at 0 and does not carry on from the 100 where the last one ended.
    EXPECT_EQ(reports[before].percent, 0);
    EXPECT_EQ(reports[before].text, L"stepped");
}

// ---- Stop with messages served --------------------------------------------------------------

constexpr UINT kOpenGate = WM_APP + 5;
// A window procedure takes no pointer of the test's own, so the gate and the thread id are shared
// through globals.
HANDLE g_gate = nullptr;
DWORD g_gateOpenedOn = 0;

LRESULT CALLBACK GateProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kOpenGate) {
        // Stored before the gate opens, so the id is in place by the time the run can go on and
        // StopProgress can return.
        g_gateOpenedOn = GetCurrentThreadId();
        SetEvent(g_gate);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(ProgressTickerTest, StopProgressServesTheCallersMessagesWhileItWaits)
{
    // The receiver holds the run until a message of the caller's window has been handled, which
    // only happens while StopProgress serves the caller's messages.
    g_gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    receiver.onReport = [&](const Report& report) {
        // Only the report at 10 blocks. The wait has a limit, so the run still ends if the message
        // is never served.
        if (report.percent != 10) return;
        SetEvent(held);
        WaitForSingleObject(g_gate, kMustEnd);
    };
    HWND window = quillon::test::MakeWindow(L"QuillonTickerGate", GateProcedure);
    ASSERT_TRUE(ticker->RunProgress(5, Step(10), L"t"));
    // From here on the ticker's thread is known to be held inside the receiver.
    ASSERT_EQ(WaitForSingleObject(held, kMustEnd), WAIT_OBJECT_0);
    // Posted, not sent: the message lies in this thread's queue until something on this thread
    // fetches it.
    ASSERT_TRUE(PostMessageW(window, kOpenGate, 0, 0));

    // True asks for messages to be served during the wait. Without that the gate would stay shut
    // until the receiver's own limit ran out.
    EXPECT_EQ(ticker->StopProgress(true), CProgressTicker::StateIdle);
    // The handler ran on the test's thread, which was inside StopProgress at the time.
    EXPECT_EQ(g_gateOpenedOn, GetCurrentThreadId());
    EXPECT_TRUE(EndsWithFinalReport(receiver.Reports()));
    DestroyWindow(window);
    CloseHandle(held);
    CloseHandle(g_gate);
}

// ---- Initialisation and termination ---------------------------------------------------------

TEST_F(ProgressTickerTest, InitialisingAnIdleTickerOnlyReplacesReceiverListenerAndFlag)
{
    // Destroyed before the fixture's ticker, so the run that reports to it must be over before the
    // test returns.
    RecordingReceiver other;
    ASSERT_TRUE(ticker->Initialize(&other, nullptr, false));
    EXPECT_EQ(ticker->GetState(), CProgressTicker::StateIdle);
    ASSERT_TRUE(ticker->RunProgress(DWORD{5}, DWORD{20}, L"t"));
    // With show off, a report that rounds to 100 already meets this condition. The poll for the
    // idle state below is what makes sure the run has ended.
    ASSERT_TRUE(other.WaitUntil(EndsWithFinalReport));
    EXPECT_TRUE(Eventually([&] { return ticker->GetState() == CProgressTicker::StateIdle; }));
    EXPECT_TRUE(receiver.Reports().empty());
    EXPECT_EQ(listener.completions.load(), 0);
    // The flag given to Initialize reaches every report of the run, not just the final one.
    for (const Report& report : other.Reports()) EXPECT_FALSE(report.show);
}

TEST_F(ProgressTickerTest, TerminateEndsARunningRunAndATerminatedTickerStartsAgain)
{
    ASSERT_TRUE(ticker->RunProgress(5, Step(10), L"t"));
    ASSERT_TRUE(receiver.WaitForReports(2));
    ticker->Terminate();
    EXPECT_EQ(ticker->GetState(), CProgressTicker::StateTerminated);
    // Checked without a wait: Terminate returns only after the run has sent its final report.
    EXPECT_TRUE(EndsWithFinalReport(receiver.Reports()));
    ticker->Terminate();  // nothing more happens
    // A stop does not turn a terminated ticker idle. That takes a new Initialize.
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateTerminated);

    ASSERT_TRUE(ticker->Initialize(&receiver, nullptr, true));
    EXPECT_EQ(ticker->GetState(), CProgressTicker::StateIdle);
    const size_t before = receiver.Reports().size();
    ASSERT_TRUE(ticker->RunProgress(5, Step(10), L"again"));
    ASSERT_TRUE(receiver.WaitForReports(before + 2));
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
}

TEST_F(ProgressTickerTest, DeletingARunningTickerEndsItsRun)
{
    ASSERT_TRUE(ticker->RunProgress(5, Step(10), L"t"));
    ASSERT_TRUE(receiver.WaitForReports(2));
    ticker.reset();
    // The destructor ends the run and waits for it, so the final report is already there.
    EXPECT_TRUE(EndsWithFinalReport(receiver.Reports()));
}

// ---- Failures -------------------------------------------------------------------------------

class ThrowingListener : public IProgressTickerListener {
public:
    void OnProgressCompleted() override { throw std::runtime_error("listener failed"); }
};

TEST_F(ProgressTickerTest, AFailingListenerOrReceiverEndsTheRunButNotTheTicker)
{
    ThrowingListener failingListener;
    const struct {
        const char* name;
        std::function<bool()> start;
    } cases[] = {
        {"listener",
         [&] {
             // Allowed on an idle ticker, and used here to swap in the listener that throws.
             ticker->Initialize(&receiver, &failingListener, true);
             return ticker->RunProgress(DWORD{5}, DWORD{20}, L"t");
         }},
        {"receiver",
         [&] {
             receiver.onReport = [](const Report& report) {
                 // Thrown at the second report, before it is recorded. The final report passes, as
                 // its percent is 100.
                 if (report.percent == 10) throw std::runtime_error("receiver failed");
             };
             return ticker->RunProgress(5, Step(10), L"t");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = receiver.Reports().size();
        ASSERT_TRUE(c.start());
        // The run still ends with its final report and leaves the ticker idle, so that a stop
        // does not wait for ever and the next run is taken.
        EXPECT_TRUE(receiver.WaitUntil([before](const std::vector<Report>& reports) {
            // The list may already end with the final report of the case before, so it must also
            // have grown.
            return reports.size() > before && EndsWithFinalReport(reports);
        }));
        ASSERT_TRUE(Eventually([&] { return ticker->GetState() == CProgressTicker::StateIdle; }));
        // Cleared only once the ticker is idle, because its thread reads this member without a
        // lock.
        receiver.onReport = nullptr;
        EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
    }
    const size_t before = receiver.Reports().size();
    // The same ticker must take a new run after both failures.
    ASSERT_TRUE(ticker->RunProgress(5, Step(50), L"after"));
    ASSERT_TRUE(receiver.WaitForReports(before + 2));
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
}

// A run that must raise: whether the ticker is initialised first, the call itself, and the error
// code and text expected from it.
struct RefusedRun {
    const char* name;
    bool initialised;
    std::function<void(CProgressTicker&)> run;
    WORD code;
    std::wstring detail;
};

// Lets GoogleTest print a failing case by its name instead of dumping its bytes.
void PrintTo(const RefusedRun& c, std::ostream* os) { *os << c.name; }

class RefusedRuns : public testing::TestWithParam<RefusedRun> {};

TEST_P(RefusedRuns, RaiseWithTheRunsLocation)
{
    const RefusedRun& c = GetParam();
    RecordingReceiver receiver;
    std::unique_ptr<CProgressTicker> ticker(CreateProgressTicker());
    // A new ticker starts out terminated, not idle, so it needs Initialize before its first run.
    EXPECT_EQ(ticker->GetState(), CProgressTicker::StateTerminated);
    if (c.initialised) {
        ASSERT_TRUE(ticker->Initialize(&receiver, nullptr, true));
    }
    auto raised = dtmtest::Raised([&] { c.run(*ticker); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), c.code);
    EXPECT_EQ(raised->GetText().str(), c.detail);
    // Only the beginning is compared, so the test does not depend on what the location holds after
    // the bracket.
    EXPECT_THAT(raised->GetLocation().str(), StartsWith(L"CProgressTickerImpl::RunProgress ("));
    EXPECT_NE(ticker->GetState(), CProgressTicker::StateSteppedRun);
    // The refusal comes before any report is sent.
    EXPECT_TRUE(receiver.Reports().empty());
}

// The last row breaks both rules at once and expects 528, not 551: initialisation is checked
// before the step. An initialised ticker given a step of 101 raises 551 with the value in its
// text.
INSTANTIATE_TEST_SUITE_P(
    Ticker, RefusedRuns,
    testing::Values(
        RefusedRun{"SteppedBeforeInitialize", false, [](CProgressTicker& t) { t.RunProgress(500, Step(10), L"t"); },
                   528, L""},
        RefusedRun{"TimedBeforeInitialize", false,
                   [](CProgressTicker& t) { t.RunProgress(DWORD{100}, DWORD{1000}, L"t"); }, 528, L""},
        RefusedRun{"StepAbove100", true, [](CProgressTicker& t) { t.RunProgress(500, Step(101), L"t"); }, 551,
                   L"dwPercentStep=101"},
        RefusedRun{"StepAbove100BeforeInitialize", false,
                   [](CProgressTicker& t) { t.RunProgress(500, Step(101), L"t"); }, 528, L""}),
    [](const auto& info) { return std::string(info.param.name); });

// The upper edge of the range: 100 is taken, while 101 raises in the cases above.
TEST(ProgressTicker, AStepOf100IsAccepted)
{
    RecordingReceiver receiver;
    std::unique_ptr<CProgressTicker> ticker(CreateProgressTicker());
    ASSERT_TRUE(ticker->Initialize(&receiver, nullptr, true));
    ASSERT_TRUE(ticker->RunProgress(5, Step(100), L"t"));
    ASSERT_TRUE(receiver.WaitForReports(3));
    EXPECT_EQ(ticker->StopProgress(false), CProgressTicker::StateIdle);
    std::vector<LONG> percents = Percents(receiver.Reports());
    // The sequence is 0, 100, 100 and so on. Each climb is a single step, and the final report is
    // 100 as well.
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_EQ(percents[i], 100);
}

}  // namespace
