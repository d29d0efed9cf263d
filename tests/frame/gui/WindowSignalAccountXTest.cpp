// A value typed into the online control and not entered, the printout asked for (Ctrl+P), and the
// window ended by a signal while the DTM reads the device for the print: the window's close sends
// the typed value after the signal has stopped the channel, so the device never receives it. The
// program runs as a person runs it, quillon-frame --gui --wire-time on Xvfb, the keys pressed by
// xdotool; the build for the tests records each command the device receives. The account is judged
// by that record: a value the device was never sent is named the window's unsent write, never the
// device's.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>

#include "frame/ChannelGate.h"
#include "frame/CommandWords.h"
#include "sim/DeviceParameters.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/XvfbWindow.h"

namespace {

using frametest::FileText;
using frametest::TempFolder;
using frametest::WriteFile;

// The tag typed, and the account's words on it: the window's write of the tag, said as never sent
// with its value, and what the account may not say of a value the device never received.
constexpr char kTyped[] = "NEWTAG";
constexpr char kUnsent[] = "the device was never sent the window's write of tag = NEWTAG: ";
constexpr char kCalledTheDevices[] = "the device's NEWTAG";
constexpr char kTakenAsTheDtmsOwn[] = "tag = NEWTAG (it was";

struct SignalRow {
    const char* name;
    const char* signal;       // as kill names it
    const char* interrupted;  // the account's line on it
};
void PrintTo(const SignalRow& row, std::ostream* out) { *out << row.name; }

// The tag values the device's record shows it was sent: each line is a command and its request's
// data in hexadecimal.
bool TagSent(const std::string& record, const std::string& tag)
{
    std::istringstream lines(record);
    std::string line;
    while (std::getline(lines, line)) {
        frame::ChannelGate::Transaction sent;
        std::istringstream fields(line);
        std::string data;
        fields >> sent.command >> data;
        for (std::size_t at = 0; at + 1 < data.size(); at += 2)
            sent.request.push_back(static_cast<std::uint8_t>(std::stoul(data.substr(at, 2), nullptr, 16)));
        for (const frame::WireValue& value : frame::SentValues(sent))
            if (value.id == sim::id::tag && value.text == tag) return true;
    }
    return false;
}

class WindowSignalAccountX : public testing::TestWithParam<SignalRow> {
protected:
    void SetUp() override
    {
        if (const std::string why = frametest::WhyNoXvfbWindow(); !why.empty()) GTEST_SKIP() << why;
    }

    // The program on a display of its own: Down opens the offline control, F6 and Down the online
    // one; once its first reads have ended, Down Down Tab into the basic setup's tag field, the
    // tag typed without Enter, Ctrl+P, and the signal once the DTM says it prepares the printout.
    // The program's output, its exit code in exit.txt and the device's record in wire.txt.
    std::string Run(const SignalRow& row)
    {
        const std::string script =
            frametest::XvfbOnlineStart(folder, QUILLON_FRAME_PATH,
                                       "QUILLON_FRAME_TEST_WIRE_LOG=" + folder.File("wire.txt")) +
            " &&\n"
            "said 'progress of QUILLON-1 ended' &&\n"
            "xdotool key --delay 150 Down Down Tab keydown Shift_L key --delay 150 n e w t a g keyup Shift_L &&\n"
            "xdotool key ctrl+p && said 'Preparing the documentation'\n"
            "kill -" +
            row.signal + " $frame\nwait $frame\necho $? >" + folder.File("exit.txt") + "\n";
        return frametest::RunOnXvfb(folder, script);
    }

    TempFolder folder;
};

// The device never received the typed tag: the account names the window's write of it as never
// sent, with its value, and calls no value the device's that the device did not answer.
TEST_P(WindowSignalAccountX, AValueTheDeviceWasNeverSentIsNeverCalledTheDevices)
{
    const SignalRow& row = GetParam();
    const std::string output = Run(row);
    ASSERT_EQ(FileText(folder.File("exit.txt")), "1\n") << output << FileText(folder.File("xvfb.txt"));
    ASSERT_NE(output.find("Preparing the documentation"), std::string::npos) << "the print was under way\n" << output;
    const std::string record = FileText(folder.File("wire.txt"));
    ASSERT_FALSE(record.empty()) << output;
    ASSERT_FALSE(TagSent(record, kTyped)) << "the device received the typed tag\n" << record << output;
    const std::string::size_type account = output.find("the window's account:");
    ASSERT_NE(account, std::string::npos) << output;
    const std::string said = output.substr(account);
    EXPECT_NE(said.find(row.interrupted), std::string::npos) << output;
    EXPECT_EQ(said.find(kCalledTheDevices), std::string::npos) << output;
    EXPECT_NE(said.find(kUnsent), std::string::npos) << output;
    EXPECT_EQ(said.find(kTakenAsTheDtmsOwn), std::string::npos)
        << "the tag the DTM takes from the device is one the device answered\n"
        << output;
}

const SignalRow kSignals[] = {
    {"Terminate", "TERM", "the job was interrupted (SIGTERM)"},
    {"Interrupt", "INT", "the job was interrupted (SIGINT)"},
};
INSTANTIATE_TEST_SUITE_P(Xvfb, WindowSignalAccountX, testing::ValuesIn(kSignals),
                         [](const testing::TestParamInfo<SignalRow>& info) { return std::string(info.param.name); });

}  // namespace
