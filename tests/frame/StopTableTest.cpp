// A job stopped from outside while the device's answer to one of its commands is held at the
// channel: by a signal, or by the watchdog (--job-timeout), at each step of a two-write job and of a
// download. What the job then says is checked against the commands the device received afterwards
// (a fault on a command the job must not send says it had no effect), the account and what the
// next job's --list finds in the project. A first job has made the project with an upload.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace stop {
using frametest::FileText;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

// The watchdog's limit: far beyond what a job needs to reach its held answer, which it then
// waits for until the watchdog ends it.
constexpr const char* kWatchdogLimit = "20000";

struct Row {
    const char* name;
    const char* job;
    const char* hold;                  // COMMAND[@N]: the answer held
    int signal;                        // 0: the watchdog ends the job
    std::vector<const char*> account;  // lines of the job's account
    std::vector<const char*> unsaid;   // nowhere in the job's output
    const char* listed;                // in the next job's --list: what the project keeps
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "the watchdog";
    }
}

// The job run with the row's answer held; once the channel holds it, the row's signal goes and
// the answer is let go to the interrupted job, or the watchdog ends the job while it waits.
std::string StoppedJob(const TempFolder& folder, const Row& row)
{
    const std::string hold = folder.File("hold");
    EXPECT_EQ(mkfifo(hold.c_str(), 0600), 0);
    const std::string limit = row.signal ? "120000" : kWatchdogLimit;
    const std::string command =
        "sh -c 'echo $$; exec env LC_ALL=C.UTF-8 QUILLON_FRAME_TEST_HOLD_ANSWER=" + std::string(row.hold) + ":" + hold +
        " " QUILLON_FRAME_PATH " --register " + std::string(QUILLON_LIBRARY_PATH) + " --registry " +
        folder.File("classes.reg") + " --project " + folder.File("quillon.qfp") + " --timeout 10000 --job-timeout " +
        limit + " " + row.job + " >" + folder.File("out.txt") + " 2>&1 </dev/null'";
    FILE* frame = popen(command.c_str(), "r");
    EXPECT_NE(frame, nullptr);
    if (!frame) return "";
    char line[64] = {};
    const int pid = std::fgets(line, sizeof line, frame) ? std::atoi(line) : 0;
    // The pipe opens once the channel holds the answer. A job that never sends the command fails
    // the case instead of hanging it.
    int held = -1;
    for (int tries = 0; tries < 6000 && held < 0; ++tries) {
        held = open(hold.c_str(), O_WRONLY | O_NONBLOCK);
        if (held < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(held, 0) << "the channel never held the answer to command " << row.hold;
    if (held >= 0 && row.signal && pid > 0) {
        kill(pid, row.signal);
        // The answer goes once the job has been interrupted.
        EXPECT_EQ(write(held, "after-interrupt\n", 16), 16);
    }
    if (held < 0 && pid > 0) kill(pid, SIGKILL);
    const int status = pclose(frame);
    if (held >= 0) close(held);
    const std::string out = FileText(folder.File("out.txt"));
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    return out;
}

class Stops : public ::testing::TestWithParam<Row> {};

TEST_P(Stops, SayWhatWasSentAndAnswered)
{
    const Row& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string out = StoppedJob(folder, row);
    const std::string heading = row.signal ? std::string("the job was interrupted (") + SignalName(row.signal) + ")"
                                           : std::string("did not finish within ") + kWatchdogLimit + " ms";
    EXPECT_NE(out.find(heading), std::string::npos) << out;
    const std::size_t at = out.find("the job's account:");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string account = out.substr(at);
    for (const char* line : row.account) EXPECT_NE(account.find(line), std::string::npos) << line << "\n" << account;
    for (const char* part : row.unsaid) EXPECT_EQ(out.find(part), std::string::npos) << part << "\n" << out;
    const Outcome list = Frame(folder, "--list");
    EXPECT_NE(list.out.find(std::string("  ") + row.listed), std::string::npos) << row.listed << "\n" << list.out;
}

}  // namespace stop
