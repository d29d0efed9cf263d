// The frame's window closed during a device method that holds the device, at the shipped
// --timeout: the close box (a person with the mouse: the control's notice answered with a click),
// Alt+F4 (a person at the keyboard: the notice answered with Enter, and Enter pressed again on each
// page of the abort), and each of the four signals. Each ends the method by its own abort, served to
// its end however long the abort's steps take (the sensor trim's waits ten seconds after its
// commands), and the window then closes by itself with the project saved. While the window ends
// the method its page is greyed and takes no key, and the status line asks nothing of the person.
// Each row is checked against the whole record of commands the device received from the method's
// start on and against the account. A signal during the calibration with an applied offline edit
// keeps the edit in the saved project. The frame's texts of a control that could not be placed give
// the cause in German as in English.
//
// Alt+F4 is the window manager's: it asks the window to close through the same event of the window
// system as the close box.
//
// Each row runs in a process of its own: an interrupted process stays interrupted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dtm/interfaces/IParameterAccess.h"
#include "frame/FrameHost.h"
#include "frame/HartChannel.h"
#include "frame/MessagePump.h"
#include "frame/UserDialogs.h"
#include "frame/gui/FrameTexts.h"
#include "frame/gui/GuiFrame.h"
#include "platform/base/Utf8.h"
#include "platform/com/Bstr.h"
#include "platform/ui/UserInterface.h"
#include "sim/DeviceParameters.h"
#include "sim/Fault.h"
#include "sim/QuillonDevice.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowclose {
namespace {

using namespace methodwindow;

// How the window is ended: the close box, Alt+F4, or a signal.
enum class Way { CloseBox, AltF4, Signal };

// When the person closes the window a second time: not at all, while the control's notice is up
// (before it is answered), or once the window ends the method.
enum class Again { Never, AtTheNotice, WhileItEnds };

struct Stop {
    const char* name;
    Way way;
    int signal = 0;
    Again again = Again::Never;
};

const Stop kCloseBox{"CloseBox", Way::CloseBox};
const Stop kAltF4{"AltF4", Way::AltF4};
const Stop kSigint{"SIGINT", Way::Signal, SIGINT};
const Stop kSigterm{"SIGTERM", Way::Signal, SIGTERM};
const Stop kSighup{"SIGHUP", Way::Signal, SIGHUP};
const Stop kSigquit{"SIGQUIT", Way::Signal, SIGQUIT};
const Stop kCloseBoxTwice{"CloseBoxTwice", Way::CloseBox, 0, Again::WhileItEnds};
const Stop kCloseBoxAtTheNotice{"CloseBoxAtTheNotice", Way::CloseBox, 0, Again::AtTheNotice};

// What a row expects: the commands that change the device in the record before the window's end
// and after it, every request of the abort in its order (the reads of additional status an answer
// announces aside), and the account's lines of the abort.
struct Expected {
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::vector<std::string> abort;
    std::vector<std::string> account;
};

// The account's lines of each method's abort, as the device answered them.
const Expected kDacTrimEnds{
    {"40 4.000 0"},
    {"40 0.000 0"},
    {"40 0.000 0"},
    {"method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): command 40 answered "
     "with response code 0"}};
const Expected kLoopTestEnds{
    {"40 4.000 0"},
    {"40 0.000 0"},
    {"40 0.000 0"},
    {"method transmitter_loop_test's abort sent command 40 (leaving fixed current mode at 0 mA): command 40 answered "
     "with response code 0"}};
const Expected kSensorTrimEnds{
    {"182 0"},
    {"183 0"},
    {"183 0", "9 0"},
    {"method device_variable_trim's abort sent command 183 (ending the calibration): command 183 answered with "
     "response code 0",
     "method device_variable_trim's abort sent command 9 (reading the device variables): command 9 answered with "
     "response code 0"}};

struct Row {
    const Method* method;
    const Stop* stop;
    const Expected* expected;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.method->name << " " << row.stop->name; }

// What the person saw while the window ended the method, written as it changes: the process may
// end before the hand returns.
class Seen {
public:
    explicit Seen(std::string path) : path_(std::move(path)) { Write(); }
    void Box() { ++boxes_, Write(); }
    void Enter() { ++enters_, Write(); }
    void Page(const std::string& reach)
    {
        if (reach.empty()) return;
        pageInReach_ = true;
        reach_ = reach;
        Write();
    }
    void Status(const std::wstring& status)
    {
        if (statuses_.insert(WideToUtf8(status)).second) Write();
    }
    void Closed() { closed_ = true, Write(); }

private:
    void Write() const
    {
        std::ofstream file(path_, std::ios::trunc);
        file << "boxes: " << boxes_ << "\nenters: " << enters_ << "\npage in reach: " << pageInReach_
             << "\nclosed: " << closed_ << "\n"
             << reach_ << "\n";
        for (const std::string& status : statuses_) file << "status: " << status << "\n";
    }

