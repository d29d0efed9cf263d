// A job that waits for its project or its class registry, which another job holds, and is stopped
// by a signal: the wait ends at once, not when the watchdog's grace runs out, and the job ends as
// an interrupted one does.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/win32/FileLock.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"
#include "tests/frame/TempFolder.h"

namespace lockwaitstop {
namespace {

using frametest::BackgroundFrame;
using frametest::FileText;
using frametest::Frame;
using frametest::TempFolder;

struct WaitRow {
    const char* name;
    const char* held;  // the file whose lock another job holds
    const char* what;  // as the waiting note names it
    int signal;
    const char* signalName;
};

const WaitRow kWaits[] = {
    {"ForTheProjectOnSigint", "quillon.qfp", "the project", SIGINT, "SIGINT"},
    {"ForTheProjectOnSigterm", "quillon.qfp", "the project", SIGTERM, "SIGTERM"},
    {"ForTheRegistryOnSighup", "classes.reg", "the class registry", SIGHUP, "SIGHUP"},
    {"ForTheRegistryOnSigquit", "classes.reg", "the class registry", SIGQUIT, "SIGQUIT"},
};

class LockWaitStop : public testing::TestWithParam<WaitRow> {};

TEST_P(LockWaitStop, EndsTheWaitAtOnce)
{
    const WaitRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    FileLock other;
    ASSERT_EQ(
        other.Acquire(LockFileOf(FindFileTarget(folder.File(row.held))), "the other job", std::chrono::milliseconds(0)),
        FileLock::Result::Taken);
    BackgroundFrame job(folder, QUILLON_FRAME_PATH, "--project-wait 600000 --set longTag=ABC");
    const std::string waiting = std::string(row.what) + " is in use by the other job; waiting up to 600000 ms";
    bool waits = false;
    for (int tries = 0; tries < 3000 && !waits; ++tries) {
        waits = FileText(folder.File("out.txt")).find(waiting) != std::string::npos;
        if (!waits) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(waits) << FileText(folder.File("out.txt"));

    job.Signal(row.signal);
    const int exitCode = job.Wait();
    const std::string& out = job.Output();

    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find(std::string("the job was interrupted (") + row.signalName + ")"), std::string::npos) << out;
    EXPECT_EQ(out.find("did not stop within"), std::string::npos) << out;
    EXPECT_EQ(out.find("\ndone\n"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Frame, LockWaitStop, testing::ValuesIn(kWaits),
                         [](const testing::TestParamInfo<WaitRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lockwaitstop
