// A value typed into a field of the window's control and not sent yet (no Enter: the field still
// has the keyboard) is not lost when the window ends: however it ends (its close box, the window
// system's close that Alt+F4 asks for, each signal the window's job handles), the field sends it
// first, as leaving it would. The offline control then asks its question on the data set's
// changes, the account names the value, and the saved project lists it when the answer was Yes.
// A value the field's own check refuses is named in the account as not applied and the device
// keeps its own. The real DTM, its controls and the simulated device; the keys go into the
// running window as the toolkit's key events. Each row runs in a process of its own: a signal
// leaves its process interrupted.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dtm/interfaces/IParameterAccess.h"
#include "frame/CommandLine.h"
#include "frame/DeviceReport.h"
#include "frame/FrameHost.h"
#include "frame/MainJob.h"
#include "frame/MessagePump.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "platform/xml/XmlDocument.h"
#include "sim/DeviceParameters.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowtypedclose {
namespace {

using namespace std::chrono_literals;
constexpr auto kBound = 30000ms;
constexpr long kOnlineFunction = 3;
constexpr long kOfflineFunction = 2;
constexpr LONG kOnlineKind = 2;
constexpr LONG kOfflineKind = 1;
constexpr char kQuestion[] = "The data set has changes that were not applied. Apply them before closing?";

bool Wait(const std::function<bool()>& done) { return frame::PumpUntil(done, kBound); }

using methodwindow::FileText;

// How the window is ended once the value is typed.
enum class End { CloseBox, AltF4, Signal };

struct Row {
    const char* name;
    End end;
    int signal;
    bool yes;  // the close's question answered Yes (else its shipped default, No)
};
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

void EndWindow(frame::GuiFrame& window, const Row& row)
{
    switch (row.end) {
    case End::CloseBox: window.Close(); break;
    case End::AltF4:
        // A window manager answers Alt+F4 with the window system's close request, which the toolkit
        // delivers to the window as its close box's.
        ASSERT_TRUE(quillon::ui::SimulateWindowSystemClose(window.Window()));
        ASSERT_TRUE(Wait([&] { return window.IsClosed(); }));
        break;
    case End::Signal:
        ASSERT_EQ(::kill(::getpid(), row.signal), 0);
        // The signal is taken on a thread of its own: the window is left to it.
        ASSERT_TRUE(Wait([] { return frame::AnyWaitsInterrupted(); }));
        break;
    }
}

// The parameter's label and value as the DTM describes them in the data set.
std::wstring Described(frame::GuiFrame& window, LONG kind, long id, const wchar_t* attribute)
{
    ComPtr<IParameterAccess> access;
    window.Dtm()->QueryInterface(IParameterAccess::iid, reinterpret_cast<void**>(&access));
    LONG type = 0;
    BSTR text = nullptr;
    if (!access || FAILED(access->GetParameterDescription(kind, id, &type, &text))) return L"";
    XmlDocument document = XmlDocument::Create();
    document.setValidateOnParse(false);
    document.loadXML(_bstr_t(text, false).str().c_str());
    const XmlNode value = document.selectSingleNode(std::wstring(L"//ControlData/@") + attribute);
    return value ? value.text() : L"";
}

RECT ScreenRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The edit field right of the label on the label's row, in the control's shown view.
HWND FieldOf(frame::GuiFrame& window, const std::wstring& label)
{
    const HWND control = window.Control() ? window.Control()->Window() : nullptr;
    const HWND tree = control ? controldriving::FindFirst(control, WC_TREEVIEWW) : nullptr;
    const HWND view = tree ? controldriving::ShownView(tree) : nullptr;
    const HWND text = view ? controldriving::FindByText(view, L"Static", label) : nullptr;
    if (!text) return nullptr;
    const RECT row = ScreenRect(text);
    for (const HWND field : controldriving::Find(view, L"Edit")) {
        const RECT rect = ScreenRect(field);
        if (rect.top >= row.top - 4 && rect.top <= row.top + 4 && rect.left >= row.right) return field;
    }
    return nullptr;
}

// The text typed into the field as a person types it: a click gives it the keyboard, Home and
// Shift+End take what it holds, the characters replace it. No Enter: the field keeps the keyboard
// and the text is not sent.
void TypeWithoutEnter(HWND field, const std::wstring& text)
{
    ASSERT_TRUE(quillon::ui::SimulateSystemClick(field, POINT{4, 4}));
    frame::PumpWaiting();
    ASSERT_EQ(GetFocus(), field);
    ASSERT_TRUE(quillon::ui::SimulateKey(field, VK_HOME));
    ASSERT_TRUE(quillon::ui::SimulateKey(field, VK_END, 0, true));
    for (const wchar_t c : text) {
        const int key = c >= L'a' && c <= L'z' ? c - L'a' + 'A' : c;
        ASSERT_TRUE(quillon::ui::SimulateKey(field, key, c));
    }
    frame::PumpWaiting();
    ASSERT_EQ(controldriving::WindowText(field), text);
    ASSERT_EQ(GetFocus(), field) << "the field keeps the keyboard";
    ASSERT_NE(SendMessageW(field, EM_GETMODIFY, 0, 0), 0) << "the typed text is not sent yet";
}

// The hand runs in the job's process: what it found, and whether its own checks held there, it
// writes to a file the test reads.
struct Said {
    explicit Said(const std::string& path) : file(path, std::ios::trunc) { file << std::unitbuf; }
    ~Said() { file << "the hand's checks: " << (testing::Test::HasFailure() ? "failed" : "held") << "\n"; }
    std::ofstream file;
};

// The value of a line "name: value" the hand wrote.
std::string SaidValue(const std::string& said, const std::string& name)
{
    const std::size_t at = said.find(name + ": ");
    if (at == std::string::npos) return "";
    const std::size_t from = at + name.size() + 2;
    return said.substr(from, said.find('\n', from) - from);
}

struct Ended {
    int code = -1;
    std::string out;
    std::string Account() const
    {
        const std::size_t at = out.find("the window's account:\n");
        return at == std::string::npos ? "" : out.substr(at);
    }
};

class WindowTypedClose : public testing::Test {
protected:
    void SetUp() override
    {
        options = methodwindow::WindowOptions(folder);
        options.projectFile = folder.File("window.qfp");
    }