    std::string path_;
    int boxes_ = 0;
    int enters_ = 0;
    bool pageInReach_ = false;
    std::string reach_;
    bool closed_ = false;
    std::set<std::string> statuses_;
};

// Of the lines the Seen file holds.
std::string SeenLine(const std::string& seen, const std::string& name)
{
    const std::size_t at = seen.find(name + ": ");
    return at == std::string::npos ? "" : seen.substr(at, seen.find('\n', at) - at);
}

// While the window ends the method, its page is greyed and the keyboard is not in it: how the
// person could reach it, empty when not.
std::string PageReach(frame::GuiFrame& window)
{
    const HWND control = ControlWindow(window);
    if (!control) return "";
    if (IsWindowEnabled(control)) return "the page is not greyed";
    const HWND focus = GetFocus();
    if (focus && (focus == control || IsChild(control, focus)))
        return "the keyboard is on " + WideToUtf8(controldriving::ClassOf(focus)) + " \"" +
               WideToUtf8(controldriving::WindowText(focus)) + "\"";
    return "";
}

// The window ended the row's way; the person answers the control's notice (a click on its OK, or
// Enter) and, at the keyboard, presses Enter on each page of the abort the window shows. Where the
// method's pages change under the notice (the sensor trim's waits), the person's Enter comes after
// such a change. What the person met is said to `seen`, also after the hand has returned (a signal
// leaves the close to the job).
void EndTheWindow(frame::GuiFrame& window, frame::FrameHost& host, const Stop& stop, const Method& method, Seen& seen)
{
    host.Container().SetDialogHandler([&window](const std::wstring& tag, const std::wstring& request) {
        return frame::AnswerUserMessage(request, window.AskUser(tag, frame::ReadUserMessage(request)));
    });
    // The abort's release goes out at once; the device takes three seconds to answer it, as a loop's
    // output takes its time, so that the method still runs when the control is asked to close.
    if (method.holds == kLoopTest.holds)
        host.Device().InjectFault(sim::Fault::Delayed(std::chrono::seconds(3)).Times(1).ForCommand(40));
    struct State {
        HWND frame = nullptr;
        HWND pageAtBox = nullptr;
        HWND lastPage = nullptr;
        bool boxSeen = false;
        bool answered = false;
        bool closedAgain = false;
    };
    const auto state = std::make_shared<State>();
    state->frame = window.Window();
    const bool pagesChangeUnderTheBox = method.holds == kSensorTrim.holds;
    const std::wstring ending = L"the window ends the device method";
    const auto watch = std::make_shared<LoopWatch>(
        [] { return true; },
        [&window, &seen, state, stop, pagesChangeUnderTheBox, ending] {
            // The window object goes soon after its window: nothing of it is read once that is gone.
            if (!IsWindow(state->frame)) return;
            seen.Status(window.Status());
            const HWND page = ShownPage(window);
            if (BoxShown() && !state->answered) {
                if (!std::exchange(state->boxSeen, true)) {
                    seen.Box();
                    state->pageAtBox = page;
                }
                // The window's own close request again, the notice still unanswered.
                if (stop.again == Again::AtTheNotice && !std::exchange(state->closedAgain, true)) {
                    quillon::ui::SimulateWindowSystemClose(state->frame);
                    return;
                }
                if (stop.way == Way::AltF4 && pagesChangeUnderTheBox && page == state->pageAtBox) return;
                state->answered = true;
                const HWND focus = GetFocus();
                if (stop.way == Way::CloseBox) {
                    const HWND ok = controldriving::FindButton(GetAncestor(focus, GA_ROOT), L"OK");
                    RECT area{};
                    GetClientRect(ok, &area);
                    quillon::ui::SimulateClick(ok, POINT{area.right / 2, area.bottom / 2});
                } else {
                    quillon::ui::SimulateKey(focus, VK_RETURN);
                    seen.Enter();
                }
                return;
            }
            // The window ends the method from the notice's answer on, or from the job's close after a
            // signal (which answers the notice unseen).
            const bool methodPage =
                PageButton(window, L"METHOD_LABEL_OK") || PageButton(window, L"METHOD_LABEL_CANCEL");
            const bool ended =
                stop.way == Way::Signal ? window.Status().find(ending) != std::wstring::npos : state->answered;
            if (!methodPage || page == state->lastPage || !ended) return;
            state->lastPage = page;
            seen.Page(PageReach(window));
            if (stop.again == Again::WhileItEnds && !std::exchange(state->closedAgain, true))
                quillon::ui::SimulateWindowSystemClose(state->frame);
            if (stop.way != Way::AltF4) return;
            const HWND focus = GetFocus();
            quillon::ui::SimulateKey(focus ? focus : state->frame, VK_RETURN);
            seen.Enter();
        });
    watch->Look();
    if (stop.way == Way::Signal) {
        ::kill(::getpid(), stop.signal);
        // The signal is taken on a thread of its own: the window is left to the job's close.
        Wait([] { return frame::AnyWaitsInterrupted(); });
        return;
    }
    quillon::ui::SimulateWindowSystemClose(window.Window());
    if (Wait([&] { return window.IsClosed(); })) seen.Closed();
}

class WindowClose : public testing::TestWithParam<Row> {
protected:
    frametest::TempFolder folder;
    frame::FrameOptions options = WindowOptions(folder);
};

// The record's lines that change the device, before the window's end and after it.
std::pair<std::vector<std::string>, std::vector<std::string>> Changing(const std::vector<std::string>& record)
{
    std::pair<std::vector<std::string>, std::vector<std::string>> changing;
    bool after = false;
    for (const std::string& line : record) {
        if (line == kStopLine) {
            after = true;
            continue;
        }
        if (!Reads(line)) (after ? changing.second : changing.first).push_back(line);
    }
    return changing;
}

TEST_P(WindowClose, ServesTheAbortToItsEndAndClosesWithTheSave)
{
    const Row& row = GetParam();
    const Stop& stop = *row.stop;
    const std::string seenFile = folder.File("seen");
    const Ended ended = RunApart(options, folder, *row.method, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        static Seen seen(seenFile);
        EndTheWindow(window, host, stop, *row.method, seen);
    });
    std::string wire;
    for (const std::string& line : ended.record) wire += line + "\n";
    const std::string said = ended.out + wire + FileText(seenFile);
    EXPECT_EQ(ended.code, stop.way == Way::Signal ? 1 : 0) << said;
    EXPECT_EQ(ended.out.find("the test's hand"), std::string::npos) << said;

