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
    // The watchdog's job waits for the held answer longer than the watchdog lets it.
    const std::string limit = row.signal ? "--timeout 10000 --job-timeout 120000"
                                         : std::string("--timeout 120000 --job-timeout ") + kWatchdogLimit;
    const std::string command =
        "sh -c 'echo $$; exec env LC_ALL=C.UTF-8 QUILLON_FRAME_TEST_HOLD_ANSWER=" + std::string(row.hold) + ":" + hold +
        " " QUILLON_FRAME_PATH " --register " + std::string(QUILLON_LIBRARY_PATH) + " --registry " +
        folder.File("classes.reg") + " --project " + folder.File("quillon.qfp") + " " + limit + " " + row.job + " >" +
        folder.File("out.txt") + " 2>&1 </dev/null'";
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

#define TWO_WRITES "--set upperRange_value=80 --set longTag=ABC"
#define DOWNLOAD "--set descriptor=SIG --download"

// The two-write job sends 15 (the read the range write needs), 35, 15 (its read back), 22 and 20;
// the download 18, then 17.
const Row kRows[] = {
    // An interrupt at the first write: the write under way is judged by its answer, the second is
    // never sent, and the project keeps what the device took.
    {"InterruptedAtTheReadAWriteNeeds",
     TWO_WRITES " --device-fault 22:8",
     "15",
     SIGINT,
     {"the job was interrupted (SIGINT): the device was asked for nothing after the request under way",
      "the device took the write of upperRange_value = 80.000: the device confirmed it; the job was interrupted "
      "before its read back",
      "keeps upperRange_value = 80.000, longTag = ABC (set in the offline data set only)",
      "--device-fault 22:8 had no effect: the device received no command 22"},
     {"refused or not answered", "does not hold", "longTag written"},
     "upperRange_value (Upper range value) = 80.000 %"},
    {"InterruptedAtTheFirstWrite",
     TWO_WRITES " --device-fault 22:8",
     "35",
     SIGTERM,
     {"the job was interrupted (SIGTERM)",
      "the device took the write of upperRange_value = 80.000: the device confirmed it; the job was interrupted "
      "before its read back",
      "--device-fault 22:8 had no effect: the device received no command 22"},
     {"refused or not answered", "does not hold"},
     "upperRange_value (Upper range value) = 80.000 %"},
    {"InterruptedAtTheFirstReadBack",
     TWO_WRITES " --device-fault 22:8",
     "15@2",
     SIGHUP,
     {"the job was interrupted (SIGHUP)",
      "the device took the write of upperRange_value = 80.000: the device confirmed it; the job was interrupted "
      "before its read back",
      "--device-fault 22:8 had no effect: the device received no command 22"},
     {"refused or not answered", "does not hold"},
     "upperRange_value (Upper range value) = 80.000 %"},
    {"InterruptedAtTheSecondWrite",
     TWO_WRITES,
     "22",
     SIGQUIT,
     {"the job was interrupted (SIGQUIT)",
      "the device now holds from this job's single writes: upperRange_value = 80.000",
      "the device took the write of longTag = ABC: the device confirmed it; the job was interrupted before its read "
      "back ended",
      "keeps upperRange_value = 80.000, longTag = ABC"},
     {"refused or not answered", "does not hold"},
     "longTag (Long tag) = ABC"},
    {"InterruptedAtTheSecondReadBack",
     TWO_WRITES,
     "20",
     SIGINT,
     {"the device now holds from this job's single writes: upperRange_value = 80.000",
      "the device took the write of longTag = ABC: the device confirmed it",
      "keeps upperRange_value = 80.000, longTag = ABC"},
     {"does not hold"},
     "longTag (Long tag) = ABC"},
    // An interrupted download keeps what the device confirmed, as a failed one does, and sends
    // nothing after the write under way.
    {"InterruptedAtTheDownloadsFirstWrite",
     DOWNLOAD " --device-fault 17:8",
     "18",
     SIGINT,
     {"the job was interrupted (SIGINT)",
      "the device now holds from this job's failed download the values whose write it confirmed: tag = QUILLON1, "
      "date = 2024-03-01, descriptor = SIG",
      "keeps descriptor = SIG", "--device-fault 17:8 had no effect: the device received no command 17"},
     {"waits for a download", "gone with the job"},
     "descriptor (Descriptor) = SIG"},
    {"InterruptedAtTheDownloadsSecondWrite",
     DOWNLOAD,
     "17",
     SIGTERM,
     {"the job was interrupted (SIGTERM)",
      "the device now holds from this job's failed download the values whose write it confirmed: tag = QUILLON1, "
      "date = 2024-03-01, descriptor = SIG, message = SIMULATED QUILLON GAS DETECTOR",
      "keeps descriptor = SIG"},
     {"waits for a download", "gone with the job"},
     "descriptor (Descriptor) = SIG"},
    {"InterruptedDownloadOnSighup",
     DOWNLOAD,
     "18",
     SIGHUP,
     {"the job was interrupted (SIGHUP)", "keeps descriptor = SIG"},
     {"waits for a download"},
     "descriptor (Descriptor) = SIG"},
    {"InterruptedDownloadOnSigquit",
     DOWNLOAD,
     "18",
     SIGQUIT,
     {"the job was interrupted (SIGQUIT)", "keeps descriptor = SIG"},
     {"waits for a download"},
     "descriptor (Descriptor) = SIG"},
    // The watchdog ends a job whose thread waits for the held answer: a write sent and not
    // answered may hold; what was never sent is said so; nothing is saved. (A download held
    // longer than the DTM's own wait for an answer is ended by the DTM first.)
    {"WatchdogAtTheReadAWriteNeeds",
     TWO_WRITES,
     "15",
     0,
     {"the device may hold upperRange_value = 80.000: the write was under way when the job ended",
      "was not saved and keeps what it held before",
      "gone with the job, which the project does not keep: longTag = ABC (set in the offline data set only)"},
     {"upperRange_value = 80.000 (set in the offline data set only)"},
     "upperRange_value (Upper range value) = 0.000 %"},
    {"WatchdogAtTheFirstWrite",
     TWO_WRITES,
     "35",
     0,
     {"the device may hold upperRange_value = 80.000: the write was under way when the job ended",
      "gone with the job, which the project does not keep: longTag = ABC (set in the offline data set only)"},
     {"upperRange_value = 80.000 (set in the offline data set only)"},
     "upperRange_value (Upper range value) = 0.000 %"},
    {"WatchdogAtTheFirstReadBack",
     TWO_WRITES,
     "15@2",
     0,
     {"the device took the write of upperRange_value = 80.000: the device confirmed it; its read back is under way",
      "gone with the job, which the project does not keep: longTag = ABC (set in the offline data set only)"},
     {"upperRange_value = 80.000 (set in the offline data set only)"},
     "upperRange_value (Upper range value) = 0.000 %"},
    {"WatchdogAtTheSecondWrite",
     TWO_WRITES,
     "22",
     0,
     {"the device now holds from this job's single writes: upperRange_value = 80.000",
      "the device may hold longTag = ABC: the write was under way when the job ended"},
     {"longTag = ABC (set in the offline data set only)"},
     "upperRange_value (Upper range value) = 0.000 %"},
};

