// The frame's window closed while a device method of the online control shows any of its pages, at
// the shipped defaults, as a person closes it: the window system's close (the close box, a window
// manager's Alt+F4) or a signal, with no key pressed after it, one Enter at the control's notice,
// or keys and picks in the function list all along. The method's abort starts at the close whether
// or not anyone answers the notice, the notice goes by itself, and the window closes by itself with
// the project saved and its lock removed; from the close on nothing else is opened or closed and
// the status line only says that the window ends the method. A second close or signal ends the job
// at once, but not before the device has answered the abort's request that puts it back.
//
// Each row runs in a process of its own and is judged on the whole record of the commands the
// device received from the method's start on (a line marks the close) and on the account.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/FrameHost.h"
#include "frame/MessagePump.h"
#include "frame/UserDialogs.h"
#include "frame/gui/FrameTexts.h"
#include "frame/gui/GuiFrame.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "sim/Fault.h"
#include "sim/QuillonDevice.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowcloseanypage {
namespace {

using namespace methodwindow;

// ---- what the person met, written line by line: the process may end before the hand returns

class Notes {
public:
    explicit Notes(std::string path) : path_(std::move(path)) { std::ofstream(path_, std::ios::trunc); }
    void Say(const std::string& line) const { std::ofstream(path_, std::ios::app) << line << "\n" << std::flush; }

private:
    std::string path_;
};

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The record's lines that change the device after the window's end. Command 80 reads the trim points
// of the device variable its request names: the control's view reads it as it gets its view back.
std::vector<std::string> ChangingAfterTheEnd(const std::vector<std::string>& record)
{
    std::vector<std::string> after;
    const auto stopAt = std::find(record.begin(), record.end(), kStopLine);
    if (stopAt == record.end()) return {"(no end in the record)"};
    std::copy_if(stopAt + 1, record.end(), std::back_inserter(after),
                 [](const std::string& line) { return !Reads(line) && line.rfind("80 ", 0) != 0; });
    return after;
}

// The window's own dialogs as a person meets them: message boxes over the window.
void AskThePerson(frame::GuiFrame& window, frame::FrameHost& host)
{
    host.Container().SetDialogHandler([&window](const std::wstring& tag, const std::wstring& request) {
        return frame::AnswerUserMessage(request, window.AskUser(tag, frame::ReadUserMessage(request)));
    });
}

// How the person ends the window, and what the person does after that.
enum class Way { WindowSystem, Signal };
enum class Keys { None, OneEnter, Throughout };
// Once the window ends the method: nothing more, the window system's close again, or a second
// signal.
enum class Again { Never, Close, Signal };

struct Stop {
    const char* name;
    Way way;
    Keys keys;
    int signal = 0;
    Again again = Again::Never;
};

const std::wstring kEnding = L"the window ends the device method";

// The keys a person presses at whatever has the keyboard, in turn, and the clicks on the function
// list's lines of other functions.
constexpr int kKeys[] = {VK_RETURN, VK_SPACE, VK_ESCAPE, VK_TAB, VK_DOWN, VK_UP, VK_RETURN};

// Presses and clicks at most this often: a person's pace, not a measure of anything.
constexpr std::chrono::milliseconds kPace{60};

class Person {
public:
    Person(frame::GuiFrame& window, const Stop& stop, const Notes& notes)
        : window_(window), frame_(window.Window()), stop_(stop), notes_(notes)
    {
    }
    void Look()
    {
        if (!IsWindow(frame_)) return;
        const std::wstring status = window_.Status();
        const bool ending = status.find(kEnding) != std::wstring::npos;
        endingSeen_ = endingSeen_ || ending;
        if (endingSeen_ && statuses_.insert(status).second) notes_.Say("status: " + WideToUtf8(status));
        // The online control goes as the window closes (no function open then); no other comes.
        const long open = window_.OpenFunction();
        if (closed_ && open != kOnlineFunction && open != -1 && !std::exchange(otherOpened_, true))
            notes_.Say("another function opened");
        if (BoxShown() && !std::exchange(boxSeen_, true)) notes_.Say("box");
        if (BoxShown() && stop_.keys == Keys::OneEnter && !std::exchange(entered_, true)) {
            quillon::ui::SimulateWindowSystemKey(GetAncestor(GetFocus(), GA_ROOT), VK_RETURN);
            notes_.Say("enter");
        }
        if (ending && stop_.again != Again::Never && !std::exchange(again_, true)) Again();
        // From the close on: a key before it (a signal is taken on a thread of its own) would be the
        // person's own answer to the page.
        if (endingSeen_ && stop_.keys == Keys::Throughout) Press();
    }
    void Closed() { closed_ = true; }

private:
    void Again()
    {
        notes_.Say("again");
        if (stop_.again == Again::Close)
            quillon::ui::SimulateWindowSystemClose(frame_);
        else
            ::kill(::getpid(), stop_.signal);
    }
    void Press()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < kPace) return;
        last_ = now;
        const HWND focus = GetFocus();
        const HWND top = focus ? GetAncestor(focus, GA_ROOT) : frame_;
        quillon::ui::SimulateWindowSystemKey(top ? top : frame_, kKeys[turn_ % std::size(kKeys)]);
        // Every other turn a click on another function's line of the list.
        if (turn_++ % 2 == 0) ClickAnotherFunction();
        if (!std::exchange(pressed_, true)) notes_.Say("keys pressed");
    }
    void ClickAnotherFunction() const
    {
        const HWND tree = window_.FunctionTree();
        for (HTREEITEM line = controldriving::Item(tree, TVGN_ROOT); line;
             line = reinterpret_cast<HTREEITEM>(
                 SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(line)))) {
            TVITEMW entry;
            entry.mask = TVIF_PARAM | TVIF_HANDLE;
            entry.hItem = line;
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
            if (entry.lParam == kOnlineFunction) continue;
            RECT area{};
            std::memcpy(static_cast<void*>(&area), &line, sizeof line);
            SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&area));
            quillon::ui::SimulateSystemClick(tree, POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2});
            return;
        }
    }

    frame::GuiFrame& window_;
    HWND frame_;
    const Stop& stop_;
    const Notes& notes_;
    bool closed_ = false;
    bool endingSeen_ = false;
    bool boxSeen_ = false;
    bool entered_ = false;
    bool again_ = false;
    bool pressed_ = false;
    bool otherOpened_ = false;
    unsigned turn_ = 0;
    std::chrono::steady_clock::time_point last_{};
    std::set<std::wstring> statuses_;
};

