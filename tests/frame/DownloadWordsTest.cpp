// What a job says of the values a download carries when the device refuses its first write (the
// device refused it, with the meaning of its code: the DTM's words where the command's table defines
// the code, else that the command does not define it, whether or not the DTM told its controls of
// the answer), and when the job is ended from outside after the device answered the write that
// carries the value. A first job has made the project with an upload.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>

#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"
#include "tests/frame/TempFolder.h"

namespace downloadwords {
using frametest::BackgroundFrame;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

struct Row {
    const char* name;
    int code;           // command 18's answer
    const char* words;  // its meaning
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

constexpr const char* kUndefined = "Response code the command does not define";

const Row kRows[] = {
    {"TooFewDataBytes", 5, "Too few data bytes received"},
    {"InvalidSelection", 2, kUndefined},
    {"ParameterTooLarge", 3, kUndefined},
    {"Code28", 28, kUndefined},
    {"DelayedResponseInitiated", 33, kUndefined},
    {"Code65", 65, kUndefined},
    {"HighestErrorCode", 127, kUndefined},
};

class DownloadRefusal : public ::testing::TestWithParam<Row> {};

TEST_P(DownloadRefusal, IsSaidRefusedWithTheCodesMeaning)
{
    const Row& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const Outcome job = Frame(folder, "--set descriptor=SIG --download --device-fault 18:" + std::to_string(row.code));
    const std::string out = job.out + job.errors;
    EXPECT_EQ(job.exitCode, 1) << out;
    EXPECT_NE(out.find("the device does not hold descriptor = SIG: the download sent it and the device refused it "
                       "(command 18 answered with response code " +
                       std::to_string(row.code) + ": " + row.words + ")"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("did not confirm its write"), std::string::npos) << out;
    EXPECT_EQ(out.find("may hold"), std::string::npos) << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Frame, DownloadRefusal, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The download's second write (command 17) held on the wire, and the job ended from outside as the
// watchdog ends it (a second signal), while its thread waits for the download's end: descriptor,
// which command 18 wrote before, is said with the device's answer to that command.
TEST(StoppedDownload, SaysWhatTheDeviceAnsweredForAValueItsEarlierWriteCarried)
{
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string hold = frametest::MakePipe(folder, "hold");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH,
                        "--timeout 120000 --job-timeout 120000 --set descriptor=SIG --download",
                        "QUILLON_FRAME_TEST_HOLD_ANSWER=17:" + hold);
    // Open for as long as the job lives: the answer is never let go.
    const int held = frametest::OpenWhenHeld(hold);
    ASSERT_GE(held, 0) << "the channel never held the answer to command 17";
    job.Signal(SIGINT);
    job.Signal(SIGTERM);
    const int exitCode = job.Wait();
    close(held);
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find("the job was interrupted again ("), std::string::npos) << out;
    EXPECT_NE(out.find("the device took the write of descriptor = SIG: command 18 answered with response code 0; the "
                       "job ended before the DTM ended the write"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("may hold descriptor"), std::string::npos) << out;
}

}  // namespace downloadwords
