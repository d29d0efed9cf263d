// A signal that comes once the job's account is said, while its watchdog still watches or after
// the job is over: it changes nothing, and the process ends with the account's exit code, never by
// the signal's default action. The probed frame holds the job's end, and the process's, at a named
// pipe until the test's signal has been handled.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>

#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"
#include "tests/frame/TempFolder.h"

namespace signalend {
using frametest::BackgroundFrame;
using frametest::Frame;
using frametest::TempFolder;

struct Row {
    const char* name;
    int signal;
    const char* hold;  // the probe that holds: the job's end or the process's
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

constexpr const char* kJobsEnd = "QUILLON_FRAME_TEST_HOLD_END";
constexpr const char* kProcessEnd = "QUILLON_FRAME_TEST_HOLD_EXIT";

const Row kRows[] = {
    {"SigintAtTheJobsEnd", SIGINT, kJobsEnd},   {"SigtermAtTheJobsEnd", SIGTERM, kJobsEnd},
    {"SighupAtTheJobsEnd", SIGHUP, kJobsEnd},   {"SigquitAtTheJobsEnd", SIGQUIT, kJobsEnd},
    {"SigintAfterTheJob", SIGINT, kProcessEnd}, {"SigtermAfterTheJob", SIGTERM, kProcessEnd},
    {"SighupAfterTheJob", SIGHUP, kProcessEnd}, {"SigquitAfterTheJob", SIGQUIT, kProcessEnd},
};

// The signal goes while the end is held; the end goes on once the signal has been handled.
void SignalWhileHeld(BackgroundFrame& job, const std::string& pipe, int signal)
{
    const int held = frametest::OpenWhenHeld(pipe);
    ASSERT_GE(held, 0) << "the job never came to its end";
    job.Signal(signal);
    EXPECT_EQ(write(held, "after-signal\n", 13), 13);
    close(held);
}

class SignalAtTheEnd : public ::testing::TestWithParam<Row> {};

// A listing that said "done" and its account ends with 0, whatever comes after.
TEST_P(SignalAtTheEnd, LeavesADoneJobDone)
{
    const Row& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string end = frametest::MakePipe(folder, "end");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, "--timeout 10000 --job-timeout 120000 --list",
                        std::string(row.hold) + "=" + end);
    SignalWhileHeld(job, end, row.signal);
    const int exitCode = job.Wait();
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 0) << out;
    EXPECT_NE(out.find("done"), std::string::npos) << out;
    EXPECT_EQ(out.find("interrupted"), std::string::npos) << out;
}

// An interrupted job whose account said so ends with 1 when a second signal follows the account:
// the second signal neither ends the process nor says anything more.
TEST_P(SignalAtTheEnd, LeavesAnInterruptedJobInterrupted)
{
    const Row& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string answer = frametest::MakePipe(folder, "answer");
    const std::string end = frametest::MakePipe(folder, "end");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, "--timeout 10000 --job-timeout 120000 --list",
                        "QUILLON_FRAME_TEST_HOLD_ANSWER=20:" + answer + " " + row.hold + "=" + end);
    const int held = frametest::OpenWhenHeld(answer);
    ASSERT_GE(held, 0) << "the channel never held the answer to command 20";
    job.Signal(SIGINT);
    EXPECT_EQ(write(held, "after-interrupt\n", 16), 16);
    close(held);
    SignalWhileHeld(job, end, row.signal);
    const int exitCode = job.Wait();
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find("the job was interrupted (SIGINT): the device was asked for nothing after"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("interrupted again"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Frame, SignalAtTheEnd, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// ----- many signals aimed at the process's end, and an end that hangs

struct EndRow {
    const char* name;
    const char* hold;  // where the end is held: with the watchdog, after the job, inside exit()
};

void PrintTo(const EndRow& row, std::ostream* out) { *out << row.name; }

const EndRow kEndRows[] = {
    {"AtTheJobsEnd", kJobsEnd},
    {"AfterTheJob", kProcessEnd},
    // After exit() destroyed the statics made once main began: the console's dispatch of a signal
    // reads nothing of them.
    {"InsideExit", "QUILLON_FRAME_TEST_HOLD_AT_EXIT"},
};

class SignalsAtTheProcessesEnd : public ::testing::TestWithParam<EndRow> {};

// Each of the four signals, again and again, while the end is held: no crash, no signal's default
// action, and the exit code of the account said.
TEST_P(SignalsAtTheProcessesEnd, NeitherCrashNorChangeTheExitCode)
{
    const EndRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    for (int round = 0; round < 5; ++round) {
        const std::string end = frametest::MakePipe(folder, "end" + std::to_string(round));
        BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, "--timeout 10000 --job-timeout 120000 --list",
                            std::string(row.hold) + "=" + end);
        const int held = frametest::OpenWhenHeld(end);
        ASSERT_GE(held, 0) << "the job never came to its end";
        for (int burst = 0; burst < 4; ++burst)
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) job.Signal(signal);
        EXPECT_EQ(write(held, "after-signal\n", 13), 13);
        close(held);
        const int exitCode = job.Wait();
        const std::string& out = job.Output();
        EXPECT_EQ(exitCode, 0) << "round " << round << "\n" << out;
        EXPECT_NE(out.find("done"), std::string::npos) << out;
        EXPECT_EQ(out.find("interrupted"), std::string::npos) << out;
    }
}

// An end that hangs after a signal that came once the account was said is ended all the same, with
// the account's exit code: the signal is not swallowed. The held end is never let go.
TEST_P(SignalsAtTheProcessesEnd, EndAnEndThatHangsWithTheAccountsExitCode)
{
    const EndRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string end = frametest::MakePipe(folder, "end");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, "--timeout 10000 --job-timeout 120000 --list",
                        std::string(row.hold) + "=" + end);
    const int held = frametest::OpenWhenHeld(end);
    ASSERT_GE(held, 0) << "the job never came to its end";
    job.Signal(SIGTERM);
    const int exitCode = job.Wait();
    close(held);
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 0) << out;
    EXPECT_NE(out.find("done"), std::string::npos) << out;
    EXPECT_NE(out.find("the process did not end within 5000 ms of a signal that came after the job's account"),
              std::string::npos)
        << out;
}

INSTANTIATE_TEST_SUITE_P(Frame, SignalsAtTheProcessesEnd, ::testing::ValuesIn(kEndRows),
                         [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

}  // namespace signalend
