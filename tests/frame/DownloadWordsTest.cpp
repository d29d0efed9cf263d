// What a job says of the values a download carries when the device refuses its first write: the
// device refused it, with the meaning of its code (the DTM's words where the command's table defines
// the code, else that the command does not define it), whether or not the DTM told its controls of
// the answer. A first job has made the project with an upload.
#include <gtest/gtest.h>

#include <string>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace downloadwords {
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

}  // namespace downloadwords
