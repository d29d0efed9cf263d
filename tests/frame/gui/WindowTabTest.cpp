// The keyboard in the frame's window as a person without a mouse uses it, headless, against the
// real DTM and the simulated device: every key arrives as the window system delivers it, at the
// window the toolkit keeps the keyboard on. A control opened from the function list with the
// arrow keys has the keyboard where it shows; Tab goes round the control's panes (navigation
// tree, view, action area) and through every field and button, Shift+Tab back; F6 leads back to
// the function list; a device method is started and its page answered with keys alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/CommandLine.h"
#include "frame/FrameHost.h"
#include "frame/MessagePump.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "platform/xml/XmlDocument.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowtab {
namespace {

using namespace std::chrono_literals;
using controldriving::ClassOf;
using controldriving::WindowText;

constexpr auto kBound = 30000ms;

class WindowTab : public testing::Test {
protected:
    void SetUp() override
    {
        options = methodwindow::WindowOptions(folder);
        options.projectFile = folder.File("window.qfp");
    }
    int Run(const frame::WindowHand& hand) { return frame::RunGuiJob(options, out, errors, hand); }

    frametest::TempFolder folder;
    frame::FrameOptions options;
    std::ostringstream out;
    std::ostringstream errors;
};

bool Wait(const std::function<bool()>& done) { return frame::PumpUntil(done, kBound); }

using methodwindow::DtmText;

bool InputWaiting()
{
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != FALSE;
}

// A person's key at the window, and what it does handled before the next one.
void Press(frame::GuiFrame& window, int key, unsigned held = 0)
{
    const wchar_t typed = key == VK_TAB ? L'\t' : key == VK_RETURN ? L'\r' : 0;
    ASSERT_TRUE(quillon::ui::SimulateWindowSystemKey(window.Window(), key, typed, held));
    Wait([] { return !InputWaiting(); });
    window.Settle();
}

// A window as a failure names it: its class and handle, and its text unless it is a field's, a
// value the online control's reads may still change while the keys go round.
std::string Named(HWND window)
{
    if (!window) return "(nowhere)";
    std::ostringstream name;
    name << WideToUtf8(ClassOf(window));
    if (ClassOf(window) != L"edit" && ClassOf(window) != L"combobox")
        name << " \"" << WideToUtf8(WindowText(window)) << "\"";
    name << " " << window;
    return name.str();
}

// The open control's panes as a person meets them.
struct Control {
    explicit Control(frame::GuiFrame& window) : frame(window) {}
    HWND Window() const { return frame.Control() ? frame.Control()->Window() : nullptr; }
    HWND Tree() const { return controldriving::FindFirst(Window(), WC_TREEVIEWW); }
    HWND View() const { return Tree() ? controldriving::ShownView(Tree()) : nullptr; }
    // The action area: the pane of the control's last tab stop.
    HWND Actions() const
    {
        const HWND last = GetNextDlgTabItem(Window(), nullptr, TRUE);
        return last ? GetParent(last) : nullptr;
    }
    // Opened, with its start done: the online control greys its tree while it checks the device
    // and reads it, and says when it is done.
    bool Ready(bool online) const
    {
        const bool started = !online || controldriving::StatusText(Window()) == DtmText(L"ONLINE_CONSISTENCY_SUCCESS");
        return View() && started && IsWindowEnabled(Tree()) && !InputWaiting();
    }
    frame::GuiFrame& frame;
};

// The tab stops of a pane in the order Tab meets them; a pane that is a control itself is its
// own one.
std::vector<HWND> Stops(HWND pane)
{
    std::vector<HWND> stops;
    if (!pane || !IsWindowVisible(pane)) return stops;
    const HWND first = GetNextDlgTabItem(pane, nullptr, FALSE);
    for (HWND stop = first; stop && (stops.empty() || stop != first); stop = GetNextDlgTabItem(pane, stop, FALSE))
        stops.push_back(stop);
    if (stops.empty() && IsWindowEnabled(pane) && (GetWindowLongPtrW(pane, GWL_STYLE) & WS_TABSTOP))
        stops.push_back(pane);
    return stops;
}

bool InSight(HWND field, HWND view)
{
    RECT shown{};
    RECT rect{};
    GetWindowRect(view, &shown);
    GetWindowRect(field, &rect);
    return rect.top >= shown.top && rect.bottom <= shown.bottom && rect.left >= shown.left;
}

// The fields and buttons a person works in the view with.
std::vector<HWND> Workable(HWND view)
{
    std::vector<HWND> found;
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const bool works =
            controldriving::IsAnyButton(child) || ClassOf(child) == L"edit" || ClassOf(child) == L"combobox";
        if (works && IsWindowVisible(child) && IsWindowEnabled(child)) found.push_back(child);
        for (HWND below : Workable(child)) found.push_back(below);
    }
    return found;
}