// The window ended the stop's way, the person doing what the stop says from then on.
void EndTheWindow(frame::GuiFrame& window, frame::FrameHost& host, const Stop& stop, const Notes& notes)
{
    AskThePerson(window, host);
    const auto person = std::make_shared<Person>(window, stop, notes);
    const auto watch = std::make_shared<LoopWatch>([] { return true; }, [person] { person->Look(); });
    watch->Look();
    person->Closed();
    notes.Say("closed the window");
    if (stop.way == Way::Signal) {
        ::kill(::getpid(), stop.signal);
        // The signal is taken on a thread of its own: the window is left to the job's close.
        Wait([] { return frame::AnyWaitsInterrupted(); });
        return;
    }
    quillon::ui::SimulateWindowSystemClose(window.Window());
    if (Wait([&] { return window.IsClosed(); })) notes.Say("the window closed");
}

std::string Said(const Ended& ended, const std::vector<std::string>& notes)
{
    std::string said = ended.out;
    for (const std::string& line : ended.record) said += line + "\n";
    for (const std::string& line : notes) said += "note: " + line + "\n";
    return said;
}

// What every close that the person does not repeat leaves: the window closed by itself, the
// device put back, the project saved and its lock removed, and from the close on nothing asked of
// the person and nothing else opened.
void ExpectClosedWithTheSave(const Ended& ended, const std::vector<std::string>& notes, const Stop& stop,
                             const frame::FrameOptions& options)
{
    const std::string said = Said(ended, notes);
    EXPECT_EQ(ended.code, stop.way == Way::Signal ? 1 : 0) << said;
    EXPECT_EQ(ended.out.find("the test's hand"), std::string::npos) << said;
    const std::string account = ended.Account();
    EXPECT_EQ(account.find("may still be"), std::string::npos) << said;
    EXPECT_EQ(ended.out.find("did not end within"), std::string::npos) << said;
    EXPECT_EQ(ended.out.find("did not stop within"), std::string::npos) << said;
    EXPECT_NE(ended.out.find("project saved: " + options.projectFile), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(options.projectFile + ".lock")) << said;
    if (stop.way == Way::WindowSystem) {
        EXPECT_TRUE(Has(notes, "the window closed")) << said;
    }
    if (stop.keys == Keys::Throughout) {
        EXPECT_TRUE(Has(notes, "keys pressed")) << said;
    }
    EXPECT_FALSE(Has(notes, "another function opened")) << said;
    for (const std::string& line : notes) {
        if (line.rfind("status: ", 0) != 0) continue;
        const bool ending = line.find(WideToUtf8(kEnding)) != std::string::npos;
        EXPECT_TRUE(ending || line.find(" is closed.") != std::string::npos) << line << "\n" << said;
    }
}

