// A device method in the frame's window ends as its own Cancel ends it, however the window ends:
// its close box, or each of the four signals. The real DTM, its online control and the simulated
// device, the window driven as a person drives it: the D/A trim, the loop test and the sensor trim
// are run until the device has fixed its loop current (command 40 at 4 mA) or begun its
// calibration (command 182), and the window is then ended. Each row is checked against the whole
// record of commands the channel put on the wire from the method's start, and against the account.
//
// The keyboard alone ends the window as the mouse does: closing during each method that holds the
// device, the control's notice answered with Enter; a click on the greyed tree leaves the page the
// keyboard; Enter in a page's number field answers the page.
//
// Each row runs in a process of its own: an interrupted process stays interrupted, and the
// watchdog may end the job once the signal's grace has passed (the sensor trim's abort waits ten
// seconds after its commands).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/CommandLine.h"
#include "frame/FrameHost.h"
#include "frame/HartChannel.h"
#include "frame/MessagePump.h"
#include "frame/UserDialogs.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "platform/xml/XmlDocument.h"
#include "sim/DeviceCommands.h"
#include "sim/HartCoding.h"
#include "tests/frame/TempFolder.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowmethodend {
namespace {

using namespace std::chrono_literals;
constexpr auto kBound = 30000ms;
constexpr long kOnlineFunction = 3;

bool Wait(const std::function<bool()>& done) { return frame::PumpUntil(done, kBound); }

// The DTM's text of the key, as its text file holds it.
std::wstring DtmText(const std::wstring& key)
{
    static const XmlDocument texts = [] {
        XmlDocument document = XmlDocument::Create();
        document.setValidateOnParse(false);
        document.load(QUILLON_NLS_FILE);
        return document;
    }();
    const XmlNode text = texts.selectSingleNode(L"//Text[@key='" + key + L"']/locale[@code='en']");
    return text ? text.text() : L"";
}

HWND ControlWindow(frame::GuiFrame& window) { return window.Control() ? window.Control()->Window() : nullptr; }
HWND ControlTree(frame::GuiFrame& window) { return controldriving::FindFirst(ControlWindow(window), WC_TREEVIEWW); }
HWND ShownPage(frame::GuiFrame& window)
{
    const HWND tree = ControlTree(window);
    return tree ? controldriving::ShownView(tree) : nullptr;
}

// The page's button of the key, enabled; none when the page on show has none.
HWND PageButton(frame::GuiFrame& window, const wchar_t* key)
{
    const HWND page = ShownPage(window);
    const HWND button = page ? controldriving::FindButton(page, DtmText(key)) : nullptr;
    return button && IsWindowEnabled(button) ? button : nullptr;
}

// A page of the method waits for the person: the keyboard is in it, on an enabled OK or Cancel.
bool PageWaits(frame::GuiFrame& window)
{
    const HWND page = ShownPage(window);
    const HWND focus = GetFocus();
    return page && focus && IsChild(page, focus) &&
           (PageButton(window, L"METHOD_LABEL_OK") || PageButton(window, L"METHOD_LABEL_CANCEL"));
}

// The online control opened in the window, its start with the device done.
bool OpenOnline(frame::GuiFrame& window)
{
    return window.Open(kOnlineFunction) && Wait([&] {
               return controldriving::StatusText(ControlWindow(window)) == DtmText(L"ONLINE_CONSISTENCY_SUCCESS");
           });
}

// A method of the online control: the view its button is on, the button, how far down each list
// of its pages is moved before its OK, and the command after whose answer the window is ended.
struct Method {
    const char* name;
    const wchar_t* viewKey;
    const wchar_t* buttonKey;
    int downs;
    unsigned holds;
};

const Method kDacTrim{"transmitter_dac_trim", L"analog_output", L"DAC_trim", 0, 40};
const Method kLoopTest{"transmitter_loop_test", L"test_device", L"loop_test", 0, 40};
const Method kSensorTrim{"device_variable_trim", L"sensor_trim", L"device_variable_trim_Label", 1, 182};

// The record since the mark: a line per transaction, "command code", with the current of a command
// 40 ("40 4.000 0").
std::vector<std::string> RecordLines(const std::vector<frame::ChannelGate::Transaction>& record)
{
    std::vector<std::string> lines;
    for (const frame::ChannelGate::Transaction& sent : record) {
        std::string line = std::to_string(sent.command);
        if (sent.command == 40 && sent.request.size() >= 4) {
            char current[16] = {};
            std::snprintf(current, sizeof current, " %.3f",
                          static_cast<double>(sim::DecodeFloat(sim::ByteView(sent.request).first(4))));
            line += current;
        }
        line += sent.came == frame::ChannelGate::Came::Answer ? " " + std::to_string(sent.code) : " -";
        lines.push_back(line);
    }
    return lines;
}

// The method started from its button and its pages answered with OK until the device has answered
// the command that holds it and a page waits again: true then.
bool RunUntilItHolds(frame::GuiFrame& window, frame::ChannelGate& gate, const Method& method, std::size_t& from)
{
    const HTREEITEM view = controldriving::FindItem(ControlTree(window), DtmText(method.viewKey));
    if (!view) return false;
    SendMessageW(ControlTree(window), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(view));
    HWND button = nullptr;
    if (!Wait([&] { return (button = PageButton(window, method.buttonKey)) != nullptr; })) return false;
    from = gate.Mark();
    SendMessageW(button, BM_CLICK, 0, 0);
    const auto held = [&] {
        for (const frame::ChannelGate::Transaction& sent : gate.Since(from))
            if (sent.command == method.holds && sent.CarriedOut()) return true;
        return false;
    };
    std::vector<HWND> moved;
    return Wait([&] {
        if (!PageWaits(window)) return false;
        if (held()) return true;
        const HWND ok = PageButton(window, L"METHOD_LABEL_OK");
        if (!ok) return false;
        for (const HWND list : controldriving::Find(ShownPage(window), L"ComboBox")) {
            if (std::find(moved.begin(), moved.end(), list) != moved.end()) continue;
            moved.push_back(list);
            for (int step = 0; step < method.downs; ++step) quillon::ui::SimulateKey(list, VK_DOWN);
            frame::PumpWaiting();
        }
        SendMessageW(ok, BM_CLICK, 0, 0);
        return false;
    });
}

// What a row's process left: what it printed, its exit code and the record from the method's start.
struct Ended {
    int code = -1;
    std::string out;
    std::vector<std::string> record;
    std::string Account() const
    {
        for (const char* heading : {"the window's account:\n", "the job's account:\n"})
            if (const std::size_t at = out.find(heading); at != std::string::npos) return out.substr(at);
        return "";
    }
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(FileText(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

constexpr const char* kStopLine = "-- the window is ended here";

// The record since the mark written to the file each time it changes, from a thread of its own:
// the watchdog may end the process at once.
class RecordFile {
public:
    RecordFile(std::string path) : path_(std::move(path)) {}
    ~RecordFile() { Stop(); }
    void Watch(std::shared_ptr<frame::ChannelGate> gate, std::size_t from)
    {
        thread_ = std::thread([this, gate = std::move(gate), from] {
            std::vector<std::string> written;
            while (!stop_) {
                const std::vector<std::string> lines = Marked(RecordLines(gate->Since(from)), from);
                if (lines != written) Write(written = lines);
                std::this_thread::sleep_for(5ms);
            }
            Write(Marked(RecordLines(gate->Since(from)), from));
        });
    }
    // The window is ended now: the record says where.
    void MarkStop(std::size_t mark) { stopAt_ = static_cast<long>(mark); }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::vector<std::string> Marked(std::vector<std::string> lines, std::size_t from) const
    {
        const long at = stopAt_;
        if (at >= static_cast<long>(from) && at - static_cast<long>(from) <= static_cast<long>(lines.size()))
            lines.insert(lines.begin() + (at - static_cast<long>(from)), kStopLine);
        return lines;
    }
    void Write(const std::vector<std::string>& lines) const
    {
        const std::string temporary = path_ + ".new";
        {
            std::ofstream file(temporary, std::ios::trunc);
            for (const std::string& line : lines) file << line << "\n";
        }
        std::filesystem::rename(temporary, path_);
    }

    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<long> stopAt_{-1};
    std::thread thread_;
};

class WindowMethodEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        options.gui = true;
        options.registryFile = folder.File("classes.reg");
        options.registerLibraries = {QUILLON_LIBRARY_PATH, QUILLON_ONLINE_PATH, QUILLON_OFFLINE_PATH};
        options.projectFile = folder.File("window.qfp");
        options.schemaFolder = FRAME_SCHEMAS "/FDT1.2.1";
        options.timeout = 20000ms;
        options.language = "en";
    }

    // The job in a process of its own, the hand at its window; `stop` ends the window once the hand
    // has run the method until it holds the device.
    Ended RunApart(const Method& method, const std::function<void(frame::GuiFrame&, frame::FrameHost&)>& stop)
    {
        const std::string wire = folder.File("wire");
        const pid_t child = fork();
        if (child == 0) {
            std::ofstream out(folder.File("out"));
            out << std::unitbuf;
            RecordFile record(wire);
            const int code = frame::RunGuiJob(options, out, out, [&](frame::GuiFrame& window, frame::FrameHost& host) {
                std::size_t from = 0;
                const std::shared_ptr<frame::ChannelGate> gate = host.Channel().Gate();
                if (!OpenOnline(window) || !RunUntilItHolds(window, *gate, method, from)) {
                    out << "the test's hand: the method did not get to hold the device\n";
                    return;
                }
                record.Watch(gate, from);
                record.MarkStop(gate->Mark());
                stop(window, host);
            });
            record.Stop();
            std::_Exit(code);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out")), FileLines(wire)};
    }

    frametest::TempFolder folder;
    frame::FrameOptions options;
};

// ---- 95: each way of ending the window, each method ---------------------------------------------

struct Stop {
    const char* name;
    int signal;  // 0: the close box
};

void CloseBox(frame::GuiFrame& window, frame::FrameHost&) { window.Close(); }

void Signal(int signal)
{
    ::kill(::getpid(), signal);
    // The signal is taken on a thread of its own: the window is left to it, not to the hand's end.
    Wait([] { return frame::AnyWaitsInterrupted(); });
}

// What the device receives once the window is ended: the abort's commands, each answered. The loop
// test and the D/A trim leave fixed current mode; the sensor trim ends its calibration and reads
// the device variables. The DTM reads the additional status an answer announces (command 48) as
// part of that answer's exchange.
struct Expected {
    std::vector<std::string> record;
    std::vector<std::string> account;
};

Expected ExpectedOf(const Method& method)
{
    const std::string abort = "method " + std::string(method.name) + "'s abort sent command ";
    if (method.holds == 40)
        return {{"40 0.000 0"},
                {abort + "40 (leaving fixed current mode at 0 mA): command 40 answered with response code 0"}};
    return {{"183 0", "9 0"},
            {abort + "183 (ending the calibration): command 183 answered with response code 0",
             abort + "9 (reading the device variables): command 9 answered with response code 0"}};
}

// A line of the record whose command changes nothing in the device.
bool Reads(const std::string& line)
{
    const sim::CommandEntry* entry = sim::FindCommand(static_cast<std::uint8_t>(std::stoul(line)));
    return entry && (entry->flags & (sim::flag::kStores | sim::flag::kConfiguration | sim::flag::kWriteProtected)) == 0;
}

class WindowMethodStops : public WindowMethodEnd, public testing::WithParamInterface<std::tuple<Method, Stop>> {};

TEST_P(WindowMethodStops, EndTheMethodAsItsOwnCancelDoes)
{
    const auto& [method, stop] = GetParam();
    const Ended ended = RunApart(method, [signal = stop.signal](frame::GuiFrame& window, frame::FrameHost& host) {
        if (signal == 0)
            CloseBox(window, host);
        else
            Signal(signal);
    });
    EXPECT_EQ(ended.code, stop.signal ? 1 : 0) << ended.out;
    EXPECT_EQ(ended.out.find("the test's hand"), std::string::npos) << ended.out;
    // The record from the window's end on: after a signal only the abort's requests; after the
    // close box, which serves the control until it lets go, also what the control reads meanwhile
    // and as it gets back its view, but nothing else that changes the device.
    std::string wire;
    for (const std::string& line : ended.record) wire += line + "\n";
    const auto stopAt = std::find(ended.record.begin(), ended.record.end(), kStopLine);
    ASSERT_NE(stopAt, ended.record.end()) << wire << ended.out;
    const bool holds = std::any_of(ended.record.begin(), stopAt, [&](const std::string& line) {
        return line.rfind(std::to_string(method.holds) + " ", 0) == 0 && line.ends_with(" 0");
    });
    EXPECT_TRUE(holds) << "the device took the command that holds it before the window's end\n" << wire;
    const Expected expected = ExpectedOf(method);
    const std::vector<std::string> after(stopAt + 1, ended.record.end());
    const auto changing = [](const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept), [](const auto& l) { return !Reads(l); });
        return kept;
    };
    EXPECT_EQ(changing(after), changing(expected.record)) << wire << ended.out;
    if (stop.signal) {
        std::vector<std::string> asked;
        std::copy_if(after.begin(), after.end(), std::back_inserter(asked),
                     [](const std::string& line) { return line.rfind("48 ", 0) != 0; });
        EXPECT_EQ(asked, expected.record) << wire << ended.out;
    } else {
        // The abort's requests in their order, among the control's reads.
        auto next = after.begin();
        for (const std::string& line : expected.record) next = std::find(next, after.end(), line);
        EXPECT_NE(next, after.end()) << wire << ended.out;
    }
    const std::string account = ended.Account();
    for (const std::string& line : expected.account)
        EXPECT_NE(account.find("  " + line + "\n"), std::string::npos) << line << "\n" << ended.out;
    EXPECT_EQ(account.find("loopCurrent ="), std::string::npos) << account;
    EXPECT_EQ(account.find("may still be"), std::string::npos) << account;
    if (stop.signal) {
        EXPECT_NE(
            account.find("the job was interrupted (" + std::string(stop.name) +
                         "): the device was asked for nothing after that but method " + method.name + "'s abort\n"),
            std::string::npos)
            << account;
    }
}

const Method kMethods[] = {kDacTrim, kLoopTest, kSensorTrim};
const Stop kStops[] = {
    {"CloseBox", 0}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};

INSTANTIATE_TEST_SUITE_P(Window, WindowMethodStops,
                         testing::Combine(testing::ValuesIn(kMethods), testing::ValuesIn(kStops)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name;
                             std::erase(name, '_');
                             return name + "_" + std::get<1>(info.param).name;
                         });

// ---- 97: the keyboard alone -----------------------------------------------------------------------

// Does `then` each time `shown` holds, looked at from every loop of the user-interface thread (the
// toolkit's dialogs serve only the toolkit's own queue).
class LoopWatch : public std::enable_shared_from_this<LoopWatch> {
public:
    LoopWatch(std::function<bool()> shown, std::function<void()> then)
        : shown_(std::move(shown)), then_(std::move(then))
    {
    }
    void Look()
    {
        if (shown_()) then_();
        quillon::ui::CallFromEveryLoop([self = shared_from_this()] { self->Look(); });
    }

private:
    std::function<bool()> shown_;
    std::function<void()> then_;
};

// A message box of the layer has the keyboard.
bool BoxShown()
{
    const HWND focus = GetFocus();
    const HWND root = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    return root && controldriving::ClassOf(root) == WC_DIALOG;
}

// The window closed as its close box closes it, the DTM's boxes shown to the person, who answers
// each with Enter alone: how many boxes came, and whether the window closed.
void CloseByKeyboard(frame::GuiFrame& window, frame::FrameHost& host, std::ostream& said)
{
    int boxes = 0;
    host.Container().SetDialogHandler([&](const std::wstring& tag, const std::wstring& request) {
        ++boxes;
        return frame::AnswerUserMessage(request, window.AskUser(tag, frame::ReadUserMessage(request)));
    });
    std::make_shared<LoopWatch>(BoxShown, [] { quillon::ui::SimulateKey(GetFocus(), VK_RETURN); })->Look();
    PostMessageW(window.Window(), WM_CLOSE, 0, 0);
    const bool closed = Wait([&] { return window.IsClosed(); });
    said << "boxes: " << boxes << "\nclosed: " << closed << "\n";
}

class WindowMethodKeys : public WindowMethodEnd, public testing::WithParamInterface<Method> {};

// Closing during a method that holds the device, the control's notice answered with Enter: the
// notice is asked once, the method ends by its abort, the window closes; no close starts again.
TEST_P(WindowMethodKeys, ClosingAnsweredByEnterEndsTheMethodAndTheWindow)
{
    const Method& method = GetParam();
    const std::string said = folder.File("said");
    const Ended ended = RunApart(method, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        std::ofstream file(said);
        CloseByKeyboard(window, host, file);
    });
    EXPECT_EQ(ended.code, 0) << ended.out;
    EXPECT_EQ(FileText(said), "boxes: 1\nclosed: 1\n") << ended.out;
    const auto stopAt = std::find(ended.record.begin(), ended.record.end(), kStopLine);
    ASSERT_NE(stopAt, ended.record.end()) << ended.out;
    std::vector<std::string> changing;
    std::copy_if(stopAt + 1, ended.record.end(), std::back_inserter(changing), [](const auto& l) { return !Reads(l); });
    EXPECT_EQ(changing, std::vector<std::string>{method.holds == 40 ? "40 0.000 0" : "183 0"}) << ended.out;
}