// Chooses the function's line with the arrow keys, as a person walks the list: the line's control
// opens.
void OpenByKeys(frame::GuiFrame& window, const std::wstring& label)
{
    const auto& functions = window.Functions();
    const auto at = std::find_if(functions.begin(), functions.end(), [&](const auto& f) { return f.label == label; });
    ASSERT_NE(at, functions.end()) << WideToUtf8(label);
    ASSERT_EQ(GetFocus(), window.FunctionTree()) << "the function list has the keyboard: " << Named(GetFocus());
    for (auto line = functions.begin(); line != at; ++line) {
        Press(window, VK_DOWN);
        // The control opened takes the keyboard; F6 leads back to the list.
        if (GetFocus() != window.FunctionTree()) Press(window, VK_F6);
        ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
    }
    Press(window, VK_DOWN);
    ASSERT_EQ(window.OpenFunction(), at->id) << WideToUtf8(window.Status());
}

struct TabRow {
    const char* name;
    const wchar_t* function;
    bool treeShown;  // the online control shows its tree; the offline one hides it
};
void PrintTo(const TabRow& row, std::ostream* out) { *out << row.name; }

class WindowTabRound : public WindowTab, public testing::WithParamInterface<TabRow> {};

// Opened with the arrow keys, the control has the keyboard in sight. Tab then goes round its
// panes, through every field and button of the view, and comes back to where it started; Shift+Tab
// goes the same way back; Ctrl+Tab is the pane's own; F6 leads to the function list and back.
TEST_P(WindowTabRound, GoesRoundThePanesAndBack)
{
    const TabRow& row = GetParam();
    std::vector<std::string> expected;  // every tab stop once, as Tab meets them from the start
    std::vector<std::string> forward;
    std::vector<std::string> backward;
    std::vector<std::string> unreached;
    std::vector<std::string> outOfSight;
    std::string opened;
    std::string start;
    std::string afterControlTab;
    std::string expectedAfterControlTab;
    bool listReached = false;
    bool backWhereItWas = false;
    bool inByTab = false;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost&) {
        OpenByKeys(window, row.function);
        Control control(window);
        ASSERT_TRUE(Wait([&] { return control.Ready(row.treeShown); }))
            << WideToUtf8(controldriving::StatusText(control.Window()));
        window.Settle();
        const HWND tree = control.Tree();
        const HWND view = control.View();
        std::vector<HWND> stops;
        for (HWND pane : {tree, view, control.Actions()})
            for (HWND stop : Stops(pane)) stops.push_back(stop);
        ASSERT_FALSE(stops.empty());
        for (HWND stop : stops) expected.push_back(Named(stop));
        start = Named(row.treeShown ? tree : stops.front());
        opened = Named(GetFocus());
        std::vector<HWND> met;
        for (std::size_t k = 0; k < stops.size(); ++k) {
            Press(window, VK_TAB);
            met.push_back(GetFocus());
            forward.push_back(Named(GetFocus()));
            if (IsChild(view, GetFocus()) && !InSight(GetFocus(), view)) outOfSight.push_back(Named(GetFocus()));
        }
        for (HWND field : Workable(view))
            if (std::find(met.begin(), met.end(), field) == met.end()) unreached.push_back(Named(field));
        for (std::size_t k = 0; k < stops.size(); ++k) {
            Press(window, VK_TAB, quillon::ui::kShiftHeld);
            backward.push_back(Named(GetFocus()));
        }
        // Ctrl+Tab is the pane's own: the tree keeps the keyboard, a view moves it to its next stop.
        SetFocus(stops.front());
        expectedAfterControlTab = Named(row.treeShown ? tree : stops[1 % stops.size()]);
        Press(window, VK_TAB, quillon::ui::kControlHeld);
        afterControlTab = Named(GetFocus());
        const HWND before = GetFocus();
        Press(window, VK_F6);
        listReached = GetFocus() == window.FunctionTree();
        Press(window, VK_F6);
        backWhereItWas = GetFocus() == before;
        Press(window, VK_F6);
        Press(window, VK_TAB);
        inByTab = GetFocus() == stops.front();
        if (!inByTab) ADD_FAILURE() << "Tab in the list: " << Named(GetFocus());
    });
    ASSERT_EQ(code, 0) << errors.str();
    ASSERT_FALSE(expected.empty());
    // The keyboard starts in sight: on the tree, or where the tree is hidden on the view's first
    // tab stop.
    EXPECT_EQ(opened, start);
    EXPECT_EQ(opened, expected.front());
    // Tab from the start meets every stop once, in order, and comes back to the start; Shift+Tab
    // meets them the other way round.
    std::vector<std::string> round(expected.begin() + 1, expected.end());
    round.push_back(expected.front());
    EXPECT_EQ(forward, round);
    EXPECT_EQ(backward, std::vector<std::string>(expected.rbegin(), expected.rend()));
    EXPECT_TRUE(unreached.empty()) << "out of reach: " << testing::PrintToString(unreached);
    EXPECT_TRUE(outOfSight.empty()) << "out of sight: " << testing::PrintToString(outOfSight);
    EXPECT_EQ(afterControlTab, expectedAfterControlTab);
    EXPECT_TRUE(listReached) << "F6 leads to the function list";
    EXPECT_TRUE(backWhereItWas) << "F6 gives the keyboard back where it was in the control";
    EXPECT_TRUE(inByTab) << "Tab in the function list leads into the control";
}

const TabRow kTabRows[] = {
    {"Online", L"Online parameterization", true},
    {"Offline", L"Offline parameterization", false},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTabRound, testing::ValuesIn(kTabRows),
                         [](const testing::TestParamInfo<TabRow>& info) { return std::string(info.param.name); });

unsigned Sent(frame::FrameHost& host, int command)
{
    const auto commands = host.Channel().GetStatistics().commands;
    return commands.count(command) ? commands.at(command) : 0;
}

// Clears the device's configuration-changed flag with keys alone: the arrow keys walk the tree to
// the view with the method's button, Tab goes to the button, Enter starts the method, and Enter
// answers its page; the method writes once and gives the control back.
TEST_F(WindowTab, AMethodIsStartedAndItsPageAnsweredWithKeysAlone)
{
    bool reached = false;
    bool started = false;
    bool ended = false;
    unsigned sent = 0;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OpenByKeys(window, L"Online parameterization");
        Control control(window);
        ASSERT_TRUE(Wait([&] { return control.Ready(true); }))
            << WideToUtf8(controldriving::StatusText(control.Window()));
        window.Settle();
        const std::wstring label = DtmText(L"clear_config_chg_flag_Label");
        const auto button = [&] {
            return control.View() ? controldriving::FindAnyButton(control.View(), label) : nullptr;
        };
        const HWND tree = control.Tree();
        const HTREEITEM entry = controldriving::FindItem(tree, DtmText(L"diagnostics_and_service"));
        ASSERT_TRUE(entry);
        const auto chosen = [&] { return controldriving::Item(tree, TVGN_CARET) == entry; };
        for (int step = 0; step < 200 && !chosen(); ++step) {
            ASSERT_EQ(GetFocus(), tree) << Named(GetFocus());
            Press(window, VK_RIGHT);  // an entry with entries below opens
            if (!chosen()) Press(window, VK_DOWN);
        }
        Wait(button);
        ASSERT_TRUE(button()) << "the tree leads to the view with the method";
        for (int step = 0; step < 80 && GetFocus() != button(); ++step) Press(window, VK_TAB);
        reached = GetFocus() == button();
        ASSERT_TRUE(reached) << Named(GetFocus());
        Press(window, VK_RETURN);
        started = Wait([&] { return !IsWindowEnabled(control.Tree()); });
        ended = Wait([&] {
            if (IsWindowEnabled(control.Tree())) return true;
            const HWND focus = GetFocus();
            if (focus && IsChild(control.View(), focus) && controldriving::IsAnyButton(focus) && IsWindowEnabled(focus))
                Press(window, VK_RETURN);
            return false;
        });
        sent = Sent(host, 38);
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_TRUE(reached);
    EXPECT_TRUE(started) << "Enter on the button starts the method";
    EXPECT_TRUE(ended) << "Enter answers the method's pages until it ends";
    EXPECT_EQ(sent, 1u) << "the method sends command 38 (reset configuration changed) once";
}

}  // namespace
}  // namespace windowtab
