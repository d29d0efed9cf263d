// A read back the device answers busy every time: the DTM asks a busy device again, a try after
// another, and the frame waits for the DTM's whole read; its end is named by the last answer with
// the DTM's words for its code. Checked against the commands the device received (the probed
// frame's log of the wire).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"
#include "tests/frame/TempFolder.h"

namespace busyread {
using frametest::BackgroundFrame;
using frametest::TempFolder;

// The DTM asks a busy device eleven times again before it gives the command up.
constexpr long kDtmTries = 12;

struct Row {
    const char* name;
    const char* job;
    unsigned write;  // the command that writes the value
    unsigned read;   // the command that reads it back
    const char* said;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const Row kRows[] = {
    {"LongTag", "--set longTag=ABC --device-fault 20:32", 22, 20,
     "the device took the write of longTag = ABC: the device confirmed it; its read back was refused (command 20 "
     "answered with response code 32: Device busy)"},
    {"GasTable", "--set gasTable=2 --device-fault 135:32", 178, 135,
     "its read back was refused (command 135 answered with response code 32: Device busy)"},
    {"SwapDelay", "--set swapDelay=1 --device-fault 140:32", 180, 140,
     "its read back was refused (command 140 answered with response code 32: Device busy)"},
};

class BusyReadBack : public ::testing::TestWithParam<Row> {};

TEST_P(BusyReadBack, IsAskedAsTheDtmAsksItAndNamedBusy)
{
    const Row& row = GetParam();
    TempFolder folder;
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH,
                        std::string("--timeout 10000 --job-timeout 60000 ") + row.job,
                        "QUILLON_FRAME_TEST_WIRE_LOG=" + folder.File("wire"));
    const int exitCode = job.Wait();
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find(row.said), std::string::npos) << out;
    EXPECT_EQ(out.find("does not define"), std::string::npos) << out;
    // After the write, the read back's tries, each one the device answered: none turned away.
    const std::vector<unsigned> wire = frametest::WireLog(folder.File("wire"));
    std::string sent;
    for (unsigned command : wire) sent += std::to_string(command) + " ";
    const auto written = std::find(wire.rbegin(), wire.rend(), row.write);
    ASSERT_NE(written, wire.rend()) << sent;
    EXPECT_EQ(std::count(wire.rbegin(), written, row.read), kDtmTries) << sent;
    EXPECT_EQ(out.find("was asked for nothing after"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Frame, BusyReadBack, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A write the device answers busy every time gets the DTM's tries as a read back does, each answer
// within --timeout while the tries together take longer: it is refused with the DTM's words on
// busy, never given up while the device answers.
TEST(BusyWrite, IsAskedAsTheDtmAsksItAndNamedBusy)
{
    TempFolder folder;
    // The DTM's tries of a busy device are 200 ms apart: twelve take longer than this time-out.
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH,
                        "--timeout 2000 --job-timeout 60000 --set longTag=ABC --device-fault 22:32",
                        "QUILLON_FRAME_TEST_WIRE_LOG=" + folder.File("wire"));
    const int exitCode = job.Wait();
    const std::string& out = job.Output();
    EXPECT_EQ(exitCode, 1) << out;
    EXPECT_NE(out.find("command 22 answered with response code 32: Device busy"), std::string::npos) << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("was asked for nothing after"), std::string::npos) << out;
    const std::vector<unsigned> wire = frametest::WireLog(folder.File("wire"));
    std::string sent;
    for (unsigned command : wire) sent += std::to_string(command) + " ";
    EXPECT_EQ(std::count(wire.begin(), wire.end(), 22u), kDtmTries) << sent;
}

}  // namespace busyread