// ---- closed while the method holds the device, each way, with and without keys

struct HoldRow {
    const Method* method;
    const Stop* stop;
    std::vector<std::string> after;  // what changes the device after the close: the abort's put-back
};

void PrintTo(const HoldRow& row, std::ostream* out) { *out << row.method->name << " " << row.stop->name; }

const Stop kCloseNoKey{"CloseNoKey", Way::WindowSystem, Keys::None};
const Stop kCloseOneEnter{"CloseOneEnter", Way::WindowSystem, Keys::OneEnter};
const Stop kCloseKeysThroughout{"CloseKeysThroughout", Way::WindowSystem, Keys::Throughout};
const Stop kSigtermNoKey{"SigtermNoKey", Way::Signal, Keys::None, SIGTERM};
const Stop kSighupNoKey{"SighupNoKey", Way::Signal, Keys::None, SIGHUP};
const Stop kSigintKeysThroughout{"SigintKeysThroughout", Way::Signal, Keys::Throughout, SIGINT};
const Stop kSigtermKeysThroughout{"SigtermKeysThroughout", Way::Signal, Keys::Throughout, SIGTERM};
const Stop kSighupKeysThroughout{"SighupKeysThroughout", Way::Signal, Keys::Throughout, SIGHUP};
const Stop kSigquitKeysThroughout{"SigquitKeysThroughout", Way::Signal, Keys::Throughout, SIGQUIT};

const std::vector<std::string> kCurrentReleased{"40 0.000 0"};
const std::vector<std::string> kCalibrationEnded{"183 0"};

class WindowCloseAtTheHold : public testing::TestWithParam<HoldRow> {
protected:
    frametest::TempFolder folder;
    frame::FrameOptions options = WindowOptions(folder);
};

TEST_P(WindowCloseAtTheHold, TheAbortStartsAtTheCloseAndTheWindowClosesByItself)
{
    const HoldRow& row = GetParam();
    const std::string notesFile = folder.File("notes");
    const Ended ended = RunApart(options, folder, *row.method, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        static const Notes notes(notesFile);
        // The abort's release goes out at once; the device takes three seconds to answer it, so that
        // the method still runs when the control is asked to close and says so.
        if (row.method->holds == kLoopTest.holds)
            host.Device().InjectFault(sim::Fault::Delayed(std::chrono::seconds(3)).Times(1).ForCommand(40));
        EndTheWindow(window, host, *row.stop, notes);
    });
    const std::vector<std::string> notes = FileLines(notesFile);
    const std::string said = Said(ended, notes);
    ExpectClosedWithTheSave(ended, notes, *row.stop, options);
    EXPECT_EQ(ChangingAfterTheEnd(ended.record), row.after) << said;
    // The notice came once, and went by itself where no one answered it; a signal answers it unseen.
    if (row.stop->way == Way::WindowSystem) {
        EXPECT_TRUE(Has(notes, "box")) << said;
    }
    if (row.stop->keys == Keys::None) {
        EXPECT_FALSE(Has(notes, "enter")) << said;
    }
}