INSTANTIATE_TEST_SUITE_P(Window, WindowMethodKeys, testing::ValuesIn(kMethods), [](const auto& info) {
    std::string name = info.param.name;
    std::erase(name, '_');
    return name;
});

// Enter in the number field of a method's page (the D/A trim's reading of the reference meter)
// answers the page as its OK does: the trim's command 45 goes to the device with the value typed.
TEST_F(WindowMethodEnd, EnterInAPagesNumberFieldAnswersThePage)
{
    const std::string said = folder.File("said");
    const Ended ended = RunApart(kDacTrim, [&](frame::GuiFrame&, frame::FrameHost& host) {
        std::ofstream file(said);
        const HWND field = GetFocus();
        file << "an edit field: " << controldriving::IsClass(field, L"Edit") << "\n";
        SendMessageW(field, EM_SETSEL, 0, -1);
        for (const wchar_t c : std::wstring(L"4.002")) SendMessageW(field, WM_CHAR, c, 0);
        quillon::ui::SimulateKey(field, VK_RETURN);
        const auto trimmed = [&] { return host.Channel().GetStatistics().commands.count(45) != 0; };
        file << "answered: " << Wait(trimmed) << "\n";
    });
    EXPECT_EQ(FileText(said), "an edit field: 1\nanswered: 1\n") << ended.out;
    const auto stopAt = std::find(ended.record.begin(), ended.record.end(), kStopLine);
    EXPECT_NE(std::find(stopAt, ended.record.end(), "45 0"), ended.record.end()) << ended.out;
}

