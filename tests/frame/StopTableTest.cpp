// A job stopped while the device's answer to one of its commands is held at the channel: by a
// signal, by the watchdog (--job-timeout), or by the frame giving up on the request at --timeout;
// at each step of a two-write job, of a download, at the reads a write needs, on a busy device, in a
// listing and in a method. From the stop on the channel passes nothing more to the device: each row
// is checked against the commands the device received (the probed frame's log of the wire), the
// account and what the next job's --list finds in the project. A first job has made the project
// with an upload.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"
#include "tests/frame/TempFolder.h"

namespace stop {
using frametest::BackgroundFrame;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

// The watchdog's limit: far beyond what a job needs to reach its held answer, which it then
// waits for until the watchdog ends it.
constexpr const char* kWatchdogLimit = "20000";
// A give-up's time-out: the held answer comes only once the frame has given up.
constexpr const char* kGiveUpTimeout = "4000";
// How the rows stop the job besides the signals.
constexpr int kWatchdog = 0;
constexpr int kGiveUp = -1;

struct Row {
    const char* name;
    const char* job;
    const char* hold;                  // COMMAND[@N]: the answer held
    int stop;                          // a signal, kWatchdog or kGiveUp
    std::vector<const char*> account;  // lines of the job's account
    std::vector<const char*> unsaid;   // nowhere in the job's output
    const char* listed;                // in the next job's --list: what the project keeps
    std::vector<unsigned> never = {};  // commands the device never received
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "";
    }
}

std::string Limits(int stop)
{
    // The watchdog's job waits for the held answer longer than the watchdog lets it; a give-up's
    // job waits for it as long as its time-out.
    if (stop == kWatchdog) return std::string("--timeout 120000 --job-timeout ") + kWatchdogLimit;
    if (stop == kGiveUp) return std::string("--timeout ") + kGiveUpTimeout + " --job-timeout 120000";
    return "--timeout 10000 --job-timeout 120000";
}

// The job run with the row's answer held; once the channel holds it, the row's signal goes and
// the answer is let go to the interrupted job, or it is let go once the frame has given up on it,
// or the watchdog ends the job while it waits. The output and the commands the device received.
struct Stopped {
    std::string out;
    std::vector<unsigned> wire;
};

Stopped StoppedJob(const TempFolder& folder, const Row& row)
{
    const std::string hold = frametest::MakePipe(folder, "hold");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, Limits(row.stop) + " " + row.job,
                        "QUILLON_FRAME_TEST_HOLD_ANSWER=" + std::string(row.hold) + ":" + hold +
                            " QUILLON_FRAME_TEST_WIRE_LOG=" + folder.File("wire"));
    // The pipe opens once the channel holds the answer. A job that never sends the command fails
    // the case instead of hanging it.
    const int held = frametest::OpenWhenHeld(hold);
    EXPECT_GE(held, 0) << "the channel never held the answer to command " << row.hold;
    // The answer goes once the job has been interrupted, or the frame has given up on it.
    if (held >= 0 && row.stop > 0) {
        job.Signal(row.stop);
        EXPECT_EQ(write(held, "after-interrupt\n", 16), 16);
    } else if (held >= 0 && row.stop == kGiveUp) {
        EXPECT_EQ(write(held, "after-stop\n", 11), 11);
    }
    const int exitCode = held >= 0 ? job.Wait() : -1;
    if (held >= 0) close(held);
    EXPECT_EQ(exitCode, 1) << job.Output();
    return {job.Output(), frametest::WireLog(folder.File("wire"))};
}

class Stops : public ::testing::TestWithParam<Row> {};

TEST_P(Stops, SayWhatWasSentAndAnswered)
{
    const Row& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const Stopped job = StoppedJob(folder, row);
    const std::string& out = job.out;
    const std::string heading = row.stop > 0 ? std::string("the job was interrupted (") + SignalName(row.stop) + ")"
                                : row.stop == kWatchdog ? std::string("did not finish within ") + kWatchdogLimit + " ms"
                                                        : std::string("the frame gave up on ");
    EXPECT_NE(out.find(heading), std::string::npos) << out;
    const std::size_t at = out.find("the job's account:");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string account = out.substr(at);
    for (const char* line : row.account) EXPECT_NE(account.find(line), std::string::npos) << line << "\n" << account;
    for (const char* part : row.unsaid) EXPECT_EQ(out.find(part), std::string::npos) << part << "\n" << out;
    // From the stop on the device received nothing: the held transaction was its last.
    const std::string command = std::string(row.hold).substr(0, std::string(row.hold).find('@'));
    const std::size_t nth = std::string(row.hold).find('@') == std::string::npos
                                ? 1
                                : std::stoul(std::string(row.hold).substr(std::string(row.hold).find('@') + 1));
    std::string wire;
    for (unsigned sent : job.wire) wire += std::to_string(sent) + " ";
    EXPECT_EQ(frametest::SentAfter(job.wire, static_cast<unsigned>(std::stoul(command)), static_cast<unsigned>(nth)), 0)
        << "the device received after the stop: " << wire;
    for (unsigned never : row.never)
        EXPECT_EQ(std::count(job.wire.begin(), job.wire.end(), never), 0) << never << " in " << wire;
    const Outcome list = Frame(folder, "--list");
    EXPECT_NE(list.out.find(std::string("  ") + row.listed), std::string::npos) << row.listed << "\n" << list.out;
}