const HoldRow kHoldRows[] = {
    {&kDacTrim, &kCloseNoKey, kCurrentReleased},
    {&kDacTrim, &kCloseOneEnter, kCurrentReleased},
    {&kDacTrim, &kCloseKeysThroughout, kCurrentReleased},
    {&kDacTrim, &kSigintKeysThroughout, kCurrentReleased},
    {&kDacTrim, &kSigtermKeysThroughout, kCurrentReleased},
    {&kLoopTest, &kCloseNoKey, kCurrentReleased},
    {&kLoopTest, &kCloseOneEnter, kCurrentReleased},
    {&kLoopTest, &kCloseKeysThroughout, kCurrentReleased},
    {&kLoopTest, &kSighupKeysThroughout, kCurrentReleased},
    {&kLoopTest, &kSigquitKeysThroughout, kCurrentReleased},
    {&kSensorTrim, &kCloseNoKey, kCalibrationEnded},
    {&kSensorTrim, &kCloseOneEnter, kCalibrationEnded},
    {&kSensorTrim, &kCloseKeysThroughout, kCalibrationEnded},
    {&kSensorTrim, &kSigintKeysThroughout, kCalibrationEnded},
    {&kSensorTrim, &kSigquitKeysThroughout, kCalibrationEnded},
};

INSTANTIATE_TEST_SUITE_P(Window, WindowCloseAtTheHold, testing::ValuesIn(kHoldRows), [](const auto& info) {
    std::string name = info.param.method->name;
    std::erase(name, '_');
    return name + "_" + info.param.stop->name;
});

// ---- closed again, or signalled again, while the window ends the method

const Stop kCloseTwice{"CloseTwice", Way::WindowSystem, Keys::None, 0, Again::Close};
const Stop kSigtermTwice{"SigtermTwice", Way::Signal, Keys::None, SIGTERM, Again::Signal};
const Stop kSigintTwice{"SigintTwice", Way::Signal, Keys::None, SIGINT, Again::Signal};

class WindowCloseAtTheHoldAgain : public testing::TestWithParam<HoldRow> {
protected:
    frametest::TempFolder folder;
    frame::FrameOptions options = WindowOptions(folder);
};

// The job ends without the rest of the abort and without the save, but the device has answered
// the abort's request that puts it back, and the account says so.
TEST_P(WindowCloseAtTheHoldAgain, EndsTheJobOnceTheDeviceIsPutBack)
{
    const HoldRow& row = GetParam();
    const std::string notesFile = folder.File("notes");
    const Ended ended = RunApart(options, folder, *row.method, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        static const Notes notes(notesFile);
        EndTheWindow(window, host, *row.stop, notes);
    });
    const std::vector<std::string> notes = FileLines(notesFile);
    const std::string said = Said(ended, notes);
    EXPECT_EQ(ended.code, 1) << said;
    EXPECT_TRUE(Has(notes, "again")) << said;
    // The process ends at once after the answer: the record's file may miss its last line, or its
    // answer, which the account, from the channel's own record, names.
    const auto request = [](const std::string& line) { return line.substr(0, line.rfind(' ')); };
    const std::vector<std::string> after = ChangingAfterTheEnd(ended.record);
    EXPECT_LE(after.size(), 1U) << said;
    for (const std::string& line : after) EXPECT_EQ(request(line), request(row.after.front())) << said;
    const std::string account = ended.Account();
    EXPECT_NE(ended.out.find(row.stop->again == Again::Close ? "  the window was closed again while it ended method " +
                                                                   std::string(row.method->name)
                                                             : std::string("the job was interrupted again (")),
              std::string::npos)
        << said;
    const std::string putBack = row.after.front().substr(0, row.after.front().find(' '));
    EXPECT_NE(
        account.find("  method " + std::string(row.method->name) + "'s abort sent command " + putBack + " (" +
                     std::string(putBack == "40" ? "leaving fixed current mode at 0 mA" : "ending the calibration") +
                     "): command " + putBack + " answered with response code 0\n"),
        std::string::npos)
        << said;
    EXPECT_EQ(account.find("may still be"), std::string::npos) << said;
    EXPECT_EQ(ended.out.find("project saved: "), std::string::npos) << said;
}

