// A device method that fixes the loop current, stopped by each signal, the watchdog and the job's
// time while the device's answer to its command 40 is held at the channel: the method's abort (its
// command 40 at 0 mA, which leaves fixed current mode) reaches the device and nothing else does,
// each row checked against the commands the device received (the probed frame's log of the wire),
// and the account names what the abort sent and what the device answered. Where the abort does not
// take the device out of fixed current mode before the job ends, the account says the loop current
// may still be fixed. The job's time across a method never lets the DTM go while the method runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"
#include "tests/frame/TempFolder.h"

namespace methodstop {
using frametest::BackgroundFrame;
using frametest::TempFolder;

// The job's time of the rows it stops: the method is cancelled 3.5 s before its end (its end's and
// the release's room), while the answer to its first command 40 is held, and before the DTM's own
// wait for that answer (ten seconds) runs out.
constexpr const char* kJobTime = "12000";
// How the rows stop the job besides the signals.
constexpr int kJobTimeStop = 0;  // the job's time cancels the method while its command is held
constexpr int kWatchdog = -1;    // the watchdog's limit comes while the abort's command is held
// The held answer never comes: the job's time, then the watchdog stop the job, and the end of its
// grace ends the process.
constexpr int kNeverAnswered = -2;

// `--method` gives the pages no values: of the methods that fix the loop current only the output
// trim gets that far (the loop test asks for the current first), and it fails at the page that asks
// for the meter's reading, after its command 40, so that its abort leaves fixed current mode on its
// own. The stops come while the answer to its command 40 is held, or to the abort's.
struct Row {
    const char* name;
    int stop;
    const char* hold;
    // The account's lines after its stop line; the stop line says that the abort passed after the
    // stop (a stop at the method's own command 40), or not (the abort was under way).
    std::vector<std::string> account;
    bool abortAfterStop;
    const char* method = "transmitter_dac_trim";
    const char* jobTime = kJobTime;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::string SignalName(int stop)
{
    switch (stop) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "";
    }
}

std::string Limits(const Row& row)
{
    if (row.stop > 0) return "--timeout 10000 --job-timeout 120000";
    return std::string("--timeout 10000 --job-timeout ") + row.jobTime;
}

struct Stopped {
    std::string out;
    std::vector<unsigned> wire;
};

// The job run with the answer held; once the channel holds it, the row's signal goes and the answer
// is let go to the interrupted job, or it is let go once the job's time has closed the gate or the
// watchdog has interrupted the job; or it is never let go.
Stopped StoppedJob(const TempFolder& folder, const Row& row)
{
    const std::string hold = frametest::MakePipe(folder, "hold");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, Limits(row) + " --method " + row.method,
                        "QUILLON_FRAME_TEST_HOLD_ANSWER=" + std::string(row.hold) + ":" + hold +
                            " QUILLON_FRAME_TEST_WIRE_LOG=" + folder.File("wire"));
    const int held = frametest::OpenWhenHeld(hold);
    EXPECT_GE(held, 0) << "the channel never held the answer to command " << row.hold;
    if (held >= 0 && row.stop > 0) job.Signal(row.stop);
    if (held >= 0 && row.stop != kNeverAnswered) {
        const std::string line = row.stop == kJobTimeStop ? "after-stop\n" : "after-interrupt\n";
        EXPECT_EQ(write(held, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    const int exitCode = held >= 0 ? job.Wait() : -1;
    if (held >= 0) close(held);
    EXPECT_EQ(exitCode, 1) << job.Output();
    return {job.Output(), frametest::WireLog(folder.File("wire"))};
}

#define ABORT_LEFT_FIXED_CURRENT                                                                                     \
    "method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): command 40 answered " \
    "with response code 0"
#define MAY_STILL_BE_FIXED \
    "the loop current may still be fixed at 4.000 mA: method transmitter_dac_trim sent command 40 and its abort "
#define LOOP_TEST_LEAVES_IT "; the online control's Loop test (transmitter_loop_test) leaves it at its end"

const Row kRows[] = {
    {"SIGINT", SIGINT, "40@1", {ABORT_LEFT_FIXED_CURRENT}, true},
    {"SIGTERM", SIGTERM, "40@1", {ABORT_LEFT_FIXED_CURRENT}, true},
    {"SIGHUP", SIGHUP, "40@1", {ABORT_LEFT_FIXED_CURRENT}, true},
    {"SIGQUIT", SIGQUIT, "40@1", {ABORT_LEFT_FIXED_CURRENT}, true},
    {"JobTime", kJobTimeStop, "40@1", {ABORT_LEFT_FIXED_CURRENT}, true},
    // The watchdog serves the abort under way to its end as an interrupt does. The abort's command
    // goes out as the trim fails, at once: the watchdog's limit comes before the DTM's own wait for
    // its answer (ten seconds) runs out.
    {"Watchdog", kWatchdog, "40@2", {ABORT_LEFT_FIXED_CURRENT}, false, "transmitter_dac_trim", "8000"},
    // The DTM gives up on the method's command 40 itself: it never learnt that the device fixed the
    // current, so its abort does not leave fixed current mode.
    {"MethodsCommandNeverAnswered",
     kNeverAnswered,
     "40@1",
     {MAY_STILL_BE_FIXED "asked the device for nothing" LOOP_TEST_LEAVES_IT},
     false},
    // The abort's command 40 gets no answer before the grace runs out.
    {"AbortsCommandNeverAnswered",
     kNeverAnswered,
     "40@2",
     {"method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): command 40 was on the "
      "wire without an answer when the job ended",
      MAY_STILL_BE_FIXED "did not take it out of that: command 40 was on the wire without an answer when the job "
                         "ended" LOOP_TEST_LEAVES_IT},
     false},
};

class MethodStops : public ::testing::TestWithParam<Row> {};

TEST_P(MethodStops, LetTheAbortAndNothingElseReachTheDevice)
{
    const Row& row = GetParam();
    const std::string method = row.method;
    TempFolder folder;
    const Stopped job = StoppedJob(folder, row);
    const std::string& out = job.out;
    std::string wire;
    for (unsigned sent : job.wire) wire += std::to_string(sent) + " ";
    const std::size_t at = out.find("the job's account:");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string account = out.substr(at);
    const std::string stop = row.stop > 0 ? "the job was interrupted (" + SignalName(row.stop) + ")"
                                          : "the job's time (--job-timeout " + std::string(row.jobTime) +
                                                " ms) was nearly out during method " + method;
    const std::string asked = stop + ": the device was asked for nothing after the request under way";
    EXPECT_NE(account.find(asked + (row.abortAfterStop ? " but method " + method + "'s abort\n" : "\n")),
              std::string::npos)
        << asked << "\n"
        << account;
    for (const std::string& line : row.account)
        EXPECT_NE(account.find("  " + line + "\n"), std::string::npos) << line << "\n" << account;
    if (row.stop == kWatchdog || row.stop == kNeverAnswered) {
        EXPECT_NE(out.find("quillon-frame: the job did not finish within " + std::string(row.jobTime) + " ms"),
                  std::string::npos)
            << out;
    }
    EXPECT_EQ(out.find("cannot be closed while a device method runs"), std::string::npos) << out;
    // After the method's command 40 (answered), only the abort's command 40; after a command 40
    // never answered, nothing.
    const std::vector<unsigned> expected = {0, 40, 40};
    EXPECT_EQ(job.wire, std::string(row.hold) == "40@1" && row.stop == kNeverAnswered
                            ? std::vector<unsigned>(expected.begin(), expected.end() - 1)
                            : expected)
        << wire;
}

INSTANTIATE_TEST_SUITE_P(Frame, MethodStops, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The job's time at any point of a method: the job never lets go of the DTM under the running
// method, and ends as a job does (0, or 1 with its account), never by a signal.
struct TimeRow {
    const char* method;
    const char* jobTimeout;
};

void PrintTo(const TimeRow& row, std::ostream* out) { *out << row.method << " " << row.jobTimeout; }

class JobTimeAcrossAMethod : public ::testing::TestWithParam<TimeRow> {};

TEST_P(JobTimeAcrossAMethod, EndsOnlyAfterTheMethod)
{
    const TimeRow& row = GetParam();
    TempFolder folder;
    BackgroundFrame job(
        folder, QUILLON_PROBED_FRAME_PATH,
        std::string("--wire-time --timeout 10000 --job-timeout ") + row.jobTimeout + " --method " + row.method);
    const int exitCode = job.Wait();
    const std::string& out = job.Output();
    EXPECT_TRUE(exitCode == 0 || exitCode == 1) << exitCode << "\n" << out;
    EXPECT_EQ(out.find("cannot be closed while a device method runs"), std::string::npos) << out;
    if (exitCode == 1) {
        // A job ended by its time says so; its account, when it has one (a job that asked for no
        // change and changed nothing has none), comes with its lines.
        EXPECT_NE(out.find("(--job-timeout"), std::string::npos) << out;
        const std::size_t account = out.find("the job's account:\n");
        if (account != std::string::npos) {
            EXPECT_EQ(out.compare(account + 19, 2, "  "), 0) << "an account with nothing under it\n" << out;
        }
    }
}

const TimeRow kTimeRows[] = {
    {"device_master_reset", "1500"}, {"device_master_reset", "2500"}, {"device_master_reset", "4000"},
    {"resetSensor", "1500"},         {"resetSensor", "2500"},         {"resetSensor", "4000"},
};

INSTANTIATE_TEST_SUITE_P(Frame, JobTimeAcrossAMethod, ::testing::ValuesIn(kTimeRows),
                         [](const ::testing::TestParamInfo<TimeRow>& info) {
                             return std::string(info.param.method) + "_" + info.param.jobTimeout;
                         });

// A stop while the method's start is asked for, before the DTM took it (the probed frame holds the
// start until the stop): nothing of the method is served or sent, the job lets go of its DTM and
// its project's lock at once, and no grace runs out.
struct StartRow {
    const char* name;
    int stop;  // a signal, or kJobTimeStop
};

void PrintTo(const StartRow& row, std::ostream* out) { *out << row.name; }

const StartRow kStartRows[] = {
    {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}, {"JobTime", kJobTimeStop},
};

class MethodStartStops : public ::testing::TestWithParam<StartRow> {};

TEST_P(MethodStartStops, EndTheJobAtOnceWithNothingServed)
{
    const StartRow& row = GetParam();
    TempFolder folder;
    const std::string hold = frametest::MakePipe(folder, "start");
    const std::string limits = row.stop > 0 ? "--timeout 10000 --job-timeout 120000"
                                            : std::string("--timeout 60000 --job-timeout ") + kJobTime;
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, limits + " --method transmitter_dac_trim",
                        "QUILLON_FRAME_TEST_HOLD_METHOD_START=" + hold +
                            " QUILLON_FRAME_TEST_WIRE_LOG=" + folder.File("wire"));
    const int held = frametest::OpenWhenHeld(hold);
    ASSERT_GE(held, 0) << "the job never came to the method's start";
    if (row.stop > 0) job.Signal(row.stop);
    const std::string line = row.stop > 0 ? "after-interrupt\n" : "after-stop\n";
    EXPECT_EQ(write(held, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    const int exitCode = job.Wait();
    close(held);
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 1) << out;
    const std::string stop = row.stop > 0 ? "the job was interrupted (" + SignalName(row.stop) + ")"
                                          : std::string("the job did not finish within ") + kJobTime +
                                                " ms (--job-timeout)";
    EXPECT_NE(out.find(stop), std::string::npos) << out;
    EXPECT_EQ(out.find("did not stop within"), std::string::npos) << out;
    EXPECT_EQ(out.find("did not end within"), std::string::npos) << out;
    EXPECT_EQ(out.find("page 1:"), std::string::npos) << "no page was served\n" << out;
    EXPECT_EQ(out.find("method transmitter_dac_trim's abort"), std::string::npos) << out;
    EXPECT_EQ(out.find("may still be fixed"), std::string::npos) << out;
    EXPECT_NE(out.find("OnPreparedToRelease QUILLON-1"), std::string::npos) << "the DTM was let go\n" << out;
    EXPECT_FALSE(std::filesystem::exists(folder.File("quillon.qfp.lock"))) << "the project's lock went with the job";
    const std::vector<unsigned> wire = frametest::WireLog(folder.File("wire"));
    std::string sent;
    for (unsigned command : wire) sent += std::to_string(command) + " ";
    EXPECT_EQ(std::count(wire.begin(), wire.end(), 40u), 0) << sent;
}

INSTANTIATE_TEST_SUITE_P(Frame, MethodStartStops, ::testing::ValuesIn(kStartRows),
                         [](const ::testing::TestParamInfo<StartRow>& info) { return std::string(info.param.name); });

}  // namespace methodstop
