// What a job says of each write and keeps of it, from the device's own answer, whatever ends the
// job: a fault on each command a single write, a download and a range write send, a code of each
// class, and the step at which the job ends, against the exit code, the account and what the next
// job's --list finds in the project. A first job has made the project with an upload.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace outcome {
using frametest::FileText;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

struct Row {
    const char* name;
    const char* job;
    int exitCode;
    std::vector<const char*> account;  // lines of the job's account
    std::vector<const char*> unsaid;   // nowhere in the job's output
    const char* listed;                // in the next job's --list: what the project keeps
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const Row kRows[] = {
    // A range write the device refuses (a mode error, a data-entry error of its own) is said
    // refused with its code and words, and the project keeps what it held before.
    {"RangeWriteInWriteProtect",
     "--set upperRange_value=80 --device-fault 35:7",
     1,
     {"the device does not hold upperRange_value = 80.000: the device refused it (command 35 answered with response "
      "code 7: In write protect mode)"},
     {"single writes: upperRange_value", "keeps upperRange_value = 80"},
     "upperRange_value (Upper range value) = 0.000 %"},
    {"RangeWriteTheDeviceFindsInvalid",
     "--set upperRange_value=0",
     1,
     {"the device does not hold upperRange_value = 0.000: the device refused it (command 35 answered with response "
      "code 29: Invalid span)"},
     {"single writes: upperRange_value"},
     "upperRange_value (Upper range value) = 0.000 %"},
    // A warning is taken: the device holds the value.
    {"RangeWriteWithAWarning",
     "--set upperRange_value=80 --device-fault 35:8",
     0,
     {"the device now holds from this job's single writes: upperRange_value = 80.000 (the device took it with a "
      "warning (command 35 answered with response code 8: Set to the nearest possible value))",
      "keeps upperRange_value = 80.000"},
     {"does not hold"},
     "upperRange_value (Upper range value) = 80.000 %"},
    {"SingleWriteRefused",
     "--set gasTable=2 --device-fault 178:16",
     1,
     {"the device does not hold gasTable = 2: the device refused it (command 178 answered with response code 16: "
      "Access restricted)"},
     {"single writes: gasTable"},
     "gasTable (Gas table) = 1 (Gas table 1)"},
    // A write taken whose read back is refused is on the device, and the project keeps it; the
    // refused read costs its answer, not the time-out.
    {"SingleWriteTakenItsReadBackRefused",
     "--set gasTable=2 --device-fault 135:16",
     1,
     {"the device took the write of gasTable = 2: the device confirmed it; its read back was refused (command 135 "
      "answered with response code 16: Access restricted)",
      "keeps gasTable = 2"},
     {"does not hold gasTable", "within the time-out (--timeout"},
     "gasTable (Gas table) = 2 (Gas table 2)"},
    // A write whose read first is refused is never sent, and said so as a read.
    {"SingleWriteNotSentItsReadRefused",
     "--set hours=5 --device-fault 130:16",
     1,
     {"the device does not hold hours = 5: the DTM did not send it: the device refused its read first (command 130 "
      "answered with response code 16: Access restricted)"},
     {"the DTM shows 0 h", "Error writing the parameter Hours (the DTM"},
     "hours (Hours) = 0 h"},
    // A download the device refuses partway: what it confirmed is held, the refused value not kept.
    {"DownloadRefusedPartway",
     "--set message=HELLO --download --device-fault 17:16",
     1,
     {"the device now holds from this job's failed download the values whose write it confirmed: tag = QUILLON1",
      "the device does not hold message = HELLO"},
     {"keeps message = HELLO"},
     "message (Message) = SIMULATED QUILLON GAS DETECTOR"},
    // A cancelled download before the one the device refuses partway: what the device confirmed
    // is held and kept, however late the cancelled one's end notice comes.
    {"CancelledTransfersKeepTheConfirmedWrites",
     "--cancel-transfers --upload --set descriptor=CT --download --device-fault 17:16",
     1,
     {"the device now holds from this job's failed download the values whose write it confirmed: tag = QUILLON1, "
      "date = 2024-03-01, descriptor = CT",
      "keeps descriptor = CT"},
     {"waits for a download"},
     "descriptor (Descriptor) = CT"},
    // A single write after a failed download was never sent: not called unconfirmed.
    {"DownloadRefusedBeforeASingleWrite",
     "--set gasTable=2 --download --device-fault 18:7",
     1,
     {"gasTable = 2 (set in the offline data set only)"},
     {"did not confirm its write", "does not hold gasTable"},
     "gasTable (Gas table) = 1 (Gas table 1)"},
    // A step of the day the device refused fails the day, and what the day wrote is kept.
    {"DayWithItsReadingRefused",
     "--day --device-fault 1:6",
     1,
     {"the device now holds this job's download"},
     {"\ndone\n"},
     "descriptor (Descriptor) = GAS DETECTOR"},
    // A fault the device never met is said by a job that fails.
    {"UnusedFaultOfAFailedJob",
     "--upload --device-fault 13:5 --device-fault 200:5",
     1,
     {"--device-fault 200:5 had no effect: the device received no command 200"},
     {},
     "descriptor (Descriptor) = GAS DETECTOR"},
};

// The account's lines of a run: after its heading, in the output or the error output.
std::string AccountOf(const Outcome& run)
{
    const std::string all = run.out + run.errors;
    const std::size_t at = all.find("the job's account:\n");
    return at == std::string::npos ? std::string() : all.substr(at);
}

class Outcomes : public ::testing::TestWithParam<Row> {};

TEST_P(Outcomes, FollowTheDevicesAnswer)
{
    const Row& row = GetParam();
    TempFolder folder;
    const Outcome first = Frame(folder, "--upload");
    ASSERT_EQ(first.exitCode, 0) << first.errors << first.out;
    const Outcome job = Frame(folder, row.job);
    EXPECT_EQ(job.exitCode, row.exitCode) << job.errors << job.out;
    const std::string account = AccountOf(job);
    for (const char* line : row.account) EXPECT_NE(account.find(line), std::string::npos) << line << "\n" << account;
    for (const char* part : row.unsaid)
        EXPECT_EQ((job.out + job.errors).find(part), std::string::npos) << part << "\n" << job.out << job.errors;
    const Outcome list = Frame(folder, "--list");
    EXPECT_NE(list.out.find(std::string("  ") + row.listed), std::string::npos) << row.listed << "\n" << list.out;
}

INSTANTIATE_TEST_SUITE_P(Frame, Outcomes, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The refused range write, again and again, with and without the wire's own time: never once said
// taken, never once kept.
TEST(RefusedRangeWrite, IsNeverSaidTaken)
{
    for (int run = 0; run < 6; ++run) {
        TempFolder folder;
        const Outcome job = Frame(folder, std::string(run % 2 ? "--wire-time " : "") +
                                              "--set upperRange_value=80 --device-fault 35:" + (run % 3 ? "7" : "16"));
        EXPECT_EQ(job.exitCode, 1) << job.errors << job.out;
        const std::string account = AccountOf(job);
        EXPECT_NE(account.find("the device does not hold upperRange_value = 80.000: the device refused it"),
                  std::string::npos)
            << account;
        EXPECT_EQ(account.find("single writes"), std::string::npos) << account;
        EXPECT_EQ(account.find("keeps upperRange_value"), std::string::npos) << account;
        // The DTM's own image holds what the device holds, never the refused value.
        EXPECT_NE(job.out.find("upperRange_value: the device holds 100 %LEL, the DTM shows 100.000 %LEL"),
                  std::string::npos)
            << job.out;
    }
}

// The device's refusal held at the channel until the test lets it go, long after the DTM's image
// showed the value being sent: the write is judged by the answer when it comes, whatever the
// machine's timing, and neither the DTM nor the project keeps the refused value.
TEST(RefusedRangeWrite, IsARefusalHoweverLateItsAnswerComes)
{
    for (const std::string wire : {"", "--wire-time "}) {
        TempFolder folder;
        ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
        const std::string hold = folder.File("hold");
        ASSERT_EQ(mkfifo(hold.c_str(), 0600), 0);
        const std::string command = "env LC_ALL=C.UTF-8 QUILLON_FRAME_TEST_HOLD_ANSWER=35:" + hold +
                                    " " QUILLON_PROBED_FRAME_PATH " --register " + std::string(QUILLON_LIBRARY_PATH) +
                                    " --registry " + folder.File("classes.reg") + " --project " +
                                    folder.File("quillon.qfp") + " --timeout 10000 --job-timeout 60000 " + wire +
                                    "--set upperRange_value=80 --device-fault 35:7 >" + folder.File("out.txt") +
                                    " 2>&1 </dev/null";
        FILE* frame = popen(command.c_str(), "r");
        ASSERT_NE(frame, nullptr);
        // The pipe opens once the channel holds the answer; the line lets it go. A frame that never
        // holds it (it did not send command 35) fails the case instead of hanging it.
        int held = -1;
        for (int tries = 0; tries < 6000 && held < 0; ++tries) {
            held = open(hold.c_str(), O_WRONLY | O_NONBLOCK);
            if (held < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_GE(held, 0) << "the channel never held the answer to command 35";
        if (held >= 0) {
            EXPECT_EQ(write(held, "release\n", 8), 8);
            close(held);
        }
        const int status = pclose(frame);
        const std::string out = FileText(folder.File("out.txt"));
        EXPECT_EQ(WEXITSTATUS(status), 1) << out;
        const std::string account = out.substr(std::min(out.size(), out.find("the job's account:")));
        EXPECT_NE(account.find("the device does not hold upperRange_value = 80.000: the device refused it (command 35 "
                               "answered with response code 7"),
                  std::string::npos)
            << out;
        EXPECT_EQ(account.find("keeps upperRange_value"), std::string::npos) << account;
        EXPECT_NE(out.find("the DTM shows 100.000 %LEL"), std::string::npos) << out;
        const Outcome list = Frame(folder, "--list");
        EXPECT_NE(list.out.find("  upperRange_value (Upper range value) = 0.000 %"), std::string::npos) << list.out;
    }
}

}  // namespace outcome

namespace outcome {

// A job interrupted by the signal as its download runs: it ends with exit code 1 and its account,
// and the project holds what the account says it keeps.
void InterruptAtTheDownload(int signal, const char* name)
{
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string command = "sh -c 'echo $$; exec env LC_ALL=C.UTF-8 " QUILLON_FRAME_PATH " --register " +
                                std::string(QUILLON_LIBRARY_PATH) + " --registry " + folder.File("classes.reg") +
                                " --project " + folder.File("quillon.qfp") +
                                " --timeout 10000 --job-timeout 60000 --wire-time --set descriptor=SIG --download' "
                                "2>&1";
    FILE* frame = popen(command.c_str(), "r");
    ASSERT_NE(frame, nullptr);
    std::string out;
    char line[4096];
    int pid = 0;
    bool signalled = false;
    // The frame's own lines are the seam: the signal goes once the download shows its progress.
    while (std::fgets(line, sizeof line, frame)) {
        out += line;
        if (!pid) pid = std::atoi(line);
        if (!signalled && out.find("% Download to the device") != std::string::npos) {
            kill(pid, signal);
            signalled = true;
        }
    }
    const int status = pclose(frame);
    ASSERT_TRUE(signalled) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find(std::string("the job was interrupted (") + name + ")"), std::string::npos) << out;
    const std::string account = out.substr(std::min(out.size(), out.find("the job's account:")));
    ASSERT_FALSE(account.empty()) << out;
    const Outcome list = Frame(folder, "--list");
    const bool kept = account.find("keeps descriptor = SIG") != std::string::npos;
    EXPECT_NE(list.out.find(kept ? "  descriptor (Descriptor) = SIG" : "  descriptor (Descriptor) = GAS DETECTOR"),
              std::string::npos)
        << account << "\n"
        << list.out;
}

TEST(InterruptedJob, SaysItsAccountOnSigint) { InterruptAtTheDownload(SIGINT, "SIGINT"); }
TEST(InterruptedJob, SaysItsAccountOnSigterm) { InterruptAtTheDownload(SIGTERM, "SIGTERM"); }

}  // namespace outcome