const HoldRow kAgainRows[] = {
    {&kDacTrim, &kCloseTwice, kCurrentReleased},      {&kLoopTest, &kCloseTwice, kCurrentReleased},
    {&kSensorTrim, &kCloseTwice, kCalibrationEnded},  {&kDacTrim, &kSigtermTwice, kCurrentReleased},
    {&kSensorTrim, &kSigintTwice, kCalibrationEnded},
};

INSTANTIATE_TEST_SUITE_P(Window, WindowCloseAtTheHoldAgain, testing::ValuesIn(kAgainRows), [](const auto& info) {
    std::string name = info.param.method->name;
    std::erase(name, '_');
    return name + "_" + info.param.stop->name;
});

// ---- every method of the online control, closed at each kind of its pages

// A page by its buttons: a question (OK and Cancel), a message (OK alone), a wait (Cancel alone).
enum class Page { Question, Message, Wait };

const char* NameOf(Page page)
{
    return page == Page::Question ? "question" : page == Page::Message ? "message" : "wait";
}

// The kind of page that waits for the person now; none while the buttons are greyed between pages.
std::optional<Page> PageOnShow(frame::GuiFrame& window)
{
    const bool ok = PageButton(window, L"METHOD_LABEL_OK");
    const bool cancel = PageButton(window, L"METHOD_LABEL_CANCEL");
    if (ok) return cancel ? Page::Question : Page::Message;
    if (cancel) return Page::Wait;
    return std::nullopt;
}

std::string PageText(frame::GuiFrame& window)
{
    const HWND page = ShownPage(window);
    std::string text;
    for (const HWND label : controldriving::Find(page, L"Static"))
        if (const std::string line = WideToUtf8(controldriving::WindowText(label)); !line.empty())
            text += (text.empty() ? "" : " / ") + line;
    return text;
}

struct PageRow {
    const char* name;
    Method method;
    // The person's answers before the page the window is closed at, in order: 'o' OK, 'c' Cancel.
    const char* answers;
    // The window is closed at the first page of this kind after them; the pages of other kinds
    // before it are answered with OK (a wait runs out).
    Page closedAt;
    std::vector<std::string> after;  // what changes the device after the close
    const char* sent = nullptr;      // a request that goes to the device after the close all the same
    const Stop* stop = &kCloseNoKey;
    // The device refuses the first release of the loop current after the person's Cancel: its abort
    // path then waits before it asks again.
    bool releaseRefused = false;
};

void PrintTo(const PageRow& row, std::ostream* out) { *out << row.name; }

// The method run as the row says, up to the page the window is closed at.
bool DriveToThePage(frame::GuiFrame& window, frame::ChannelGate& gate, frame::FrameHost& host, const PageRow& row,
                    std::size_t& from, const Notes& notes)
{
    if (!StartFromItsButton(window, gate, row.method, from)) return false;
    std::vector<HWND> moved;
    for (const char* answer = row.answers; *answer; ++answer) {
        const wchar_t* key = *answer == 'c' ? L"METHOD_LABEL_CANCEL" : L"METHOD_LABEL_OK";
        HWND button = nullptr;
        if (!Wait([&] { return (button = PageButton(window, key)) != nullptr; })) return false;
        notes.Say(std::string("answered ") + *answer + " at: " + PageText(window));
        if (*answer == 'c' && row.releaseRefused)
            host.Device().InjectFault(sim::Fault::WithResponseCode(7).Times(1).ForCommand(40));
        MoveLists(window, row.method, moved);
        SendMessageW(button, BM_CLICK, 0, 0);
    }
    return Wait([&] {
        const std::optional<Page> page = PageOnShow(window);
        if (!page) return false;
        if (*page == row.closedAt) {
            notes.Say(std::string("closed at a ") + NameOf(*page) + ": " + PageText(window));
            return true;
        }
        if (*page == Page::Wait) return false;
        notes.Say("answered o at: " + PageText(window));
        MoveLists(window, row.method, moved);
        SendMessageW(PageButton(window, L"METHOD_LABEL_OK"), BM_CLICK, 0, 0);
        return false;
    });
}