// A click on the control's greyed tree while a method's page waits, as the window system delivers
// it, leaves the page the keyboard: Enter then answers the page (the D/A trim's reading goes to the
// device with the trim's command 45).
TEST_F(WindowMethodEnd, AClickOnTheGreyedTreeLeavesThePageTheKeyboard)
{
    const std::string said = folder.File("said");
    const Ended ended = RunApart(kDacTrim, [&](frame::GuiFrame& window, frame::FrameHost& host) {
        std::ofstream file(said);
        const HWND field = GetFocus();
        const HWND tree = ControlTree(window);
        RECT line{};
        const HTREEITEM first = controldriving::Item(tree, TVGN_ROOT);
        std::memcpy(static_cast<void*>(&line), &first, sizeof first);
        SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&line));
        file << "greyed: " << !IsWindowEnabled(tree) << "\n";
        quillon::ui::SimulateSystemClick(tree, POINT{(line.left + line.right) / 2, (line.top + line.bottom) / 2});
        frame::PumpWaiting();
        file << "keyboard on the field: " << (GetFocus() == field) << "\n";
        quillon::ui::SimulateKey(GetFocus(), VK_RETURN);
        const auto trimmed = [&] { return host.Channel().GetStatistics().commands.count(45) != 0; };
        file << "answered: " << Wait(trimmed) << "\n";
    });
    EXPECT_EQ(FileText(said), "greyed: 1\nkeyboard on the field: 1\nanswered: 1\n") << ended.out;
}

}  // namespace
}  // namespace windowmethodend