    // The whole record: the method's body held the device, and after the window's end only the
    // abort changed it; after a signal the abort alone reached the device.
    const auto [before, after] = Changing(ended.record);
    ASSERT_NE(std::find(ended.record.begin(), ended.record.end(), kStopLine), ended.record.end()) << said;
    EXPECT_EQ(before, row.expected->before) << said;
    EXPECT_EQ(after, row.expected->after) << said;
    if (stop.way == Way::Signal) {
        const auto stopAt = std::find(ended.record.begin(), ended.record.end(), kStopLine);
        std::vector<std::string> asked;
        std::copy_if(stopAt + 1, ended.record.end(), std::back_inserter(asked),
                     [](const std::string& line) { return line.rfind("48 ", 0) != 0; });
        EXPECT_EQ(asked, row.expected->abort) << said;
    } else {
        // The abort's requests in their order, among the control's reads as it gets its view back.
        const auto stopAt = std::find(ended.record.begin(), ended.record.end(), kStopLine);
        auto next = stopAt;
        for (const std::string& line : row.expected->abort) next = std::find(next, ended.record.end(), line);
        EXPECT_NE(next, ended.record.end()) << said;
    }

    // The account: the abort's end, nothing left in the device, the save; the window closed by
    // itself, never by the watchdog.
    const std::string account = ended.Account();
    for (const std::string& line : row.expected->account)
        EXPECT_NE(account.find("  " + line + "\n"), std::string::npos) << line << "\n" << said;
    if (stop.way == Way::Signal) {
        EXPECT_NE(account.find("  the job was interrupted (" + std::string(stop.name) +
                               "): the device was asked for nothing after that but method " + row.method->name +
                               "'s abort\n"),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(account.find("may still be"), std::string::npos) << said;
    EXPECT_NE(account.find(" keeps the DTM's offline data set as the window left it\n"), std::string::npos) << said;
    EXPECT_NE(ended.out.find("project saved: " + options.projectFile), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(options.projectFile + ".lock")) << said;
    EXPECT_EQ(ended.out.find("did not stop within"), std::string::npos) << said;
    EXPECT_EQ(ended.out.find("did not let go"), std::string::npos) << said;
    EXPECT_NE(ended.out.find(stop.way == Way::Signal
                                 ? "the window was closed by an interrupt (" + std::string(stop.name) + ")"
                                 : std::string("done")),
              std::string::npos)
        << said;

    // What the person met: the notice once (none after a signal, which answers it unseen), the
    // page greyed without the keyboard, Enter pressed at the notice and on the abort's pages
    // changing nothing, and no status asking for anything.
    const std::string seen = FileText(seenFile);
    if (stop.way != Way::Signal) {
        EXPECT_EQ(SeenLine(seen, "boxes"), "boxes: 1") << said;
        EXPECT_EQ(SeenLine(seen, "closed"), "closed: 1") << said;
    }
    if (stop.way == Way::AltF4) {
        EXPECT_GE(std::atoi(SeenLine(seen, "enters").substr(8).c_str()), 3) << said;
    }
    EXPECT_EQ(SeenLine(seen, "page in reach"), "page in reach: 0") << said;
    EXPECT_EQ(seen.find("again"), std::string::npos) << said;
}

const Row kRows[] = {
    {&kDacTrim, &kCloseBox, &kDacTrimEnds},       {&kDacTrim, &kAltF4, &kDacTrimEnds},
    {&kDacTrim, &kSigint, &kDacTrimEnds},         {&kDacTrim, &kSigterm, &kDacTrimEnds},
    {&kDacTrim, &kSighup, &kDacTrimEnds},         {&kDacTrim, &kSigquit, &kDacTrimEnds},
    {&kLoopTest, &kCloseBox, &kLoopTestEnds},     {&kLoopTest, &kAltF4, &kLoopTestEnds},
    {&kLoopTest, &kSigint, &kLoopTestEnds},       {&kLoopTest, &kSigterm, &kLoopTestEnds},
    {&kLoopTest, &kSighup, &kLoopTestEnds},       {&kLoopTest, &kSigquit, &kLoopTestEnds},
    {&kSensorTrim, &kCloseBox, &kSensorTrimEnds}, {&kSensorTrim, &kAltF4, &kSensorTrimEnds},
    {&kSensorTrim, &kSigint, &kSensorTrimEnds},   {&kSensorTrim, &kSigterm, &kSensorTrimEnds},
    {&kSensorTrim, &kSighup, &kSensorTrimEnds},   {&kSensorTrim, &kSigquit, &kSensorTrimEnds},
};

INSTANTIATE_TEST_SUITE_P(Window, WindowClose, testing::ValuesIn(kRows), [](const auto& info) {
    std::string name = info.param.method->name;
    std::erase(name, '_');
    return name + "_" + info.param.stop->name;
});

// A second close while the window ends the sensor trim ends the job at once, as a second signal
// does: the account is said from the job's record, naming the close and the abort's state, and the
// project is not saved (its lock is left for the next job). So does a second close while the
// control's notice is still up, before the person answered it: the window began the abort at the
// first close, and the job ends once the device has answered the abort's request that ends the
// calibration.
struct Twice {
    const Stop* stop;
    bool atTheNotice;  // the second close comes before the person answered the control's notice
};

void PrintTo(const Twice& row, std::ostream* out) { *out << row.stop->name; }

class WindowCloseTwice : public testing::TestWithParam<Twice> {};

TEST_P(WindowCloseTwice, EndsTheJobAtOnceWithItsAccount)
{
    const Twice& row = GetParam();
    frametest::TempFolder folder;
    const frame::FrameOptions options = WindowOptions(folder);
    const std::string seenFile = folder.File("seen");
    const Ended ended = RunApart(options, folder, kSensorTrim, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        static Seen seen(seenFile);
        EndTheWindow(window, host, *row.stop, kSensorTrim, seen);
    });
    const std::string seen = FileText(seenFile);
    std::string wire;
    for (const std::string& line : ended.record) wire += line + "\n";
    const std::string said = ended.out + wire + seen;
    EXPECT_EQ(ended.code, 1) << said;
    EXPECT_EQ(SeenLine(seen, "boxes"), "boxes: 1") << said;
    EXPECT_EQ(seen.find("status: " + WideToUtf8(frame::FrameTexts("en")(frame::FrameText::Busy))), std::string::npos)
        << said;
    const std::string account = ended.Account();
    EXPECT_NE(account.find("  the window was closed again while it ended method device_variable_trim: the device "
                           "was asked for nothing after "),
              std::string::npos)
        << said;
    EXPECT_NE(account.find(" was not saved and keeps what it held before\n"), std::string::npos) << said;
    EXPECT_NE(account.find(".qfp.lock was left: the next job that opens the project takes it over"), std::string::npos)
        << said;
    EXPECT_EQ(ended.out.find("project saved: "), std::string::npos) << said;
    if (!row.atTheNotice) return;
    ASSERT_NE(std::find(ended.record.begin(), ended.record.end(), kStopLine), ended.record.end()) << said;
    // The job ends at once after the device's answer: the record's file may miss its last request,
    // which the account, from the channel's own record, names with its answer.
    const std::vector<std::string> changing = Changing(ended.record).second;
    EXPECT_LE(changing.size(), 1U) << said;
    for (const std::string& line : changing) EXPECT_EQ(line.substr(0, line.find(' ')), "183") << said;
    EXPECT_NE(account.find("  method device_variable_trim's abort sent command 183 (ending the calibration): command "
                           "183 answered with response code 0\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(account.find("may still be"), std::string::npos) << said;
}

const Twice kTwiceRows[] = {{&kCloseBoxTwice, false}, {&kCloseBoxAtTheNotice, true}};

INSTANTIATE_TEST_SUITE_P(Window, WindowCloseTwice, testing::ValuesIn(kTwiceRows),
                         [](const auto& info) { return std::string(info.param.stop->name); });

// ---- a signal during the calibration, an offline edit applied

constexpr LONG kOfflineKind = 1;
constexpr LONG kApply = 2;

// An edit of the offline data set applied as the offline control's Apply applies it; once
// applied, the window has heard the DTM's save request out.
bool ApplyOffline(frame::GuiFrame& window, frame::FrameHost& host, long id, const std::wstring& value)
{
    ComPtr<IParameterAccess> access;
    window.Dtm()->QueryInterface(IParameterAccess::iid, reinterpret_cast<void**>(&access));
    if (!access) return false;
    BSTR refusal = nullptr;
    if (access->SetEngineeringValue(kOfflineKind, id, _bstr_t(value.c_str()).GetBSTR(), &refusal) != S_OK) return false;
    const _bstr_t refused(refusal, false);
    if (refused.length()) return false;
    const std::size_t saves = host.Container().Events().Count(frame::EventKind::SaveRequest);
    VARIANT_BOOL answer = VARIANT_FALSE;
    if (access->ManageEditSession(kOfflineKind, kApply, _bstr_t(L"").GetBSTR(), &answer) != S_OK) return false;
    const bool heard = Wait([&] { return host.Container().Events().Count(frame::EventKind::SaveRequest) > saves; });
    frame::PumpWaiting();
    return heard;
}

TEST(WindowCloseSave, ASignalDuringTheCalibrationKeepsTheAppliedOfflineEdit)
{
    frametest::TempFolder folder;
    const frame::FrameOptions options = WindowOptions(folder);
    const std::string seenFile = folder.File("seen");
    const Ended ended = RunApart(options, folder, kSensorTrim, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        std::ofstream(folder.File("applied")) << ApplyOffline(window, host, sim::id::descriptor, L"CALIBRATED");
        static Seen seen(seenFile);
        EndTheWindow(window, host, kSigterm, kSensorTrim, seen);
    });
    const std::string said = ended.out + FileText(seenFile);
    EXPECT_EQ(FileText(folder.File("applied")), "1") << said;
    EXPECT_EQ(ended.code, 1) << said;
    EXPECT_EQ(Changing(ended.record).second, kSensorTrimEnds.after) << said;
    EXPECT_EQ(ended.out.find("did not stop within"), std::string::npos) << said;
    EXPECT_EQ(ended.out.find("lost"), std::string::npos) << said;
    EXPECT_NE(ended.out.find("project saved: " + options.projectFile), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(options.projectFile + ".lock")) << said;
    const frametest::Outcome list = frametest::Frame(folder, "--list");
    EXPECT_NE(list.out.find("  descriptor (Descriptor) = CALIBRATED"), std::string::npos) << list.out << list.errors;
}

// ---- the frame's words on a control it could not place

// Each language gives the cause the control's failure names, not a code alone.
TEST(WindowCloseTexts, AControlNotPlacedIsSaidWithItsCauseInEachLanguage)
{
    for (const char* language : {"en", "de"}) {
        const frame::FrameTexts texts(language);
        for (const frame::FrameText text :
             {frame::FrameText::NotCreated, frame::FrameText::NotAControl, frame::FrameText::NotPlaced}) {
            const std::wstring said = texts(text, {L"Online", L"0x80040154", L"the class is not registered"});
            EXPECT_NE(said.find(L": the class is not registered"), std::wstring::npos) << language << WideToUtf8(said);
            EXPECT_EQ(said.find(L"0x80040154"), std::wstring::npos) << language << WideToUtf8(said);
        }
    }
}

}  // namespace
}  // namespace windowclose