    // The job in a process of its own: what it printed and its exit code.
    Ended Apart(const std::function<int(std::ostream&)>& job)
    {
        const std::string output = folder.File("out");
        const pid_t child = fork();
        if (child == 0) {
            std::ofstream out(output, std::ios::trunc);
            out << std::unitbuf;
            std::_Exit(job(out));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(output)};
    }
    // The window's job with the hand at its window; the hand's words in `said`.
    Ended Window(const std::function<void(frame::GuiFrame&, frame::FrameHost&, std::ostream& said)>& hand)
    {
        const Ended ended = Apart([&](std::ostream& out) {
            return frame::RunGuiJob(options, out, out, [&](frame::GuiFrame& window, frame::FrameHost& host) {
                Said said(folder.File("said"));
                hand(window, host, said.file);
            });
        });
        said = FileText(folder.File("said"));
        EXPECT_EQ(SaidValue(said, "the hand's checks"), "held") << said << ended.out;
        return ended;
    }
    // The saved project's data set as --list shows it.
    std::string Listed()
    {
        frame::FrameOptions list = options;
        list.gui = false;
        list.list = true;
        list.dialogAnswers.clear();
        const Ended listed = Apart([&](std::ostream& out) {
            std::istringstream in;
            return frame::RunMainJob(list, out, out, in);
        });
        return listed.out;
    }

