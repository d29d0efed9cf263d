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

// Waits until the program's output ($out) holds the line: true, or false once the program ($frame)
// has ended or a minute has gone by.
constexpr const char* kSaid =
    "said() {\n"
    "  tries=0\n"
    "  while ! grep -q -F -- \"$1\" \"$out\"; do\n"
    "    kill -0 $frame 2>/dev/null || return 1\n"
    "    tries=$((tries + 1)); [ $tries -gt 1200 ] && return 1\n"
    "    sleep 0.05\n"
    "  done\n"
    "}\n";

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
#if defined(__SANITIZE_THREAD__)
        // As the other runs on Xvfb: the X libraries' own locks report under this runtime.
        GTEST_SKIP() << "the X libraries' own locks report under ThreadSanitizer";
#endif
        if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1 && "
                        "command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run, xauth or xdotool is missing (scripts/setup.sh installs xvfb, xauth and xdotool)";
    }

    // The program on a display of its own: Down opens the offline control, F6 and Down the online
    // one; once its first reads have ended, Down Down Tab into the basic setup's tag field, the
    // tag typed without Enter, Ctrl+P, and the signal once the DTM says it prepares the printout.
    // The program's output, its exit code in exit.txt and the device's record in wire.txt.
    std::string Run(const SignalRow& row)
    {
        WriteFile(folder.File("lsan.supp"), "leak:libdbus-1.so\n");
        const std::string out = folder.File("out.txt");
        const std::string frame = std::string("env -u QT_QPA_PLATFORM QUILLON_FRAME_TEST_WIRE_LOG=") +
                                  folder.File("wire.txt") + " LSAN_OPTIONS=suppressions=" + folder.File("lsan.supp") +
                                  ":print_suppressions=0 " + QUILLON_PROBED_FRAME_PATH + " --registry " +
                                  folder.File("classes.reg") + " --project " + folder.File("plant.qfp") +
                                  " --register " + QUILLON_LIBRARY_PATH + " --register " + QUILLON_ONLINE_PATH +
                                  " --register " + QUILLON_OFFLINE_PATH + " --gui --wire-time";
        const std::string script =
            "out=" + out + "\n" + frame + " >\"$out\" 2>&1 </dev/null &\nframe=$!\n" + kSaid +
            "said \"the frame's window is open\" &&\n"
            "xdotool key Down && said 'LockDataSet QUILLON-1 (granted)' &&\n"
            "xdotool key F6 Down && said 'OnApplicationClosed gui-QUILLON-1-2-' &&\n"
            "said 'progress of QUILLON-1 ended' &&\n"
            "xdotool key --delay 150 Down Down Tab keydown Shift_L key --delay 150 n e w t a g keyup Shift_L &&\n"
            "xdotool key ctrl+p && said 'Preparing the documentation'\n"
            "kill -" +
            row.signal + " $frame\nwait $frame\necho $? >" + folder.File("exit.txt") + "\n";
        WriteFile(folder.File("type.sh"), script);
        const std::string command = "xvfb-run -a -s '-screen 0 1600x1000x24' sh " + folder.File("type.sh") + " >" +
                                    folder.File("xvfb.txt") + " 2>&1 </dev/null";
        std::system(command.c_str());
        return FileText(out);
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