class WindowCloseAtAnyPage : public testing::TestWithParam<PageRow> {
protected:
    frametest::TempFolder folder;
    frame::FrameOptions options = WindowOptions(folder);
};

// Closed with no key after it (the window system's close, or a signal at two of the pages): the
// page on show ends as its own Cancel (or, without one, its OK) would, the abort runs without
// anyone answering the notice, and the window closes by itself.
TEST_P(WindowCloseAtAnyPage, EndsTheMethodAsThePageWouldAndClosesByItself)
{
    const PageRow& row = GetParam();
    const std::string notesFile = folder.File("notes");
    const Notes notes(notesFile);
    frame::FrameHost* host = nullptr;
    const Drive drive = [&](frame::GuiFrame& window, frame::ChannelGate& gate, std::size_t& from) {
        return DriveToThePage(window, gate, *host, row, from, notes);
    };
    const Ended ended = RunApart(
        options, folder, drive,
        [&](frame::GuiFrame& window, frame::FrameHost& stopHost) { EndTheWindow(window, stopHost, *row.stop, notes); },
        [&](frame::FrameHost& prepared) { host = &prepared; });
    const std::vector<std::string> lines = FileLines(notesFile);
    const std::string said = Said(ended, lines);
    ExpectClosedWithTheSave(ended, lines, *row.stop, options);
    EXPECT_EQ(ChangingAfterTheEnd(ended.record), row.after) << said;
    const auto stopAt = std::find(ended.record.begin(), ended.record.end(), kStopLine);
    if (row.sent) {
        EXPECT_NE(std::find(stopAt, ended.record.end(), row.sent), ended.record.end()) << said;
    }
}

const Method kDeviceReset{"device_master_reset", L"diagnostics_and_service", L"device_reset", 0, 0};
const Method kResetSensor{"resetSensor", L"diagnostics_and_service", L"resetSensor_Label", 0, 0};
const Method kClearFlag{"clear_config_chg_flag", L"diagnostics_and_service", L"clear_config_chg_flag_Label", 0, 0};
const Method kProtect{"configProtectMode", L"diagnostics_and_service", L"configProtectMode_Label", 0, 0};
const Method kAveraging{"selectAvgInterval", L"diagnostics_and_service", L"selectAvgInterval_Label", 0, 0};
const Method kSquawk{"makeItSquawk", L"test_device", L"squawk", 0, 0};
const Method kSetpoint{"SetpointEdit", L"alarm_edit_Label", L"SetpointEdit_Label", 0, 0};
const Method kAlarmFunction{"AlarmFunctionEdit", L"alarm_edit_Label", L"AlarmFunctionEdit_Label", 0, 0};
const Method kAlarmAck{"AlarmAck", L"alarm_edit_Label", L"AlarmAck_Label", 0, 0};
const Method kRelay{"RelayEdit", L"relay_edit_Label", L"RelayEdit_Label", 0, 0};

const std::vector<std::string> kNothing{};

