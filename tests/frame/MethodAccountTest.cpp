// The account names a device method's commands by what the device received and answered, read
// from the channel's record: a command that keeps no value by what it asked (the loop current
// fixed, a trim with its meter reading, a calibration started or ended), one that stores values by
// the values it carried; each command once, with its method, in the order the device received it,
// the abort's in the abort's own words; and what the device holds only from the device's own
// answers.
//
// First the words for each command, from a transaction as the channel records it; then the
// sensor trim, the D/A trim and the loop test aborted in the frame's window, as a person aborts
// them (the page's Cancel, the window's close box), with the real DTM, its online control and the
// simulated device: each row's account against every command of the channel's record from the
// method's start that changed the device or asked it to.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/CommandLine.h"
#include "frame/CommandWords.h"
#include "frame/ControlWrites.h"
#include "frame/FrameHost.h"
#include "frame/HartChannel.h"
#include "frame/MessagePump.h"
#include "frame/MethodAbort.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "sim/DeviceCommands.h"
#include "sim/DeviceParameters.h"
#include "sim/HartCoding.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace methodaccount {
namespace {

using frame::ChannelGate;
using Bytes = std::vector<std::uint8_t>;
using Came = ChannelGate::Came;

Bytes Milliamps(float current) { return sim::EncodeFloat(current); }

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// ---- The words for each command ---------------------------------------------------------------

struct WordsRow {
    const char* name;
    ChannelGate::Transaction sent;
    std::string line;
    std::vector<std::string> held;  // "name = value" the device's answer says it holds
};

void PrintTo(const WordsRow& row, std::ostream* out) { *out << row.name; }

ChannelGate::Transaction Sent(unsigned command, Bytes request, Came came, std::uint8_t code, Bytes response = {})
{
    ChannelGate::Transaction sent;
    sent.command = command;
    sent.carriesData = !request.empty();
    sent.came = came;
    sent.code = code;
    sent.request = std::move(request);
    sent.response = std::move(response);
    return sent;
}

// The words are the same whichever method sent the command.
constexpr const char* kWordsMethod = "transmitter_dac_trim";
const std::string kBy = std::string("method ") + kWordsMethod + " ";

const WordsRow kWordsRows[] = {
    {"FixesTheLoopCurrent",
     Sent(40, Milliamps(4.0F), Came::Answer, 0, Milliamps(4.0F)),
     kBy + "sent command 40 (fixing the loop current at 4.000 mA): command 40 answered with response code 0",
     {}},
    {"LeavesFixedCurrentMode",
     Sent(40, Milliamps(0.0F), Came::Answer, 0, Milliamps(0.0F)),
     kBy + "sent command 40 (leaving fixed current mode): command 40 answered with response code 0",
     {}},
    {"AFixedCurrentWithoutAnAnswer",
     Sent(40, Milliamps(20.0F), Came::Broken, 0),
     kBy + "sent command 40 (fixing the loop current at 20.000 mA): command 40 brought no answer the DTM could take; "
           "the device may have carried it out",
     {}},
    // The meter reading the trim carried, not the loop current the DTM's pages show.
    {"ATrimsRefusedMeterReading",
     Sent(45, Milliamps(44.0F), Came::Answer, 3),
     kBy + "sent command 45 (trimming the loop current at its 4 mA point to the meter reading 44.000 mA): the device "
           "refused it (command 45 answered with response code 3: Value too large)",
     {}},
    {"ATrimsMeterReading",
     Sent(45, Milliamps(4.0F), Came::Answer, 0, Milliamps(4.0F)),
     kBy + "sent command 45 (trimming the loop current at its 4 mA point to the meter reading 4.000 mA): command 45 "
           "answered with response code 0",
     {}},
    {"AGainTrimsMeterReading",
     Sent(46, Milliamps(20.25F), Came::Answer, 0, Milliamps(20.25F)),
     kBy + "sent command 46 (trimming the loop current at its 20 mA point to the meter reading 20.250 mA): command 46 "
           "answered with response code 0",
     {}},
    // The device keeps the calibration's mode only while the calibration runs: no value held.
    {"StartsTheZeroCalibration",
     Sent(182, {1}, Came::Answer, 0, {1}),
     kBy + "sent command 182 (starting the zero calibration): command 182 answered with response code 0",
     {}},
    {"StartsTheZeroAndSpanCalibration",
     Sent(182, {3}, Came::Answer, 0, {3}),
     kBy + "sent command 182 (starting the zero and span calibration): command 182 answered with response code 0",
     {}},
    {"EndsTheCalibration",
     Sent(183, {1}, Came::Answer, 0, {1}),
     kBy + "sent command 183 (ending the calibration under way): command 183 answered with response code 0",
     {}},
    {"AsksTheCalibrationNothing",
     Sent(183, {0}, Came::Answer, 0, {0}),
     kBy + "sent command 183 (leaving the calibration as it is): command 183 answered with response code 0",
     {}},
    {"ACalibrationStepRefused",
     Sent(184, {1}, Came::Answer, 16),
     kBy + "sent command 184 (taking the reading the calibration is at): the device refused it (command 184 answered "
           "with response code 16: Access restricted)",
     {}},
    // A command that stores what it is sent: its values from the request, what the device holds
    // from its answer.
    {"AStoredValue",
     Sent(176, {24}, Came::Answer, 0, {24}),
     kBy + "wrote to the device with command 176 (avgInterval = 24): command 176 answered with response code 0",
     {"avgInterval = 24"}},
    {"AStoredValueTheAnswerSaysOtherwise",
     Sent(176, {24}, Came::Answer, 0, {12}),
     kBy + "wrote to the device with command 176 (avgInterval = 24): command 176 answered with response code 0",
     {"avgInterval = 12"}},
    {"AStoredValueWhoseAnswerRepeatsNothing",
     Sent(188, {5}, Came::Answer, 0),
     kBy + "wrote to the device with command 188 (relaySettings = 5): command 188 answered with response code 0",
     {"relaySettings = 5"}},
    {"ARefusedStoredValue",
     Sent(176, {30}, Came::Answer, 3),
     "the device does not hold what " + kBy +
         "sent with command 176 (avgInterval = 30): command 176 answered with "
         "response code 3: Value too large",
     {}},
    // Its answer too, as every command's.
    {"TheConfigurationChangedFlagReset",
     Sent(38, {0, 7}, Came::Answer, 0, {0, 7}),
     kBy + "reset the device's configuration-changed flag with command 38: command 38 answered with response code 0",
     {}},
    {"TheConfigurationChangedFlagResetWithAWarning",
     Sent(38, {0, 7}, Came::Answer, 8, {0, 7}),
     kBy + "reset the device's configuration-changed flag with command 38: command 38 answered with response code 8 "
           "(carried out with a warning)",
     {}},
};

class CommandWords : public testing::TestWithParam<WordsRow> {};

TEST_P(CommandWords, SayWhatTheDeviceReceivedAndAnswered)
{
    const WordsRow& row = GetParam();
    EXPECT_EQ(frame::MethodCommandLine(row.sent, &frame::DeviceParameterName, kWordsMethod), row.line);
    std::vector<std::string> held;
    for (const frame::WireValue& value : frame::HeldValues(row.sent))
        held.push_back(frame::DeviceParameterName(value.id) + " = " + value.text);
    EXPECT_EQ(held, row.held);
}

INSTANTIATE_TEST_SUITE_P(Wire, CommandWords, testing::ValuesIn(kWordsRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Each of a method's commands once, in the order the device received them, the abort's among them
// in its own words, however the method ended (its page's Cancel, the window's close).
TEST(MethodCommands, ListEveryCommandInTheOrderTheDeviceReceivedIt)
{
    ChannelGate gate;
    const std::size_t from = gate.Mark();
    gate.MethodRuns(frame::MethodAbort::Of("transmitter_dac_trim"));
    gate.MethodStarted();
    const auto send = [&](unsigned command, const Bytes& data, std::uint8_t code) {
        gate.Answered(*gate.Pass(command, data), Came::Answer, code, data);
    };
    send(40, Milliamps(4.0F), 0);
    send(45, Milliamps(44.0F), 3);
    send(45, Milliamps(4.0F), 0);
    send(40, Milliamps(0.0F), 0);
    gate.MethodEnded();
    gate.Stop("the window was closed");
    EXPECT_EQ(frame::SentCommandLines(frame::MethodCommands(&gate, from, {}), &frame::DeviceParameterName),
              (std::vector<std::string>{
                  "method transmitter_dac_trim sent command 40 (fixing the loop current at 4.000 mA): command 40 "
                  "answered with response code 0",
                  "method transmitter_dac_trim sent command 45 (trimming the loop current at its 4 mA point to the "
                  "meter reading 44.000 mA): the device refused it (command 45 answered with response code 3: Value "
                  "too large)",
                  "method transmitter_dac_trim sent command 45 (trimming the loop current at its 4 mA point to the "
                  "meter reading 4.000 mA): command 45 answered with response code 0",
                  "method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): command "
                  "40 answered with response code 0"}));
    EXPECT_TRUE(gate.StateLines().empty());
}

// ---- Through the frame's window -----------------------------------------------------------------

using methodwindow::ControlTree;
using methodwindow::ControlWindow;
using methodwindow::DtmText;
using methodwindow::FileText;
using methodwindow::kOnlineFunction;
using methodwindow::PageButton;
using methodwindow::PageWaits;
using methodwindow::ShownPage;
using methodwindow::Wait;

// The record from the method's start, a line per command that changes the device: "command data
// code", the data a current ("40 4.000 0") or a byte ("182 1 0"); "-" for no answer.
std::vector<std::string> ChangingCommands(const std::vector<ChannelGate::Transaction>& record)
{
    std::vector<std::string> lines;
    for (const ChannelGate::Transaction& sent : record) {
        const sim::CommandEntry* entry = sim::FindCommand(static_cast<std::uint8_t>(sent.command));
        if (!entry ||
            (entry->flags & (sim::flag::kStores | sim::flag::kConfiguration | sim::flag::kWriteProtected)) == 0)
            continue;
        char data[32] = {};
        if (sent.request.size() == 4)
            std::snprintf(data, sizeof data, " %.3f",
                          static_cast<double>(sim::DecodeFloat(sim::ByteView(sent.request))));
        else if (sent.request.size() == 1)
            std::snprintf(data, sizeof data, " %u", static_cast<unsigned>(sent.request[0]));
        lines.push_back(std::to_string(sent.command) + data +
                        (sent.came == Came::Answer ? " " + std::to_string(sent.code) : " -"));
    }
    return lines;
}

// How the person aborts the method once the device has answered the row's command.
enum class Abort { PageCancel, CloseBox };

struct MethodRow {
    const char* name;
    const wchar_t* viewKey;
    const wchar_t* buttonKey;
    int downs;                           // how far down each list of its pages is moved before its OK
    std::vector<std::wstring> readings;  // typed in turn into the pages' number fields (the meter's)
    unsigned abortAfter;                 // the command whose last try the device carries out first
    unsigned triesBefore;                // of that command, before the abort
    Abort abort;
    std::vector<std::string> record;   // ChangingCommands from the method's start
    std::vector<std::string> account;  // the account's lines of the method's commands, in order
};

void PrintTo(const MethodRow& row, std::ostream* out) { *out << row.name; }

// The abort's read of the additional status an answer announced, in its place after the request.
const std::string kStatusRead =
    "method device_variable_trim's abort sent command 48 (reading the device's additional status its answer "
    "announced): command 48 answered with response code 0";
const std::string kCalibrationStarted =
    "method device_variable_trim sent command 182 (starting the zero calibration): command 182 answered with response "
    "code 0";
const std::string kCalibrationEnded =
    "method device_variable_trim's abort sent command 183 (ending the calibration): command 183 answered with response "
    "code 0";
const std::string kVariablesRead =
    "method device_variable_trim's abort sent command 9 (reading the device variables): command 9 answered with "
    "response code 0";
const std::string kDacAbort =
    "method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): "
    "command 40 answered with response code 0";
const std::string kLoopAbort =
    "method transmitter_loop_test's abort sent command 40 (leaving fixed current mode at 0 "
    "mA): command 40 answered with response code 0";
const std::string kFixedAtFour =
    "method transmitter_dac_trim sent command 40 (fixing the loop current at 4.000 mA): command 40 answered with "
    "response code 0";
const std::string kLoopFixedAtFour =
    "method transmitter_loop_test sent command 40 (fixing the loop current at 4.000 mA): command 40 answered with "
    "response code 0";
const std::string kTooLargeReading =
    "method transmitter_dac_trim sent command 45 (trimming the loop current at its 4 mA point to the meter reading "
    "44.000 mA): the device refused it (command 45 answered with response code 3: Value too large)";
const std::string kTakenReading =
    "method transmitter_dac_trim sent command 45 (trimming the loop current at its 4 mA point to the meter reading "
    "4.000 mA): command 45 answered with response code 0";

// However the method was aborted, its commands and its abort's are said in the order the device
// received them.
const MethodRow kMethodRows[] = {
    // The calibration's own abort ends it: 183 answered 0, and the device holds no calibration mode.
    {"SensorTrimCancelled",
     L"sensor_trim",
     L"device_variable_trim_Label",
     1,
     {},
     182,
     1,
     Abort::PageCancel,
     {"182 1 0", "183 1 0"},
     {kCalibrationStarted, kCalibrationEnded, kStatusRead + " (2 times)", kVariablesRead}},
    {"SensorTrimClosed",
     L"sensor_trim",
     L"device_variable_trim_Label",
     1,
     {},
     182,
     1,
     Abort::CloseBox,
     {"182 1 0", "183 1 0"},
     {kCalibrationStarted, kCalibrationEnded, kStatusRead + " (2 times)", kVariablesRead}},
    // The readings of the run: 44 mA refused as too large, then 4 mA taken.
    {"DacTrimClosed",
     L"analog_output",
     L"DAC_trim",
     0,
     {L"44", L"4"},
     45,
     2,
     Abort::CloseBox,
     {"40 4.000 0", "45 44.000 3", "45 4.000 0", "40 0.000 0"},
     {kFixedAtFour, kTooLargeReading, kTakenReading, kDacAbort}},
    {"DacTrimCancelled",
     L"analog_output",
     L"DAC_trim",
     0,
     {L"44", L"4"},
     45,
     2,
     Abort::PageCancel,
     {"40 4.000 0", "45 44.000 3", "45 4.000 0", "40 0.000 0"},
     {kFixedAtFour, kTooLargeReading, kTakenReading, kDacAbort}},
    {"LoopTestClosed",
     L"test_device",
     L"loop_test",
     0,
     {},
     40,
     1,
     Abort::CloseBox,
     {"40 4.000 0", "40 0.000 0"},
     {kLoopFixedAtFour, kLoopAbort}},
    {"LoopTestCancelled",
     L"test_device",
     L"loop_test",
     0,
     {},
     40,
     1,
     Abort::PageCancel,
     {"40 4.000 0", "40 0.000 0"},
     {kLoopFixedAtFour, kLoopAbort}},
};

// The reading typed into the number field of the page and the page answered with Enter there, as
// a person does; false for a page without a number field.
bool AnswerWithReading(frame::GuiFrame& window, const std::wstring& reading)
{
    const std::vector<HWND> fields = controldriving::Find(ShownPage(window), L"Edit");
    if (fields.empty()) return false;
    const HWND field =
        std::find(fields.begin(), fields.end(), GetFocus()) != fields.end() ? GetFocus() : fields.front();
    SendMessageW(field, EM_SETSEL, 0, -1);
    for (const wchar_t c : reading) SendMessageW(field, WM_CHAR, c, 0);
    return quillon::ui::SimulateKey(field, VK_RETURN);
}

// The method started from its button, its pages answered as a person answers them, until the
// device has carried out the row's command the row's times and a page waits again: true then.
bool RunUntilItHolds(frame::GuiFrame& window, ChannelGate& gate, const MethodRow& row, std::size_t& from)
{
    const HTREEITEM view = controldriving::FindItem(ControlTree(window), DtmText(row.viewKey));
    if (!view) return false;
    SendMessageW(ControlTree(window), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(view));
    HWND button = nullptr;
    if (!Wait([&] { return (button = PageButton(window, row.buttonKey)) != nullptr; })) return false;
    from = gate.Mark();
    SendMessageW(button, BM_CLICK, 0, 0);
    const auto sent = [&](bool carriedOut) {
        unsigned tries = 0;
        for (const ChannelGate::Transaction& t : gate.Since(from))
            if (t.command == row.abortAfter && t.came == Came::Answer && (!carriedOut || t.CarriedOut())) ++tries;
        return tries;
    };
    std::vector<HWND> moved;
    return Wait([&] {
        if (!PageWaits(window)) return false;
        if (sent(false) >= row.triesBefore && sent(true) > 0) return true;
        const HWND ok = PageButton(window, L"METHOD_LABEL_OK");
        if (!ok) return false;
        for (const HWND list : controldriving::Find(ShownPage(window), L"ComboBox")) {
            if (std::find(moved.begin(), moved.end(), list) != moved.end()) continue;
            moved.push_back(list);
            for (int step = 0; step < row.downs; ++step) quillon::ui::SimulateKey(list, VK_DOWN);
            frame::PumpWaiting();
        }
        if (sent(false) < row.readings.size() && AnswerWithReading(window, row.readings[sent(false)])) return false;
        SendMessageW(ok, BM_CLICK, 0, 0);
        return false;
    });
}

// The page's Cancel pressed, the pages of the method's abort answered with OK (their waits run out
// by themselves) until the method has ended; then the window closed as its close box closes it.
bool CancelThenClose(frame::GuiFrame& window, ChannelGate& gate)
{
    const HWND cancel = PageButton(window, L"METHOD_LABEL_CANCEL");
    if (!cancel) return false;
    SendMessageW(cancel, BM_CLICK, 0, 0);
    const bool ended = Wait([&] {
        if (!gate.MethodRunning()) return true;
        if (const HWND ok = PageWaits(window) ? PageButton(window, L"METHOD_LABEL_OK") : nullptr)
            SendMessageW(ok, BM_CLICK, 0, 0);
        return false;
    });
    PostMessageW(window.Window(), WM_CLOSE, 0, 0);
    return ended && Wait([&] { return window.IsClosed(); });
}

// What a row's process left: what it printed and the record from the method's start.
struct Ended {
    int code = -1;
    std::string out;
    std::vector<std::string> record;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The account's lines, without their indent.
std::vector<std::string> AccountLines(const std::string& out)
{
    const std::size_t at = out.find("the window's account:\n");
    std::vector<std::string> lines;
    if (at == std::string::npos) return lines;
    for (const std::string& line : Lines(out.substr(at))) {
        if (line.rfind("  ", 0) == 0)
            lines.push_back(line.substr(2));
        else if (!lines.empty())
            break;
    }
    return lines;
}

// The account's lines of the method's commands: those that name a command.
std::vector<std::string> CommandLines(const std::vector<std::string>& account)
{
    std::vector<std::string> lines;
    std::copy_if(account.begin(), account.end(), std::back_inserter(lines),
                 [](const std::string& line) { return line.find("command ") != std::string::npos; });
    return lines;
}

class MethodAccount : public testing::TestWithParam<MethodRow> {
protected:
    void SetUp() override
    {
        options = methodwindow::WindowOptions(folder);
        options.projectFile = folder.File("window.qfp");
    }

    // The job in a process of its own (the window's job runs once in a process), the hand at its
    // window.
    Ended RunApart(const MethodRow& row)
    {
        const pid_t child = fork();
        if (child == 0) {
            std::ofstream out(folder.File("out"));
            out << std::unitbuf;
            std::shared_ptr<ChannelGate> gate;
            std::size_t from = 0;
            const int code = frame::RunGuiJob(options, out, out, [&](frame::GuiFrame& window, frame::FrameHost& host) {
                gate = host.Channel().Gate();
                const bool open = window.Open(kOnlineFunction) && Wait([&] {
                                      return controldriving::StatusText(ControlWindow(window)) ==
                                             DtmText(L"ONLINE_CONSISTENCY_SUCCESS");
                                  });
                if (!open || !RunUntilItHolds(window, *gate, row, from)) {
                    out << "the test's hand: the method did not get to hold the device\n";
                    return;
                }
                const bool ended = row.abort == Abort::PageCancel ? CancelThenClose(window, *gate)
                                                                  : (PostMessageW(window.Window(), WM_CLOSE, 0, 0),
                                                                     Wait([&] { return window.IsClosed(); }));
                if (!ended) out << "the test's hand: the window did not close\n";
            });
            std::ofstream record(folder.File("record"));
            if (gate)
                for (const std::string& line : ChangingCommands(gate->Since(from))) record << line << "\n";
            record.close();
            std::_Exit(code);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out")),
                Lines(FileText(folder.File("record")))};
    }

    frametest::TempFolder folder;
    frame::FrameOptions options;
};

TEST_P(MethodAccount, NamesEachCommandOnceByWhatTheDeviceReceivedAndAnswered)
{
    const MethodRow& row = GetParam();
    const Ended ended = RunApart(row);
    EXPECT_EQ(ended.code, 0) << ended.out;
    EXPECT_EQ(ended.out.find("the test's hand"), std::string::npos) << ended.out;
    EXPECT_EQ(ended.record, row.record) << ended.out;
    const std::vector<std::string> account = AccountLines(ended.out);
    EXPECT_EQ(CommandLines(account), row.account) << Joined(account);
    // None of the DTM's image: the device's answers show no value it holds from these methods.
    const std::string text = Joined(account);
    for (const char* unsaid : {"holds", "loopCurrent =", "calMode =", "cal_abort =", "may still be", "may hold"})
        EXPECT_EQ(text.find(unsaid), std::string::npos) << unsaid << "\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Window, MethodAccount, testing::ValuesIn(kMethodRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace methodaccount