#define TWO_WRITES "--set upperRange_value=80 --set longTag=ABC"
#define DOWNLOAD "--set descriptor=SIG --download"
#define RANGE_KEPT "upperRange_value (Upper range value) = 80.000 %"
#define RANGE_AS_UPLOADED "upperRange_value (Upper range value) = 0.000 %"
#define NOT_SENT_RANGE "the device was never sent upperRange_value = 80.000: the job was interrupted before its write "

// The two-write job sends 1 and 15 (the reads the range write needs), 35, 15 (its read back), 22
// and 20; the download 18, then 17; the hours' write reads 130 before 173, the loop current mode
// and the polling address read 7 before 6.
const Row kRows[] = {
    // An interrupt during the reads a write needs: the write is never sent, and nothing of the job
    // is on the device, so the project stays as it was.
    {"InterruptedAtTheReadAWriteNeeds",
     TWO_WRITES,
     "15",
     SIGINT,
     {"the job was interrupted (SIGINT): the device was asked for nothing after the request under way",
      NOT_SENT_RANGE "reached the device", "was not saved and keeps what it held before",
      "gone with the job, which the project does not keep: upperRange_value = 80.000 (set in the offline data set "
      "only), longTag = ABC (set in the offline data set only)"},
     {"may hold", "the device took"},
     RANGE_AS_UPLOADED,
     {35, 22}},
    {"InterruptedAtTheReadTheHoursNeed",
     "--set hours=5",
     "130",
     SIGTERM,
     {"the job was interrupted (SIGTERM): the device was asked for nothing after the request under way",
      "the device was never sent hours = 5: the job was interrupted before its write reached the device"},
     {"may hold"},
     "hours (Hours) = 0 h",
     {173}},
    {"InterruptedAtTheReadTheAddressNeeds",
     "--set polling_address=5",
     "7",
     SIGHUP,
     {"the job was interrupted (SIGHUP)",
      "the device was never sent polling_address = 5: the job was interrupted before its write reached the device"},
     {"may hold", "follows the device"},
     "polling_address (Polling address) = 0 (0)",
     {6}},
    {"InterruptedAtTheReadTheLoopCurrentModeNeeds",
     "--set loop_current_mode=1",
     "7",
     SIGQUIT,
     {"the job was interrupted (SIGQUIT)",
      "the device was never sent loop_current_mode = 1: the job was interrupted before its write reached the device"},
     {"may hold"},
     RANGE_AS_UPLOADED,
     {6}},
    // An interrupt at a write: the write under way is judged by its answer, the second is never
    // sent, and the project keeps what the device took.
    {"InterruptedAtTheFirstWrite",
     TWO_WRITES " --device-fault 22:8",
     "35",
     SIGTERM,
     {"the job was interrupted (SIGTERM)",
      "the device took the write of upperRange_value = 80.000: the device confirmed it; the job was interrupted "
      "before its read back",
      "keeps upperRange_value = 80.000, longTag = ABC (set in the offline data set only)",
      "--device-fault 22:8 had no effect: the device received no command 22"},
     {"refused or not answered", "does not hold"},
     RANGE_KEPT,
     {22}},
    {"InterruptedAtTheFirstReadBack",
     TWO_WRITES " --device-fault 22:8",
     "15@2",
     SIGHUP,
     {"the job was interrupted (SIGHUP)",
      "the device took the write of upperRange_value = 80.000: the device confirmed it; the job was interrupted "
      "before its read back",
      "--device-fault 22:8 had no effect: the device received no command 22"},
     {"refused or not answered", "does not hold"},
     RANGE_KEPT,
     {22}},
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
    // A busy device: the retry after the stop is answered by the channel, so the job ends within
    // one answer of the stop, and a write the device answered busy every time it was asked is
    // refused and not kept.
    {"InterruptedOnABusyDevice",
     TWO_WRITES " --device-fault 22:32",
     "22@2",
     SIGINT,
     {"the job was interrupted (SIGINT): the device was asked for nothing after the request under way",
      "the device now holds from this job's single writes: upperRange_value = 80.000",
      "the device does not hold longTag = ABC: the device refused it (command 22 answered with response code 32, "
      "each of its 2 tries)",
      "keeps upperRange_value = 80.000\n"},
     {"may hold", "longTag = ABC ("},
     RANGE_KEPT},
    // The frame gives up on a write at --timeout: the same stop. The write under way is judged by
    // the answer that then comes; the project keeps only what the device confirmed.
    {"GivenUpAtTheWrite",
     TWO_WRITES,
     "35",
     kGiveUp,
     {"the frame gave up on the write of upperRange_value after --timeout 4000 ms: the device was asked for nothing "
      "after the request under way",
      "the device took the write of upperRange_value = 80.000: the device confirmed it; the frame gave up on it after "
      "--timeout 4000 ms before its read back ended",
      "keeps upperRange_value = 80.000, longTag = ABC (set in the offline data set only)"},
     {"may hold", "longTag written"},
     RANGE_KEPT,
     {22}},
    {"GivenUpOnABusyDevice",
     TWO_WRITES " --device-fault 22:32",
     "22@3",
     kGiveUp,
     {"the frame gave up on the write of longTag after --timeout 4000 ms: the device was asked for nothing after the "
      "request under way",
      "the device does not hold longTag = ABC: the device refused it (command 22 answered with response code 32, "
      "each of its 3 tries)",
      "keeps upperRange_value = 80.000\n"},
     {"may hold", "longTag = ABC ("},
     RANGE_KEPT},
    // The frame gives up on a download: its next write is turned away, so the value it carries
    // never reached the device and waits for the next download.
    {"GivenUpAtTheDownload",
     "--set message=HELLO --download",
     "18",
     kGiveUp,
     {"the frame gave up on the download: the device was asked for nothing after the request under way",
      "the device now holds from this job's failed download the values whose write it confirmed: tag = QUILLON1, "
      "date = 2024-03-01, descriptor = GAS DETECTOR",
      "keeps message = HELLO (waits for a download)"},
     {"did not confirm its write"},
     "message (Message) = HELLO",
     {17}},
    // A listing and a method: the DTM's own next requests reach the channel, not the device.
    {"InterruptedListing",
     "--list",
     "20",
     SIGINT,
     {"the job was interrupted (SIGINT): the device was asked for nothing after the request under way",
      "was not saved and keeps what it held before"},
     {},
     RANGE_AS_UPLOADED},
    // An interrupted method is served to its end through its abort path before the DTM is taken
    // offline: a process that ended under a running method pulled the DTM's data from its worker.
    {"InterruptedMethod",
     "--method device_master_reset",
     "42",
     SIGTERM,
     {"the job was interrupted (SIGTERM): the device was asked for nothing after the request under way"},
     {"method device_master_reset completed", "cannot be closed while a device method runs"},
     RANGE_AS_UPLOADED,
     {48}},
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
     "descriptor (Descriptor) = SIG",
     {17}},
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
     "descriptor (Descriptor) = SIG",
     {17}},
    {"InterruptedDownloadOnSigquit",
     DOWNLOAD,
     "18",
     SIGQUIT,
     {"the job was interrupted (SIGQUIT)", "keeps descriptor = SIG"},
     {"waits for a download"},
     "descriptor (Descriptor) = SIG",
     {17}},
    // The watchdog ends a job whose thread waits for the held answer: it judges the write under way
    // by what went on the wire, as its thread cannot ask the DTM. A write whose command went out
    // without an answer may hold; one whose reads were still under way was never sent; nothing is
    // saved. The DTM gives up on an answer held longer than its own wait (ten seconds), and the job
    // then judges a read as it ended; a write either way was never sent, or is named taken. (A
    // download held longer than the DTM's own wait is ended by the DTM first.)
    {"WatchdogAtTheReadAWriteNeeds",
     TWO_WRITES,
     "15",
     kWatchdog,
     {"the device was never sent upperRange_value = 80.000: ", "was not saved and keeps what it held before",
      "gone with the job, which the project does not keep: upperRange_value = 80.000 (set in the offline data set "
      "only), longTag = ABC (set in the offline data set only)"},
     {"may hold"},
     RANGE_AS_UPLOADED,
     {35}},
    {"WatchdogAtTheFirstWrite",
     TWO_WRITES,
     "35",
     kWatchdog,
     {"the device may hold upperRange_value = 80.000: the write was under way when the job ended: command 35 was on "
      "the wire without an answer",
      "gone with the job, which the project does not keep: longTag = ABC (set in the offline data set only)"},
     {"upperRange_value = 80.000 (set in the offline data set only)"},
     RANGE_AS_UPLOADED},
    {"WatchdogAtTheFirstReadBack",
     TWO_WRITES,
     "15@2",
     kWatchdog,
     {"the device took the write of upperRange_value = 80.000: the device confirmed it; its read back ",
      "gone with the job, which the project does not keep: longTag = ABC (set in the offline data set only)"},
     {"upperRange_value = 80.000 (set in the offline data set only)"},
     RANGE_AS_UPLOADED},
    {"WatchdogAtTheSecondWrite",
     TWO_WRITES,
     "22",
     kWatchdog,
     {"the device now holds from this job's single writes: upperRange_value = 80.000",
      "the device may hold longTag = ABC: the write was under way when the job ended: command 22 was on the wire "
      "without an answer"},
     {"longTag = ABC (set in the offline data set only)"},
     RANGE_AS_UPLOADED},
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
