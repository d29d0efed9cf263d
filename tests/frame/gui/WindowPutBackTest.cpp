// Every way a person ends a page of the loop test, the D/A trim and the sensor trim while the method
// holds the device, and the pages of their abort lists: OK, Cancel, Enter, Escape, the close box,
// Alt+F4 and a signal, each through the window's own events. A device that takes the put-back (command
// 40 at 0 mA, or 183 ending the calibration) has received it, the account says nothing is left, and
// the job ends with "done" and exit code 0 (1 after a signal, which interrupts the job). Where the
// device refused the put-back and the person's key ended the tries, or refuses it always, the account
// says what the device may still hold, the job never says "done" and ends with exit code 1.
//
// Each row runs in a process of its own and is judged on the record of the commands the device
// received from the method's start on (a line marks the person's key) and on the account.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/FrameHost.h"
#include "frame/MessagePump.h"
#include "frame/gui/GuiFrame.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/UserInterface.h"
#include "sim/Fault.h"
#include "sim/QuillonDevice.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowputback {
namespace {

using namespace methodwindow;
using frame::ChannelGate;

// How the person ends the page. KeysThroughout: the method ended from the page by the keyboard (a
// list moved to its last entry, the end, and Enter in it; else Escape), then Enter and Escape in turn
// at whatever has the keyboard until the method has ended.
enum class Way { Ok, Cancel, Enter, Escape, CloseBox, AltF4, Signal, KeysThroughout };
// What the device does with the put-back, from the moment the method holds the device on.
enum class Device { Takes, RefusesOnce, Refuses };

struct Row {
    const char* name;
    const Method* method;
    // On the way to the page: the abort list is reached by the Cancel of the first page after the
    // hold that has one ("c"), or by the method's own end ("": a list's last entry at the loop test).
    const char* before;
    const wchar_t* page;  // the key of the DTM's text the page shows
    Way way;
    Device device = Device::Takes;
    bool left = false;  // the device is left changed: the person's key ended the tries
    bool wireTime = false;
    std::vector<std::pair<int, int>> faults{};  // --device-fault
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The words the page opens with: its text up to the first value it embeds.
std::string Opening(const wchar_t* key)
{
    std::string text = WideToUtf8(DtmText(key));
    text = text.substr(0, text.find('%'));
    text = text.substr(text.find_first_not_of('\n'));
    return text.substr(0, std::min<std::size_t>(text.size(), 24));
}

bool Shows(frame::GuiFrame& window, const wchar_t* key)
{
    const std::string opening = Opening(key);
    for (const HWND label : controldriving::Find(ShownPage(window), L"Static"))
        if (WideToUtf8(controldriving::WindowText(label)).find(opening) != std::string::npos) return true;
    return false;
}

bool Held(ChannelGate& gate, const Method& method, std::size_t from)
{
    for (const ChannelGate::Transaction& sent : gate.Since(from))
        if (sent.command == method.holds && sent.CarriedOut()) return true;
    return false;
}

bool MethodEnded(ChannelGate& gate)
{
    return !gate.MethodRecords().empty() && gate.MethodRecords().back().to.has_value();
}

// The loop test's list moved to its last entry, the end; the trims' lists are answered as they come.
void MoveListsToTheEnd(frame::GuiFrame& window, std::vector<HWND>& moved)
{
    for (const HWND list : controldriving::Find(ShownPage(window), L"ComboBox")) {
        if (std::find(moved.begin(), moved.end(), list) != moved.end()) continue;
        moved.push_back(list);
        for (int step = 0; step < 3; ++step) quillon::ui::SimulateKey(list, VK_DOWN);
        frame::PumpWaiting();
    }
}

void Click(HWND button)
{
    RECT area{};
    GetClientRect(button, &area);
    quillon::ui::SimulateClick(button, POINT{area.right / 2, area.bottom / 2});
}

// The method started and its pages answered with OK (the loop test's list at its end once the
// device is held) up to the row's page after the hold; the put-back's fault set at the hold.
bool DriveToThePage(frame::GuiFrame& window, ChannelGate& gate, frame::FrameHost& host, const Row& row,
                    std::size_t& from)
{
    if (!StartFromItsButton(window, gate, *row.method, from)) return false;
    bool faulted = false;
    bool cancelled = false;
    std::vector<HWND> moved;
    std::vector<HWND> ended;
    return Wait([&] {
        if (!PageWaits(window)) return false;
        const bool held = Held(gate, *row.method, from);
        if (held && !faulted) {
            faulted = true;
            if (row.device != Device::Takes) {
                sim::Fault fault = sim::Fault::WithResponseCode(7);
                fault = row.device == Device::Refuses ? fault.Always() : fault.Times(1);
                host.Device().InjectFault(fault.ForCommand(40));
            }
        }
        if (held && (cancelled || *row.before == '\0') && Shows(window, row.page)) return true;
        if (held && *row.before == 'c' && !cancelled) {
            if (const HWND cancel = PageButton(window, L"METHOD_LABEL_CANCEL")) {
                cancelled = true;
                SendMessageW(cancel, BM_CLICK, 0, 0);
                return false;
            }
        }
        const HWND ok = PageButton(window, L"METHOD_LABEL_OK");
        if (!ok) return false;  // a wait runs out
        if (held && row.method == &kLoopTest)
            MoveListsToTheEnd(window, ended);
        else
            MoveLists(window, *row.method, moved);
        SendMessageW(ok, BM_CLICK, 0, 0);
        return false;
    });
}

// After the person's key: the method's pages answered (the loop test's list at its end) until it
// has ended, a wait of a device that refuses for ever ended by its Cancel; then the window closed.
void Finish(frame::GuiFrame& window, ChannelGate& gate, const Row& row)
{
    std::vector<HWND> ended;
    Wait([&] {
        if (MethodEnded(gate)) return true;
        if (!PageWaits(window)) return false;
        if (row.method == &kLoopTest) MoveListsToTheEnd(window, ended);
        if (const HWND ok = PageButton(window, L"METHOD_LABEL_OK"))
            SendMessageW(ok, BM_CLICK, 0, 0);
        else if (row.device == Device::Refuses)
            SendMessageW(PageButton(window, L"METHOD_LABEL_CANCEL"), BM_CLICK, 0, 0);
        return false;
    });
    quillon::ui::SimulateWindowSystemClose(window.Window());
    Wait([&] { return window.IsClosed(); });
}

void EndThePage(frame::GuiFrame& window, ChannelGate& gate, const Row& row)
{
    const HWND frame = window.Window();
    switch (row.way) {
    case Way::Ok: Click(PageButton(window, L"METHOD_LABEL_OK")); break;
    case Way::Cancel: Click(PageButton(window, L"METHOD_LABEL_CANCEL")); break;
    case Way::Enter: quillon::ui::SimulateKey(GetFocus(), VK_RETURN); break;
    case Way::Escape: quillon::ui::SimulateKey(GetFocus(), VK_ESCAPE); break;
    case Way::CloseBox:
    case Way::AltF4: {
        // The window manager turns both into the window system's close; the control's notice that a
        // method runs is answered with a click on its OK, or with Enter after Alt+F4.
        auto answered = std::make_shared<bool>(false);
        const auto watch = std::make_shared<LoopWatch>([answered] { return !*answered && BoxShown(); },
                                                       [answered, way = row.way] {
                                                           *answered = true;
                                                           const HWND box = GetAncestor(GetFocus(), GA_ROOT);
                                                           if (way == Way::AltF4)
                                                               quillon::ui::SimulateWindowSystemKey(box, VK_RETURN);
                                                           else
                                                               Click(controldriving::FindButton(box, L"OK"));
                                                       });
        watch->Look();
        quillon::ui::SimulateWindowSystemClose(frame);
        Wait([&] { return window.IsClosed(); });
        watch->Stop();
        return;
    }
    case Way::Signal:
        ::kill(::getpid(), SIGTERM);
        Wait([] { return frame::AnyWaitsInterrupted(); });
        return;
    case Way::KeysThroughout: {
        std::vector<HWND> lists;
        MoveListsToTheEnd(window, lists);
        quillon::ui::SimulateKey(lists.empty() ? GetFocus() : lists.front(), lists.empty() ? VK_ESCAPE : VK_RETURN);
        int turn = 0;
        Wait([&] {
            if (MethodEnded(gate)) return true;
            const HWND focus = GetFocus();
            quillon::ui::SimulateKey(focus ? focus : frame, turn++ % 2 ? VK_ESCAPE : VK_RETURN);
            frame::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
            return false;
        });
        break;
    }
    }
    Finish(window, gate, row);
}

// The record's lines of the put-back, answered as carried out.
const char* PutBack(const Row& row) { return row.method == &kSensorTrim ? "183 0" : "40 0.000 0"; }

// The last line of the record that fixes or releases the loop current.
std::string LastLoopLine(const std::vector<std::string>& record)
{
    for (auto line = record.rbegin(); line != record.rend(); ++line)
        if (line->rfind("40 ", 0) == 0) return *line;
    return "";
}

class WindowPutBack : public testing::TestWithParam<Row> {
protected:
    frametest::TempFolder folder;
    frame::FrameOptions options = WindowOptions(folder);
};

TEST_P(WindowPutBack, TheDeviceIsPutBackOrTheAccountSaysWhatItMayHold)
{
    const Row& row = GetParam();
    options.wireTime = row.wireTime;
    options.deviceFaults = row.faults;
    frame::FrameHost* host = nullptr;
    const Ended ended = RunApart(
        options, folder,
        [&](frame::GuiFrame& window, ChannelGate& gate, std::size_t& from) {
            return DriveToThePage(window, gate, *host, row, from);
        },
        [&](frame::GuiFrame& window, frame::FrameHost& stopHost) {
            EndThePage(window, *stopHost.Channel().Gate(), row);
        },
        [&](frame::FrameHost& prepared) { host = &prepared; });
    std::string said = ended.out + "record:\n";
    for (const std::string& line : ended.record) said += line + "\n";
    EXPECT_EQ(ended.out.find("the test's hand"), std::string::npos) << said;
    const std::string account = ended.Account();
    const bool interrupted = row.way == Way::Signal;
    const bool stuck = row.left || !row.faults.empty();
    if (!stuck) {
        EXPECT_NE(std::find(ended.record.begin(), ended.record.end(), PutBack(row)), ended.record.end()) << said;
        if (row.method != &kSensorTrim) {
            EXPECT_EQ(LastLoopLine(ended.record), "40 0.000 0") << said;
        }
        EXPECT_EQ(account.find("may still be"), std::string::npos) << said;
        EXPECT_EQ(ended.code, interrupted ? 1 : 0) << said;
        EXPECT_EQ(ended.out.find("\ndone\n") != std::string::npos, !interrupted) << said;
        return;
    }
    const std::string state = row.method == &kSensorTrim ? "the device may still be in its calibration"
                                                         : "the loop current may still be fixed at 4.000 mA";
    EXPECT_NE(account.find("  " + state + ": method " + row.method->name), std::string::npos) << said;
    EXPECT_NE(ended.out.find("a device method left the device changed: " + state), std::string::npos) << said;
    EXPECT_EQ(ended.out.find("\ndone\n"), std::string::npos) << said;
    EXPECT_EQ(ended.code, 1) << said;
}

// The loop test holds the device at 4 mA on the page that says so; its abort list shows the page
// after the release, and where the device refused the release, the response status and the wait
// before the next try.
const wchar_t* const kFixed = L"fld_dev_otpt_fixed";
const wchar_t* const kBackToAuto = L"loop_may_be_returned_to_auto";
const wchar_t* const kStatus = L"DISPLAY_RESPONSE_STATUS";
const wchar_t* const kRetryWait = L"return_fld_dev_to_orig_otpt";

const Row kRows[] = {
    // The loop test at the page that says the current is fixed.
    {"LoopTestFixedOk", &kLoopTest, "", kFixed, Way::Ok},
    {"LoopTestFixedCancel", &kLoopTest, "", kFixed, Way::Cancel},
    {"LoopTestFixedEnter", &kLoopTest, "", kFixed, Way::Enter},
    {"LoopTestFixedEscape", &kLoopTest, "", kFixed, Way::Escape},
    {"LoopTestFixedCloseBox", &kLoopTest, "", kFixed, Way::CloseBox},
    {"LoopTestFixedAltF4", &kLoopTest, "", kFixed, Way::AltF4},
    {"LoopTestFixedSignal", &kLoopTest, "", kFixed, Way::Signal},
    // Its abort list after the end entry: the release goes out before any page, and the page after it
    // is ended every way.
    {"LoopTestEndedOk", &kLoopTest, "", kBackToAuto, Way::Ok},
    {"LoopTestEndedCancel", &kLoopTest, "", kBackToAuto, Way::Cancel},
    {"LoopTestEndedEnter", &kLoopTest, "", kBackToAuto, Way::Enter},
    {"LoopTestEndedEscape", &kLoopTest, "", kBackToAuto, Way::Escape},
    {"LoopTestEndedCloseBox", &kLoopTest, "", kBackToAuto, Way::CloseBox},
    {"LoopTestEndedAltF4", &kLoopTest, "", kBackToAuto, Way::AltF4},
    {"LoopTestEndedSignal", &kLoopTest, "", kBackToAuto, Way::Signal},
    // Keys pressed all along from the end entry on, while the release is on the wire.
    {"LoopTestEndKeysThroughoutWireTime", &kLoopTest, "", L"choose_analog_output_level", Way::KeysThroughout,
     Device::Takes, false, true},
    // The release refused once: its response status and the wait before the next try. Any key at the
    // status (it has OK alone), or the window's own end at either page, lets the next try go; the
    // wait's Cancel (Escape, or Enter on its Cancel) ends the tries: the device refused the release,
    // and the loop may still be fixed.
    {"LoopTestRefusedStatusOk", &kLoopTest, "c", kStatus, Way::Ok, Device::RefusesOnce},
    {"LoopTestRefusedStatusEnter", &kLoopTest, "c", kStatus, Way::Enter, Device::RefusesOnce},
    {"LoopTestRefusedStatusEscape", &kLoopTest, "c", kStatus, Way::Escape, Device::RefusesOnce},
    {"LoopTestRefusedStatusCloseBox", &kLoopTest, "c", kStatus, Way::CloseBox, Device::RefusesOnce},
    {"LoopTestRefusedStatusSignal", &kLoopTest, "c", kStatus, Way::Signal, Device::RefusesOnce},
    {"LoopTestRefusedWaitCancel", &kLoopTest, "c", kRetryWait, Way::Cancel, Device::RefusesOnce, true},
    {"LoopTestRefusedWaitEnter", &kLoopTest, "c", kRetryWait, Way::Enter, Device::RefusesOnce, true},
    {"LoopTestRefusedWaitEscape", &kLoopTest, "c", kRetryWait, Way::Escape, Device::RefusesOnce, true},
    {"LoopTestRefusedWaitAltF4", &kLoopTest, "c", kRetryWait, Way::AltF4, Device::RefusesOnce},
    {"LoopTestRefusedWaitSignal", &kLoopTest, "c", kRetryWait, Way::Signal, Device::RefusesOnce},
    {"LoopTestRefusedAlwaysOk", &kLoopTest, "c", kStatus, Way::Ok, Device::Refuses, true},
    // The D/A trim at the page that asks for the meter's reading with the current fixed, and at the
    // page after the release once the trim has run to its end.
    {"DacTrimReadingOk", &kDacTrim, "", L"enter_meter_value", Way::Ok},
    {"DacTrimReadingCancel", &kDacTrim, "", L"enter_meter_value", Way::Cancel},
    {"DacTrimReadingEnter", &kDacTrim, "", L"enter_meter_value", Way::Enter},
    {"DacTrimReadingEscape", &kDacTrim, "", L"enter_meter_value", Way::Escape},
    {"DacTrimReadingAltF4", &kDacTrim, "", L"enter_meter_value", Way::AltF4},
    {"DacTrimEndedEnter", &kDacTrim, "", kBackToAuto, Way::Enter},
    {"DacTrimEndedEscape", &kDacTrim, "", kBackToAuto, Way::Escape},
    {"DacTrimReadingKeysThroughoutWireTime", &kDacTrim, "", L"enter_meter_value", Way::KeysThroughout, Device::Takes,
     false, true},
    // The sensor trim at a wait with the calibration under way, at its abort list's first page
    // (before the calibration is ended) and at the wait after it.
    {"SensorTrimWaitCancel", &kSensorTrim, "", L"device_variable_trim_3", Way::Cancel},
    {"SensorTrimWaitEnter", &kSensorTrim, "", L"device_variable_trim_3", Way::Enter},
    {"SensorTrimWaitEscape", &kSensorTrim, "", L"device_variable_trim_3", Way::Escape},
    {"SensorTrimWaitCloseBox", &kSensorTrim, "", L"device_variable_trim_3", Way::CloseBox},
    {"SensorTrimWaitAltF4", &kSensorTrim, "", L"device_variable_trim_3", Way::AltF4},
    {"SensorTrimWaitSignal", &kSensorTrim, "", L"device_variable_trim_3", Way::Signal},
    {"SensorTrimAbortOk", &kSensorTrim, "c", kBackToAuto, Way::Ok},
    {"SensorTrimAbortCancel", &kSensorTrim, "c", kBackToAuto, Way::Cancel},
    {"SensorTrimAbortEnter", &kSensorTrim, "c", kBackToAuto, Way::Enter},
    {"SensorTrimAbortEscape", &kSensorTrim, "c", kBackToAuto, Way::Escape},
    {"SensorTrimAbortCloseBox", &kSensorTrim, "c", kBackToAuto, Way::CloseBox},
    {"SensorTrimAbortAltF4", &kSensorTrim, "c", kBackToAuto, Way::AltF4},
    {"SensorTrimAbortSignal", &kSensorTrim, "c", kBackToAuto, Way::Signal},
    {"SensorTrimEndedWaitCancel", &kSensorTrim, "c", L"user_abort_cal_1", Way::Cancel},
    {"SensorTrimEndedWaitEscape", &kSensorTrim, "c", L"user_abort_cal_1", Way::Escape},
    {"SensorTrimEndedWaitCloseBox", &kSensorTrim, "c", L"user_abort_cal_1", Way::CloseBox},
    {"SensorTrimEndedWaitSignal", &kSensorTrim, "c", L"user_abort_cal_1", Way::Signal},
    // The device refuses to end its calibration (183 answered with response code 6).
    {"SensorTrimRefusedAbortCancel",
     &kSensorTrim,
     "c",
     kBackToAuto,
     Way::Cancel,
     Device::Takes,
     false,
     false,
     {{183, 6}}},
    {"SensorTrimRefusedWaitCloseBox",
     &kSensorTrim,
     "",
     L"device_variable_trim_3",
     Way::CloseBox,
     Device::Takes,
     false,
     false,
     {{183, 6}}},
};

INSTANTIATE_TEST_SUITE_P(Window, WindowPutBack, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The person's second close right after the method's end, the put-back answered: whichever way the
// window takes it (the save already under way, or the job's end at once), the method it ended is
// named, the device is put back, and "done" comes only with the save.
TEST(WindowPutBackAgain, ASecondCloseAtTheMethodsEndNamesTheMethod)
{
    frametest::TempFolder folder;
    const frame::FrameOptions options = WindowOptions(folder);
    const Ended ended = RunApart(options, folder, kLoopTest, [](frame::GuiFrame& window, frame::FrameHost& host) {
        ChannelGate& gate = *host.Channel().Gate();
        const HWND frame = window.Window();
        auto again = std::make_shared<bool>(false);
        const auto watch = std::make_shared<LoopWatch>([&gate, again] { return !*again && MethodEnded(gate); },
                                                       [again, frame] {
                                                           *again = true;
                                                           quillon::ui::SimulateWindowSystemClose(frame);
                                                       });
        watch->Look();
        quillon::ui::SimulateWindowSystemClose(frame);
        Wait([&] { return window.IsClosed(); });
        watch->Stop();
    });
    std::string said = ended.out + "record:\n";
    for (const std::string& line : ended.record) said += line + "\n";
    EXPECT_EQ(ended.out.find("the test's hand"), std::string::npos) << said;
    EXPECT_NE(std::find(ended.record.begin(), ended.record.end(), "40 0.000 0"), ended.record.end()) << said;
    EXPECT_EQ(ended.out.find("ended method ;"), std::string::npos) << said;
    EXPECT_EQ(ended.out.find("ended method :"), std::string::npos) << said;
    EXPECT_EQ(ended.Account().find("may still be"), std::string::npos) << said;
    const bool cutShort =
        ended.out.find("closed again while it ended method transmitter_loop_test") != std::string::npos;
    EXPECT_EQ(ended.code, cutShort ? 1 : 0) << said;
    EXPECT_EQ(ended.out.find("\ndone\n") != std::string::npos, !cutShort) << said;
}

}  // namespace
}  // namespace windowputback