const PageRow kPageRows[] = {
    // The device reset: its first page, a question mid-way, the message before the reset (its OK
    // resets the device), the page that says it succeeded, and the page of its abort path after it.
    {"DeviceResetFirstPage", kDeviceReset, "", Page::Question, kNothing},
    {"DeviceResetMidWay", kDeviceReset, "o", Page::Question, kNothing},
    {"DeviceResetMessage", kDeviceReset, "oo", Page::Message, {"42 0"}},
    {"DeviceResetSucceeded", kDeviceReset, "ooo", Page::Question, kNothing},
    {"DeviceResetAbortPath", kDeviceReset, "oooo", Page::Question, kNothing},
    {"DeviceResetAbortPathSigterm", kDeviceReset, "oooo", Page::Question, kNothing, nullptr, &kSigtermNoKey},
    // The loop test: its first page, the choice of the current, the page with the current fixed,
    // the abort path's last page after the release, and the wait of its abort path after the
    // device refused the release, before it asks again.
    {"LoopTestFirstPage", kLoopTest, "", Page::Question, kNothing},
    {"LoopTestChoice", kLoopTest, "oo", Page::Question, kNothing},
    {"LoopTestFixed", kLoopTest, "ooo", Page::Question, kCurrentReleased},
    {"LoopTestAbortPathLastPage", kLoopTest, "oooc", Page::Question, kNothing},
    {"LoopTestAbortPathWait", kLoopTest, "oooc", Page::Wait, kCurrentReleased, nullptr, &kCloseNoKey, true},
    {"LoopTestAbortPathWaitSighup", kLoopTest, "oooc", Page::Wait, kCurrentReleased, nullptr, &kSighupNoKey, true},
    // The D/A trim: its first page, the reading asked with the current fixed, the abort path's wait
    // after a refused release.
    {"DacTrimFirstPage", kDacTrim, "", Page::Question, kNothing},
    {"DacTrimReading", kDacTrim, "oooo", Page::Question, kCurrentReleased},
    {"DacTrimAbortPathWait", kDacTrim, "ooooc", Page::Wait, kCurrentReleased, nullptr, &kCloseNoKey, true},
    // The sensor trim: its first page, the choice of the calibration, a wait with the calibration
    // under way, and the abort path's page before any calibration.
    {"SensorTrimFirstPage", kSensorTrim, "", Page::Question, kNothing},
    {"SensorTrimChoice", kSensorTrim, "ooo", Page::Question, kNothing},
    {"SensorTrimWait", kSensorTrim, "oooo", Page::Wait, kCalibrationEnded},
    {"SensorTrimAbortPath", kSensorTrim, "ooc", Page::Question, kNothing},
    // The other methods: the first page and the page after it.
    {"ResetSensorFirstPage", kResetSensor, "", Page::Question, kNothing},
    {"ResetSensorMidWay", kResetSensor, "oo", Page::Question, kNothing},
    {"ClearFlagFirstPage", kClearFlag, "", Page::Question, kNothing},
    {"ClearFlagDone", kClearFlag, "o", Page::Question, kNothing},
    {"ProtectFirstPage", kProtect, "", Page::Question, kNothing},
    {"ProtectMidWay", kProtect, "o", Page::Question, kNothing},
    {"AveragingFirstPage", kAveraging, "", Page::Question, kNothing},
    {"AveragingMidWay", kAveraging, "o", Page::Question, kNothing},
    {"SquawkFirstPage", kSquawk, "", Page::Question, kNothing},
    {"SquawkMidWay", kSquawk, "o", Page::Question, kNothing},
    {"SetpointFirstPage", kSetpoint, "", Page::Question, kNothing},
    {"SetpointMidWay", kSetpoint, "o", Page::Question, kNothing},
    {"AlarmFunctionFirstPage", kAlarmFunction, "", Page::Question, kNothing},
    {"AlarmFunctionMidWay", kAlarmFunction, "o", Page::Question, kNothing},
    {"AlarmAckFirstPage", kAlarmAck, "", Page::Question, kNothing},
    {"AlarmAckMidWay", kAlarmAck, "o", Page::Question, kNothing},
    {"RelayFirstPage", kRelay, "", Page::Question, kNothing},
    {"RelayMidWay", kRelay, "o", Page::Question, kNothing},
};

INSTANTIATE_TEST_SUITE_P(Window, WindowCloseAtAnyPage, testing::ValuesIn(kPageRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowcloseanypage
