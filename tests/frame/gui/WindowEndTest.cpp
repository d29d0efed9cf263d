// How the frame's window ends a device method that holds the device, as a person ends it (the window
// system's close, Alt+F4, signals), judged on the whole record of the commands the simulated device
// received from the method's start on (a line marks where the window is ended) and on the account:
//
// - a second close or signal while the method's own request that fixes the loop current (command 40
//   at 4 mA) or starts a calibration (182) is on the wire ends the job only after that request's
//   answer and then the answer to the abort's request that puts the device back (40 at 0 mA, or
//   183): two closes 120 ms apart, a close and a signal 120 ms after it, two signals 100 ms apart;
//   with --wire-time (a transaction takes about 0.35 s) and without (the device's answer late); a
//   single close at that moment serves the abort to its end and saves;
// - a method that left the device changed (its put-back refused, unanswered or answered late)
//   never ends the job with exit code 0 or "done", whichever way the window was ended, and the
//   account, said in every such end, says what the device may still hold and which method takes it
//   out of that; a put-back refused again and again is one line with its count;
// - the commands that change the device and keep no value are named in the account with their
//   answers: the device reset a close let go ahead, the alarm acknowledge, the squawks.
//
// Each row runs in a process of its own: the window's job runs once in a process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/FrameHost.h"
#include "frame/MessagePump.h"
#include "frame/UserDialogs.h"
#include "frame/gui/GuiFrame.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/UserInterface.h"
#include "sim/Fault.h"
#include "sim/QuillonDevice.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowend {
namespace {

using namespace methodwindow;
using frame::ChannelGate;

// Dispatches the thread's messages, looking at `done` every few milliseconds: what it waits for
// (the channel's record) sends the thread no message.
bool Poll(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < until)
        if (frame::PumpUntil(done, std::chrono::milliseconds(5))) return true;
    return false;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string Said(const Ended& ended) { return ended.out + "record:\n" + Joined(ended.record); }

// The record's lines after the window's end that change the device.
std::vector<std::string> ChangingAfter(const std::vector<std::string>& record)
{
    std::vector<std::string> after;
    const auto stopAt = std::find(record.begin(), record.end(), kStopLine);
    if (stopAt == record.end()) return {"(no end in the record)"};
    std::copy_if(stopAt + 1, record.end(), std::back_inserter(after),
                 [](const std::string& line) { return !Reads(line); });
    return after;
}

// The window's own dialogs as a person meets them: message boxes over the window.
void AskThePerson(frame::GuiFrame& window, frame::FrameHost& host)
{
    host.Container().SetDialogHandler([&window](const std::wstring& tag, const std::wstring& request) {
        return frame::AnswerUserMessage(request, window.AskUser(tag, frame::ReadUserMessage(request)));
    });
}

// On the user-interface thread, `after` from now, from whichever loop serves it then.
void Later(std::chrono::milliseconds after, std::function<void()> call)
{
    std::thread([after, call = std::move(call)] {
        std::this_thread::sleep_for(after);
        quillon::ui::CallFromEveryLoop(call);
    }).detach();
}

void SignalLater(std::chrono::milliseconds after, int signal)
{
    std::thread([after, signal] {
        std::this_thread::sleep_for(after);
        ::kill(::getpid(), signal);
    }).detach();
}

// A row's own folder, and the window's options as the person's.
template <class Row>
class WindowEnd : public testing::TestWithParam<Row> {
protected:
    frametest::TempFolder folder;
    frame::FrameOptions options = WindowOptions(folder);
};

// ---- a second close or signal while the method's own request is on the wire

// Once: a single close, which serves the abort to its end and closes the window with the save.
enum class Twice { Once, Closes, CloseThenSignal, Signals };

struct WireRow {
    const char* name;
    const Method* method;
    Twice twice;
    bool wireTime;        // else the device answers the request late
    const char* fixing;   // the record's line of the method's request, answered
    const char* putBack;  // the abort's request that puts the device back, answered
};

void PrintTo(const WireRow& row, std::ostream* out) { *out << row.name; }

// The method started from its button and its pages answered with OK until the request that holds
// the device is on the wire: true then, its answer not come yet.
bool RunUntilOnTheWire(frame::GuiFrame& window, ChannelGate& gate, const Method& method, std::size_t& from)
{
    if (!StartFromItsButton(window, gate, method, from)) return false;
    const auto sent = [&] {
        for (const ChannelGate::Transaction& request : gate.Since(from))
            if (request.command == method.holds) return true;
        return false;
    };
    std::vector<HWND> moved;
    return Poll([&] {
        if (sent()) return true;
        const HWND ok = PageWaits(window) ? PageButton(window, L"METHOD_LABEL_OK") : nullptr;
        if (!ok) return false;
        MoveLists(window, method, moved);
        SendMessageW(ok, BM_CLICK, 0, 0);
        return false;
    });
}

const WireRow kWireRows[] = {
    {"DacTrimCloseWireTime", &kDacTrim, Twice::Once, true, "40 4.000 0", "40 0.000 0"},
    {"LoopTestCloseWireTime", &kLoopTest, Twice::Once, true, "40 4.000 0", "40 0.000 0"},
    {"DacTrimClosesWireTime", &kDacTrim, Twice::Closes, true, "40 4.000 0", "40 0.000 0"},
    {"DacTrimClosesLateAnswer", &kDacTrim, Twice::Closes, false, "40 4.000 0", "40 0.000 0"},
    {"LoopTestClosesWireTime", &kLoopTest, Twice::Closes, true, "40 4.000 0", "40 0.000 0"},
    {"SensorTrimClosesWireTime", &kSensorTrim, Twice::Closes, true, "182 0", "183 0"},
    {"SensorTrimClosesLateAnswer", &kSensorTrim, Twice::Closes, false, "182 0", "183 0"},
    {"DacTrimCloseThenSignalWireTime", &kDacTrim, Twice::CloseThenSignal, true, "40 4.000 0", "40 0.000 0"},
    {"SensorTrimCloseThenSignalLateAnswer", &kSensorTrim, Twice::CloseThenSignal, false, "182 0", "183 0"},
    {"DacTrimSignalsWireTime", &kDacTrim, Twice::Signals, true, "40 4.000 0", "40 0.000 0"},
    {"SensorTrimSignalsLateAnswer", &kSensorTrim, Twice::Signals, false, "182 0", "183 0"},
};

using WindowEndOnTheWire = WindowEnd<WireRow>;

TEST_P(WindowEndOnTheWire, EndsOnlyAfterTheRequestsAnswerAndThenThePutBacksAnswer)
{
    const WireRow& row = GetParam();
    options.wireTime = row.wireTime;
    const std::string notes = folder.File("notes");
    const Drive drive = [&](frame::GuiFrame& window, ChannelGate& gate, std::size_t& from) {
        return RunUntilOnTheWire(window, gate, *row.method, from);
    };
    // Without the wire's own time the device answers the method's request late instead.
    const auto late = [&](frame::FrameHost& host) {
        if (!row.wireTime)
            host.Device().InjectFault(sim::Fault::Delayed(std::chrono::milliseconds(400))
                                          .ForCommand(static_cast<std::uint8_t>(row.method->holds)));
    };
    const auto stop = [&](frame::GuiFrame& window, frame::FrameHost& host) {
        AskThePerson(window, host);
        bool onTheWire = false;
        for (const ChannelGate::Transaction& request : host.Channel().Gate()->Since(0))
            if (request.command == row.method->holds) onTheWire = request.came == ChannelGate::Came::Nothing;
        std::ofstream(notes) << "on the wire: " << onTheWire << "\n";
        const HWND frame = window.Window();
        switch (row.twice) {
        case Twice::Once:
            quillon::ui::SimulateWindowSystemClose(frame);
            Wait([&] { return window.IsClosed(); });
            break;
        case Twice::Closes:
            Later(std::chrono::milliseconds(120), [frame] { quillon::ui::SimulateWindowSystemClose(frame); });
            quillon::ui::SimulateWindowSystemClose(frame);
            Wait([&] { return window.IsClosed(); });
            break;
        case Twice::CloseThenSignal:
            SignalLater(std::chrono::milliseconds(120), SIGTERM);
            quillon::ui::SimulateWindowSystemClose(frame);
            Wait([&] { return window.IsClosed(); });
            break;
        case Twice::Signals:
            ::kill(::getpid(), SIGTERM);
            SignalLater(std::chrono::milliseconds(100), SIGTERM);
            Wait([] { return frame::AnyWaitsInterrupted(); });
            break;
        }
    };
    const Ended ended = RunApart(options, folder, drive, stop, late);
    const std::string said = Said(ended) + methodwindow::FileText(notes);
    EXPECT_EQ(methodwindow::FileText(notes), "on the wire: 1\n") << said;
    const bool once = row.twice == Twice::Once;
    EXPECT_EQ(ended.code, once ? 0 : 1) << said;
    EXPECT_EQ(ended.out.find("the test's hand"), std::string::npos) << said;
    // The method's request was answered, and after the window's end only the put-back changed the
    // device: a job ended at once after its answer may miss it in the record's file, never in the
    // account, which is said from the channel's own record.
    EXPECT_NE(std::find(ended.record.begin(), ended.record.end(), row.fixing), ended.record.end()) << said;
    const auto request = [](const std::string& line) { return line.substr(0, line.rfind(' ')); };
    const std::vector<std::string> after = ChangingAfter(ended.record);
    EXPECT_LE(after.size(), 1U) << said;
    for (const std::string& line : after) EXPECT_EQ(request(line), request(row.putBack)) << said;
    const std::string method = row.method->name;
    const std::string putBack = std::string(row.putBack).substr(0, std::string(row.putBack).find(' '));
    const std::string account = ended.Account();
    EXPECT_NE(account.find("  method " + method + "'s abort sent command " + putBack + " (" +
                           (putBack == "40" ? "leaving fixed current mode at 0 mA" : "ending the calibration") +
                           "): command " + putBack + " answered with response code 0\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(account.find("may still be"), std::string::npos) << said;
    if (once) {
        EXPECT_NE(ended.out.find("project saved: " + options.projectFile), std::string::npos) << said;
        return;
    }
    // The first line says what came of the stop: the abort's put-back went after it, or (a second
    // close that came once the method's answer had, on a slow machine) it was the request under way.
    const bool putBackAfter = account.find(" but method " + method + "'s abort\n") != std::string::npos;
    const bool putBackUnderWay =
        account.find(": the device was asked for nothing after the request under way\n") != std::string::npos;
    EXPECT_TRUE(putBackAfter || putBackUnderWay) << said;
    EXPECT_EQ(ended.out.find("\ndone\n"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Window, WindowEndOnTheWire, testing::ValuesIn(kWireRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A second close while the abort waits before it asks again (the D/A trim's three seconds after the
// device refused the release, which went out at the first close): the job ends without the next try;
// the account's first line says the device was asked for nothing after the second close, the refused
// release stands in its place after the trim's own command, and after them that the loop current may
// still be fixed.
TEST(WindowEndOrder, ASecondCloseDuringTheAbortsWaitEndsTheTriesAndSaysTheLoopMayBeFixed)
{
    frametest::TempFolder folder;
    const frame::FrameOptions options = WindowOptions(folder);
    const Ended ended = RunApart(options, folder, kDacTrim, [](frame::GuiFrame& window, frame::FrameHost& host) {
        AskThePerson(window, host);
        host.Device().InjectFault(sim::Fault::WithResponseCode(7).Times(1).ForCommand(40));
        const HWND frame = window.Window();
        Later(std::chrono::seconds(1), [frame] { quillon::ui::SimulateWindowSystemClose(frame); });
        quillon::ui::SimulateWindowSystemClose(frame);
        Wait([&] { return window.IsClosed(); });
    });
    const std::string said = Said(ended);
    EXPECT_EQ(ended.code, 1) << said;
    const std::string account = ended.Account();
    EXPECT_NE(account.find("  the window was closed again while it ended method transmitter_dac_trim: the device was "
                           "asked for nothing after that\n"),
              std::string::npos)
        << said;
    const std::string fixed =
        "  method transmitter_dac_trim sent command 40 (fixing the loop current at 4.000 mA): "
        "command 40 answered with response code 0\n";
    const std::string refused =
        "  method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): command 40 "
        "answered with response code 7\n";
    const std::string left =
        "  the loop current may still be fixed at 4.000 mA: method transmitter_dac_trim sent "
        "command 40 and its abort did not take it out of that: command 40 answered with "
        "response code 7";
    ASSERT_NE(account.find(fixed), std::string::npos) << said;
    EXPECT_GT(account.find(refused), account.find(fixed)) << said;
    EXPECT_NE(account.find(refused), std::string::npos) << said;
    EXPECT_GT(account.find(left), account.find(refused)) << said;
    EXPECT_NE(account.find(left), std::string::npos) << said;
    EXPECT_EQ(ended.out.find("\ndone\n"), std::string::npos) << said;
}

// ---- a method that left the device changed

// How the person ends the window: the close box (the control's notice answered with a click on its
// OK), Alt+F4 (with Enter), SIGTERM, or the close box twice (the second five seconds after the
// first, once the abort's put-back has had its answer).
enum class Way { CloseBox, AltF4, Signal, CloseBoxTwice };

// What the device does with the abort's put-back, from the moment the method holds the device on.
enum class PutBack { RefusedByTheCommandLine, Refused, Unanswered, AnsweredLate };

struct LeftRow {
    const char* name;
    const Method* method;
    Way way;
    PutBack putBack;
    std::string state;  // the account's line on what the device may still hold
};

void PrintTo(const LeftRow& row, std::ostream* out) { *out << row.name; }

void InjectPutBackFault(frame::FrameHost& host, PutBack putBack)
{
    sim::Fault fault = sim::Fault::WithResponseCode(7).Always();
    if (putBack == PutBack::Unanswered) fault = sim::Fault::NoAnswer().Always();
    // Later than the DTM waits for an answer, and than the DTM's release of the device is waited for.
    if (putBack == PutBack::AnsweredLate) fault = sim::Fault::Delayed(std::chrono::seconds(60));
    if (putBack != PutBack::RefusedByTheCommandLine) host.Device().InjectFault(fault.ForCommand(40));
}

// The control's notice that a method runs, answered as the way's person answers it.
void AnswerTheNotice(Way way)
{
    const HWND box = GetAncestor(GetFocus(), GA_ROOT);
    if (way == Way::AltF4) {
        quillon::ui::SimulateWindowSystemKey(box, VK_RETURN);
        return;
    }
    const HWND ok = controldriving::FindButton(box, L"OK");
    RECT area{};
    GetClientRect(ok, &area);
    quillon::ui::SimulateClick(ok, POINT{area.right / 2, area.bottom / 2});
}

void EndTheWindow(frame::GuiFrame& window, frame::FrameHost& host, Way way)
{
    AskThePerson(window, host);
    const HWND frame = window.Window();
    if (way == Way::Signal) {
        ::kill(::getpid(), SIGTERM);
        Wait([] { return frame::AnyWaitsInterrupted(); });
        return;
    }
    auto answered = std::make_shared<bool>(false);
    const auto watch = std::make_shared<LoopWatch>([answered] { return !*answered && BoxShown(); },
                                                   [answered, way] {
                                                       *answered = true;
                                                       AnswerTheNotice(way);
                                                   });
    watch->Look();
    if (way == Way::CloseBoxTwice)
        Later(std::chrono::seconds(5), [frame] { quillon::ui::SimulateWindowSystemClose(frame); });
    quillon::ui::SimulateWindowSystemClose(frame);
    Wait([&] { return window.IsClosed(); });
}

const std::string kLoopTestLeavesIt = "; the online control's Loop test (transmitter_loop_test) leaves it at its end";
const std::string kCalibrationKept =
    "the device may still be in its calibration: method device_variable_trim sent command 182 and its abort did not "
    "take it out of that: command 183 answered with response code 6; the online control's Sensor trim "
    "(device_variable_trim) ends it when it is cancelled";
const std::string kFixedRefused =
    "the loop current may still be fixed at 4.000 mA: method transmitter_dac_trim sent command 40 and its abort did "
    "not take it out of that: command 40 answered with response code 7" +
    kLoopTestLeavesIt;

const LeftRow kLeftRows[] = {
    {"SensorTrimCloseBox", &kSensorTrim, Way::CloseBox, PutBack::RefusedByTheCommandLine, kCalibrationKept},
    {"SensorTrimAltF4", &kSensorTrim, Way::AltF4, PutBack::RefusedByTheCommandLine, kCalibrationKept},
    {"SensorTrimSignal", &kSensorTrim, Way::Signal, PutBack::RefusedByTheCommandLine, kCalibrationKept},
    {"SensorTrimCloseBoxTwice", &kSensorTrim, Way::CloseBoxTwice, PutBack::RefusedByTheCommandLine, kCalibrationKept},
    // The abort retries a refused release every three seconds until the window gives it up as hung.
    {"DacTrimRefusedCloseBox", &kDacTrim, Way::CloseBox, PutBack::Refused, kFixedRefused},
    {"DacTrimRefusedCloseBoxTwice", &kDacTrim, Way::CloseBoxTwice, PutBack::Refused, kFixedRefused},
    {"DacTrimUnansweredAltF4", &kDacTrim, Way::AltF4, PutBack::Unanswered,
     "the loop current may still be fixed at 4.000 mA: method transmitter_dac_trim sent command 40 and its abort did "
     "not take it out of that: command 40 had no answer (the link to the device broke)" +
         kLoopTestLeavesIt},
    {"DacTrimAnsweredLateCloseBox", &kDacTrim, Way::CloseBox, PutBack::AnsweredLate,
     "the loop current may still be fixed at 4.000 mA: method transmitter_dac_trim sent command 40 and its abort did "
     "not take it out of that: command 40 was on the wire without an answer when the job ended" +
         kLoopTestLeavesIt},
};

using WindowEndLeftChanged = WindowEnd<LeftRow>;

TEST_P(WindowEndLeftChanged, NeverEndsDoneAndTheAccountSaysWhatTheDeviceMayHold)
{
    const LeftRow& row = GetParam();
    if (row.putBack == PutBack::RefusedByTheCommandLine) options.deviceFaults = {{183, 6}};
    const Ended ended = RunApart(options, folder, *row.method, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        InjectPutBackFault(host, row.putBack);
        EndTheWindow(window, host, row.way);
    });
    const std::string said = Said(ended);
    EXPECT_EQ(ended.code, 1) << said;
    EXPECT_EQ(ended.out.find("the test's hand"), std::string::npos) << said;
    EXPECT_EQ(ended.out.find("\ndone\n"), std::string::npos) << said;
    const std::string account = ended.Account();
    EXPECT_NE(account.find("  " + row.state + "\n"), std::string::npos) << said;
    // Each request the device answered the same way again and again is said once, with its count.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end = 0; (end = account.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(account.substr(at, end - at));
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line << "\n" << said;
}

INSTANTIATE_TEST_SUITE_P(Window, WindowEndLeftChanged, testing::ValuesIn(kLeftRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the commands that keep no value, named with their answers

// The method started from its button, its pages answered with OK, the lists of its successive
// list pages moved down as far as `downs` says in turn, until it has ended; then the window closed.
bool RunThrough(frame::GuiFrame& window, ChannelGate& gate, const Method& method, const std::vector<int>& downs)
{
    std::size_t from = 0;
    if (!StartFromItsButton(window, gate, method, from)) return false;
    std::vector<HWND> moved;
    std::size_t lists = 0;
    const bool ended = Poll([&] {
        if (!gate.MethodRecords().empty() && gate.MethodRecords().back().to) return true;
        const HWND ok = PageWaits(window) ? PageButton(window, L"METHOD_LABEL_OK") : nullptr;
        if (!ok) return false;
        for (const HWND list : controldriving::Find(ShownPage(window), L"ComboBox")) {
            if (std::find(moved.begin(), moved.end(), list) != moved.end()) continue;
            moved.push_back(list);
            const int steps = lists < downs.size() ? downs[lists] : 0;
            ++lists;
            for (int step = 0; step < steps; ++step) quillon::ui::SimulateKey(list, VK_DOWN);
            frame::PumpWaiting();
        }
        SendMessageW(ok, BM_CLICK, 0, 0);
        return false;
    });
    quillon::ui::SimulateWindowSystemClose(window.Window());
    return ended && Wait([&] { return window.IsClosed(); });
}

struct NamedRow {
    const char* name;
    Method method;
    std::vector<int> downs;
    std::string line;
};

void PrintTo(const NamedRow& row, std::ostream* out) { *out << row.name; }

const NamedRow kNamedRows[] = {
    {"AlarmAck",
     {"AlarmAck", L"alarm_edit_Label", L"AlarmAck_Label", 0, 0},
     {},
     "method AlarmAck sent command 185 (acknowledging the alarms): command 185 answered with response "
     "code 0"},
    // Squawk (the second entry) five times, then leave (the third).
    {"Squawk",
     {"makeItSquawk", L"test_device", L"squawk", 0, 0},
     {1, 2},
     "method makeItSquawk sent command 72 (squawking): command 72 answered with response code 0 (5 times)"},
};

using WindowEndNames = WindowEnd<NamedRow>;

TEST_P(WindowEndNames, EachCommandWithItsAnswer)
{
    const NamedRow& row = GetParam();
    const std::string notes = folder.File("notes");
    const Ended ended = RunApart(
        options, folder,
        [&](frame::GuiFrame&, ChannelGate& gate, std::size_t& from) {
            from = gate.Mark();
            return true;
        },
        [&](frame::GuiFrame& window, frame::FrameHost& host) {
            std::ofstream(notes) << "ran through: " << RunThrough(window, *host.Channel().Gate(), row.method, row.downs)
                                 << "\n";
        });
    const std::string said = Said(ended) + methodwindow::FileText(notes);
    EXPECT_EQ(methodwindow::FileText(notes), "ran through: 1\n") << said;
    EXPECT_EQ(ended.code, 0) << said;
    EXPECT_NE(ended.Account().find("  " + row.line + "\n"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Window, WindowEndNames, testing::ValuesIn(kNamedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The device reset's message before the reset offers OK alone: the window's close answers it so,
// the reset goes ahead, and the account says the device was reset.
TEST(WindowEndDeviceReset, ACloseAtTheMessageBeforeTheResetSaysTheDeviceWasReset)
{
    frametest::TempFolder folder;
    const frame::FrameOptions options = WindowOptions(folder);
    const Method reset{"device_master_reset", L"diagnostics_and_service", L"device_reset", 0, 0};
    const Drive drive = [&](frame::GuiFrame& window, ChannelGate& gate, std::size_t& from) {
        if (!StartFromItsButton(window, gate, reset, from)) return false;
        return Wait([&] {
            const HWND ok = PageWaits(window) ? PageButton(window, L"METHOD_LABEL_OK") : nullptr;
            if (!ok) return false;
            if (!PageButton(window, L"METHOD_LABEL_CANCEL")) return true;
            SendMessageW(ok, BM_CLICK, 0, 0);
            return false;
        });
    };
    const Ended ended = RunApart(options, folder, drive, [](frame::GuiFrame& window, frame::FrameHost& host) {
        AskThePerson(window, host);
        quillon::ui::SimulateWindowSystemClose(window.Window());
        Wait([&] { return window.IsClosed(); });
    });
    const std::string said = Said(ended);
    EXPECT_EQ(ended.code, 0) << said;
    EXPECT_EQ(ChangingAfter(ended.record), std::vector<std::string>{"42 0"}) << said;
    EXPECT_NE(ended.Account().find("  method device_master_reset sent command 42 (resetting the device): command 42 "
                                   "answered with response code 0; the device was reset\n"),
              std::string::npos)
        << said;
}

}  // namespace
}  // namespace windowend