INSTANTIATE_TEST_SUITE_P(Frame, Stops, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A code the command of a read does not define is an error of HART's: the write that needs the
// read is never sent (its own command never reaches the device), and nothing says it may hold.
struct UndefinedRow {
    const char* name;
    const char* job;
    const char* account;
    const char* unsent;
};

void PrintTo(const UndefinedRow& row, std::ostream* out) { *out << row.name; }

const UndefinedRow kUndefinedRows[] = {
    {"RangeReadWithTheWriteProtectCode", "--set upperRange_value=80 --device-fault 15:7",
     "the device does not hold upperRange_value = 80.000: the DTM did not send it: the device refused its read first "
     "(command 15 answered with response code 7: Response code the command does not define)",
     "--device-fault 35:8 had no effect"},
    {"RangeReadWithTheHighestErrorCode", "--set upperRange_value=80 --device-fault 15:127",
     "the DTM did not send it: the device refused its read first (command 15 answered with response code 127",
     "--device-fault 35:8 had no effect"},
    {"RangeReadAfterTheFirstStatusRead", "--set upperRange_value=80 --device-fault 1:7",
     "the DTM did not send it: the device refused its read first (command 1 answered with response code 7",
     "--device-fault 35:8 had no effect"},
    {"LoopCurrentModeRead", "--set loop_current_mode=1 --device-fault 7:9",
     "the device does not hold loop_current_mode = 1: the DTM did not send it: the device refused its read first "
     "(command 7 answered with response code 9",
     "--device-fault 6:8 had no effect"},
    {"HoursRead", "--set hours=5 --device-fault 130:65",
     "the device does not hold hours = 5: the DTM did not send it: the device refused its read first (command 130 "
     "answered with response code 65",
     "--device-fault 173:8 had no effect"},
};

class UndefinedCodes : public ::testing::TestWithParam<UndefinedRow> {};

TEST_P(UndefinedCodes, RefuseTheReadAndLeaveTheWriteUnsent)
{
    const UndefinedRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    // The probe: a warning on the write's own command, which must never be asked for.
    const std::string probe = std::string(row.unsent).substr(0, std::string(row.unsent).find(" had"));
    const Outcome job = Frame(folder, std::string(row.job) + " " + probe);
    EXPECT_EQ(job.exitCode, 1) << job.errors << job.out;
    const std::string all = job.out + job.errors;
    EXPECT_NE(all.find(row.account), std::string::npos) << row.account << "\n" << all;
    EXPECT_NE(all.find(row.unsent), std::string::npos) << row.unsent << "\n" << all;
    EXPECT_EQ(all.find("may hold"), std::string::npos) << all;
    EXPECT_EQ(all.find("read afterwards"), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Frame, UndefinedCodes, ::testing::ValuesIn(kUndefinedRows),
                         [](const ::testing::TestParamInfo<UndefinedRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace stop