    frametest::TempFolder folder;
    frame::FrameOptions options;
    std::string said;
};

// ---- the offline control: each way of ending the window, each answer to the question ---------

class WindowTypedCloseOffline : public WindowTypedClose, public testing::WithParamInterface<Row> {};

TEST_P(WindowTypedCloseOffline, TheTypedValueIsEnteredAndTheQuestionAndTheAccountSeeIt)
{
    const Row& row = GetParam();
    if (row.yes) options.dialogAnswers = {"buttonYes"};
    const std::wstring typed = L"TYPED AT CLOSE";
    const Ended ended = Window([&](frame::GuiFrame& window, frame::FrameHost&, std::ostream&) {
        ASSERT_TRUE(window.Open(kOfflineFunction)) << WideToUtf8(window.Status());
        window.Settle();
        const std::wstring label = Described(window, kOfflineKind, sim::id::descriptor, L"label");
        const HWND field = FieldOf(window, label);
        ASSERT_TRUE(field) << WideToUtf8(label);
        TypeWithoutEnter(field, typed);
        EndWindow(window, row);
    });
    EXPECT_EQ(ended.code, row.end == End::Signal ? 1 : 0) << ended.out;
    EXPECT_NE(ended.out.find(kQuestion), std::string::npos) << "the close asks its question\n" << ended.out;
    EXPECT_NE(ended.out.find("-> " + std::string(row.yes ? "Yes" : "No")), std::string::npos) << ended.out;
    const std::string account = ended.Account();
    const std::string discarded =
        "the offline edits that were not applied were discarded as their control closed: descriptor = TYPED AT CLOSE";
    EXPECT_EQ(account.find(discarded) != std::string::npos, !row.yes) << account;
    EXPECT_NE(account.find("keeps the DTM's offline data set as the window left it"), std::string::npos) << account;
    const std::string listed = Listed();
    const std::regex kept("descriptor \\([^)]*\\) = TYPED AT CLOSE[ ;\n]");
    EXPECT_EQ(std::regex_search(listed, kept), row.yes) << listed;
}

const Row kOfflineRows[] = {
    {"CloseBoxYes", End::CloseBox, 0, true},    {"CloseBoxNo", End::CloseBox, 0, false},
    {"AltF4Yes", End::AltF4, 0, true},          {"AltF4No", End::AltF4, 0, false},
    {"SIGINTYes", End::Signal, SIGINT, true},   {"SIGINTNo", End::Signal, SIGINT, false},
    {"SIGTERMYes", End::Signal, SIGTERM, true}, {"SIGHUPYes", End::Signal, SIGHUP, true},
    {"SIGQUITYes", End::Signal, SIGQUIT, true},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedCloseOffline, testing::ValuesIn(kOfflineRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// ---- the online control: the same rule; a value its check refuses ------------------------------

using methodwindow::DtmText;

// The online control opened, its start with the device done, and the view that edits the range
// values chosen in its tree: the upper range value's field once it takes typing.
HWND OnlineRangeField(frame::GuiFrame& window)
{
    if (!window.Open(kOnlineFunction)) return nullptr;
    const HWND control = window.Control()->Window();
    const auto started = [&] { return controldriving::StatusText(control) == DtmText(L"ONLINE_CONSISTENCY_SUCCESS"); };
    const HWND tree = controldriving::FindFirst(control, WC_TREEVIEWW);
    const HTREEITEM view =
        Wait(started) && tree ? controldriving::FindItem(tree, DtmText(L"signal_condition")) : nullptr;
    if (!view) return nullptr;
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(view));
    const std::wstring label = Described(window, kOnlineKind, sim::id::upperRange_value, L"label");
    HWND field = nullptr;
    const bool editable = Wait([&] {
        field = FieldOf(window, label);
        return field && !(GetWindowLongW(field, GWL_STYLE) & ES_READONLY);
    });
    return editable ? field : nullptr;
}

struct OnlineRow {
    const char* name;
    const wchar_t* typed;
    const char* device;  // what the device holds after the window closed; none: what it held before
    const char* said;    // the account's line on it; "%s" stands for the field's label
};
void PrintTo(const OnlineRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedCloseOnline : public WindowTypedClose, public testing::WithParamInterface<OnlineRow> {};

TEST_P(WindowTypedCloseOnline, TheTypedValueIsSentOrNamedNotApplied)
{
    const OnlineRow& row = GetParam();
    const Ended ended = Window([&](frame::GuiFrame& window, frame::FrameHost& host, std::ostream& said) {
        const HWND field = OnlineRangeField(window);
        ASSERT_TRUE(field);
        said << "label: " << WideToUtf8(Described(window, kOnlineKind, sim::id::upperRange_value, L"label")) << "\n";
        const auto upper = *sim::FindParameter(static_cast<sim::ParameterId>(sim::id::upperRange_value));
        const std::string before = frame::DeviceValueText(host.Device(), upper);
        said << "before: " << before << "\n";
        TypeWithoutEnter(field, row.typed);
        window.Close();
        ASSERT_TRUE(window.IsClosed());
        const std::string expected = row.device ? row.device : before;
        std::string after;
        Wait([&] { return frame::SameValue(after = frame::DeviceValueText(host.Device(), upper), expected); });
        said << "after: " << after << "\n";
    });
    EXPECT_EQ(ended.code, 0) << ended.out;
    const std::string expected = row.device ? row.device : SaidValue(said, "before");
    EXPECT_TRUE(frame::SameValue(SaidValue(said, "after"), expected)) << said;
    std::string line = row.said;
    if (const std::size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, SaidValue(said, "label"));
    EXPECT_NE(ended.Account().find(line), std::string::npos) << line << "\n" << ended.out;
}

const OnlineRow kOnlineRows[] = {
    {"Sent", L"80", "80", "the window wrote to the device: upperRange_value = 80.000"},
    {"RefusedByItsCheck", L"1e", nullptr,
     "a typed value was not applied: The value \"1e\" entered for \"%s\" was not applied. Input is not a valid "
     "floating number"},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedCloseOnline, testing::ValuesIn(kOnlineRows),
                         [](const testing::TestParamInfo<OnlineRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowtypedclose
