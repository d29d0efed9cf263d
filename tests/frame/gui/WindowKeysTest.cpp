// The keyboard in the frame's window as a person without a mouse uses it, headless, against the
// real DTM, its three controls (online, offline, about) and the simulated device: every key
// arrives as the window system delivers it, at the widget the toolkit keeps the keyboard on. Each
// move of the keyboard (Tab from the function list, an arrow on a stop, Apply) is followed by a
// further key whose effect a person sees: the keyboard moved on, a line or a value changed, a page
// opened. Where the focus points alone proves nothing: a key typed there has to arrive.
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
#include "platform/ui/UrlOpener.h"
#include "platform/ui/UserInterface.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowkeys {
namespace {

using namespace std::chrono_literals;
using controldriving::ClassOf;
using controldriving::WindowText;

constexpr long kOffline = 2;
constexpr long kOnline = 3;
constexpr long kAbout = 10;

bool Wait(const std::function<bool()>& done) { return frame::PumpUntil(done, 30000ms); }

bool InputWaiting()
{
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != FALSE;
}

wchar_t CharacterOf(int key)
{
    switch (key) {
    case VK_TAB: return L'\t';
    case VK_RETURN: return L'\r';
    case VK_ESCAPE: return L'\x1b';
    case VK_SPACE: return L' ';
    default: return key >= 'A' && key <= 'Z' ? static_cast<wchar_t>(key) : 0;
    }
}

// A person's key at the window, and what it does handled before the next one.
void Press(frame::GuiFrame& window, int key, unsigned held = 0)
{
    ASSERT_TRUE(quillon::ui::SimulateWindowSystemKey(window.Window(), key, CharacterOf(key), held));
    Wait([] { return !InputWaiting(); });
    window.Settle();
}

void Type(frame::GuiFrame& window, const std::wstring& letters)
{
    for (const wchar_t letter : letters) Press(window, letter);
}

std::string Named(HWND window)
{
    if (!window) return "(nowhere)";
    std::ostringstream name;
    name << WideToUtf8(ClassOf(window)) << " \"" << WideToUtf8(WindowText(window)) << "\"";
    return name.str();
}

// Where the home page would open: the links a person opened, recorded.
class OpenedPages : public quillon::ui::UrlOpener {
public:
    OpenedPages() : before_(quillon::ui::SetUrlOpener(this)) {}
    ~OpenedPages() override { quillon::ui::SetUrlOpener(before_); }
    OpenedPages(const OpenedPages&) = delete;
    OpenedPages& operator=(const OpenedPages&) = delete;
    bool Open(const quillon::ui::WebUrl& url, std::wstring&) override
    {
        opened.push_back(WideToUtf8(url.text));
        return true;
    }
    std::vector<std::string> opened;

private:
    quillon::ui::UrlOpener* before_;
};

class WindowKeys : public testing::Test {
protected:
    void SetUp() override
    {
        options = methodwindow::WindowOptions(folder);
        options.registerLibraries = {QUILLON_LIBRARY_PATH, QUILLON_ONLINE_PATH, QUILLON_OFFLINE_PATH,
                                     QUILLON_ABOUT_PATH};
    }
    // The hand at the window from its start: the function list has the keyboard.
    void Run(const std::function<void(frame::GuiFrame&)>& hand)
    {
        const int code = frame::RunGuiJob(options, out, errors, [&](frame::GuiFrame& window, frame::FrameHost&) {
            ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
            hand(window);
        });
        EXPECT_EQ(code, 0) << errors.str();
    }

    frametest::TempFolder folder;
    frame::FrameOptions options;
    std::ostringstream out;
    std::ostringstream errors;
};

HWND Control(frame::GuiFrame& window) { return window.Control() ? window.Control()->Window() : nullptr; }

// The function's line chosen with the arrow keys, its control open and done with its start; F6
// then takes the keyboard back to the list, as a person does to come in by Tab.
void OpenByKeys(frame::GuiFrame& window, long function)
{
    const auto& functions = window.Functions();
    const auto at =
        std::find_if(functions.begin(), functions.end(), [&](const auto& line) { return line.id == function; });
    ASSERT_NE(at, functions.end());
    for (auto line = functions.begin(); line != at + 1; ++line) {
        const std::string was = Named(GetFocus());
        if (GetFocus() != window.FunctionTree()) Press(window, VK_F6);
        ASSERT_EQ(GetFocus(), window.FunctionTree()) << "F6 from " << was << " led to " << Named(GetFocus());
        Press(window, line == functions.begin() ? VK_HOME : VK_DOWN);
    }
    ASSERT_EQ(window.OpenFunction(), function) << WideToUtf8(window.Status());
    const auto started = [&] {
        return function != kOnline ||
               controldriving::StatusText(Control(window)) == methodwindow::DtmText(L"ONLINE_CONSISTENCY_SUCCESS");
    };
    ASSERT_TRUE(Wait(started));
    window.Settle();
    if (GetFocus() != window.FunctionTree()) Press(window, VK_F6);
    ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
}

HTREEITEM Caret(HWND tree) { return controldriving::Item(tree, TVGN_CARET); }

// Letters typed into the offline control's first field, which sends them as Tab takes the
// keyboard on; the DTM's word that the data set holds a valid change comes from its own thread, and
// OK shows it: a person waits for it before going to OK or Apply.
void ChangeTheFirstField(frame::GuiFrame& window, const std::wstring& letters)
{
    Type(window, letters);
    Press(window, VK_TAB);
    const HWND ok = controldriving::FindAnyButton(Control(window), methodwindow::DtmText(L"BUTTON_LABEL_OK"));
    ASSERT_TRUE(ok);
    ASSERT_TRUE(Wait([&] { return IsWindowEnabled(ok) != FALSE; })) << "OK takes the change";
}

// The online control: Tab from the list puts the keyboard on the tree's line, which then takes
// the keys a tree takes: Down moves to the next line (its view shows), Enter, Space and Escape
// leave it working, Tab and Shift+Tab move to the neighbouring panes' stops.
TEST_F(WindowKeys, TabFromTheListLeavesTheOnlineTreeTakingItsKeys)
{
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window) {
        OpenByKeys(window, kOnline);
        Press(window, VK_TAB);
        const HWND tree = methodwindow::ControlTree(window);
        ASSERT_EQ(GetFocus(), tree) << Named(GetFocus());
        for (const int key : {VK_DOWN, VK_RETURN, VK_DOWN, VK_SPACE, VK_DOWN, VK_ESCAPE, VK_DOWN}) {
            const HTREEITEM before = Caret(tree);
            const HWND view = methodwindow::ShownPage(window);
            Press(window, key);
            if (key == VK_DOWN && (Caret(tree) == before || methodwindow::ShownPage(window) == view))
                failures.push_back("Down did not move to the next line and its view");
            if (GetFocus() != tree) failures.push_back("the tree lost the keyboard to " + Named(GetFocus()));
        }
        Press(window, VK_TAB);
        const HWND next = GetFocus();
        if (next == tree || !IsChild(Control(window), next)) failures.push_back("Tab stayed: " + Named(next));
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        if (GetFocus() != tree) failures.push_back("Shift+Tab did not come back: " + Named(GetFocus()));
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        if (GetFocus() == tree || !IsChild(Control(window), GetFocus()))
            failures.push_back("Shift+Tab on the tree stayed: " + Named(GetFocus()));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

// The offline control: Tab from the list puts the keyboard in the first field, its text chosen
// whole: typed letters replace it; Tab, Down and Enter then keep doing what they do.
TEST_F(WindowKeys, TabFromTheListLetsTheOfflineFieldTakeTypedLetters)
{
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window) {
        OpenByKeys(window, kOffline);
        Press(window, VK_TAB);
        const HWND field = GetFocus();
        ASSERT_TRUE(field && IsChild(Control(window), field) && ClassOf(field) == L"edit") << Named(field);
        Type(window, L"TAG");
        EXPECT_EQ(WindowText(field), L"TAG");
        Press(window, VK_RETURN);
        Press(window, VK_DOWN);
        if (GetFocus() != field) failures.push_back("Enter or Down moved the keyboard to " + Named(GetFocus()));
        Type(window, L"S");
        const std::wstring now = WindowText(field);
        if (now.size() != 4 || now.find(L'S') == std::wstring::npos)
            failures.push_back("typed after Enter, Down: " + Named(field));
        Press(window, VK_TAB);
        if (GetFocus() == field || !IsChild(Control(window), GetFocus()))
            failures.push_back("Tab stayed: " + Named(GetFocus()));
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        if (GetFocus() != field) failures.push_back("Shift+Tab did not come back: " + Named(GetFocus()));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

// Every stop of a control's first view, reached by Tab, then an arrow key on it: the next Tab
// still moves on to the stop after it. Online the action area's Close button (the view's fields
// would write to the device); offline every field, the date and the buttons.
struct ArrowRow {
    const char* name;
    long function;
    int arrow;
};
void PrintTo(const ArrowRow& row, std::ostream* out) { *out << row.name; }

class WindowKeysArrows : public WindowKeys, public testing::WithParamInterface<ArrowRow> {};

TEST_P(WindowKeysArrows, AnArrowOnAStopLeavesTabWorking)
{
    const ArrowRow& row = GetParam();
    std::vector<std::string> failures;
    std::size_t walked = 0;
    Run([&](frame::GuiFrame& window) {
        OpenByKeys(window, row.function);
        Press(window, VK_TAB);
        const HWND first = GetFocus();
        std::size_t count = 1;
        for (Press(window, VK_TAB); GetFocus() != first && count < 40; Press(window, VK_TAB)) ++count;
        ASSERT_EQ(GetFocus(), first) << "Tab goes round";
        const bool online = row.function == kOnline;
        // As many steps as the round has stops: an arrow may change a value, and so which buttons
        // are stops.
        for (std::size_t k = 0; k < count; ++k, ++walked) {
            const HWND stop = GetFocus();
            if (!online || WindowText(stop) == methodwindow::DtmText(L"BUTTON_LABEL_CLOSE")) {
                Press(window, row.arrow);
                if (GetFocus() != stop) failures.push_back(Named(stop) + ": the arrow moved to " + Named(GetFocus()));
            }
            Press(window, VK_TAB);
            const HWND next = GetFocus();
            if (next == stop || !next || !IsChild(Control(window), next) || !IsWindowEnabled(next))
                failures.push_back(Named(stop) + ": Tab after the arrow led to " + Named(next));
        }
    });
    EXPECT_GE(walked, 2u);
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

const ArrowRow kArrowRows[] = {
    {"OnlineCloseDown", kOnline, VK_DOWN},   {"OnlineCloseUp", kOnline, VK_UP},  {"OnlineCloseLeft", kOnline, VK_LEFT},
    {"OnlineCloseRight", kOnline, VK_RIGHT}, {"OfflineDown", kOffline, VK_DOWN}, {"OfflineUp", kOffline, VK_UP},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowKeysArrows, testing::ValuesIn(kArrowRows),
                         [](const testing::TestParamInfo<ArrowRow>& info) { return std::string(info.param.name); });

// Down on the online control's Close button, then Enter: the control closes, as its Close does.
TEST_F(WindowKeys, EnterAfterDownOnCloseClosesTheOnlineControl)
{
    Run([&](frame::GuiFrame& window) {
        OpenByKeys(window, kOnline);
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        ASSERT_EQ(WindowText(GetFocus()), methodwindow::DtmText(L"BUTTON_LABEL_CLOSE")) << Named(GetFocus());
        Press(window, VK_DOWN);
        Press(window, VK_RETURN);
        EXPECT_TRUE(Wait([&] { return !window.Control(); })) << WideToUtf8(window.Status());
    });
}

// Apply pressed with keys: the value is applied, Apply greys, and the keyboard stays on a stop of
// the control that takes keys: Tab moves it on, and a letter typed in a field arrives.
TEST_F(WindowKeys, ApplyByKeysLeavesTheOfflineKeyboardWorking)
{
    std::string after;
    std::string onward;
    std::wstring typed;
    Run([&](frame::GuiFrame& window) {
        OpenByKeys(window, kOffline);
        Press(window, VK_TAB);
        ChangeTheFirstField(window, L"AB");
        const HWND apply = controldriving::FindAnyButton(Control(window), methodwindow::DtmText(L"BUTTON_LABEL_APPLY"));
        ASSERT_TRUE(apply);
        for (int step = 0; step < 20 && GetFocus() != apply; ++step) Press(window, VK_TAB);
        ASSERT_EQ(GetFocus(), apply) << Named(GetFocus());
        Press(window, VK_RETURN);
        const HWND applyNow =
            controldriving::FindAnyButton(Control(window), methodwindow::DtmText(L"BUTTON_LABEL_APPLY"));
        ASSERT_TRUE(applyNow && !IsWindowEnabled(applyNow)) << "Apply greys once the value is applied";
        const HWND stop = GetFocus();
        after = Named(stop);
        ASSERT_TRUE(stop && IsChild(Control(window), stop) && IsWindowEnabled(stop)) << after;
        Press(window, VK_TAB);
        onward = Named(GetFocus());
        EXPECT_NE(GetFocus(), stop) << "Tab moves on from " << after;
        for (int step = 0; step < 20 && ClassOf(GetFocus()) != L"edit"; ++step) Press(window, VK_TAB);
        const HWND field = GetFocus();
        ASSERT_EQ(ClassOf(field), L"edit");
        Type(window, L"Z");
        typed = WindowText(field);
    });
    EXPECT_EQ(typed, L"Z") << "after Apply: " << after << ", then " << onward;
}

// The about control: Tab from the list reaches its link, which shows the keyboard; Enter and the
// space bar open the home page (through the layer's opener: recorded here); Tab and Shift+Tab lead
// back to the list, and from there into the page again.
TEST_F(WindowKeys, TheAboutControlIsUsedByKeys)
{
    OpenedPages pages;
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window) {
        OpenByKeys(window, kAbout);
        Press(window, VK_TAB);
        const HWND link = GetFocus();
        ASSERT_TRUE(link && IsChild(Control(window), link)) << Named(link);
        EXPECT_EQ(WindowText(link), L"https://dorwick.example/");
        Press(window, VK_RETURN);
        if (pages.opened.size() != 1) failures.push_back("Enter on the link opened nothing");
        Press(window, VK_SPACE);
        if (pages.opened.size() != 2) failures.push_back("Space on the link opened nothing");
        Press(window, VK_TAB);
        if (GetFocus() != window.FunctionTree()) failures.push_back("Tab on the link: " + Named(GetFocus()));
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        if (GetFocus() != link) failures.push_back("Shift+Tab from the list: " + Named(GetFocus()));
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        if (GetFocus() != window.FunctionTree()) failures.push_back("Shift+Tab on the link: " + Named(GetFocus()));
        Press(window, VK_UP);
        if (window.OpenFunction() == kAbout) failures.push_back("Up in the list chose no other function");
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
    EXPECT_EQ(pages.opened, (std::vector<std::string>{"https://dorwick.example/", "https://dorwick.example/"}));
}

// A control closed by its own button pressed with keys (the offline OK after a change, its
// Cancel, the online Close): the keyboard is back in the function list, where the line stays
// chosen, and Enter opens its control again.
struct ClosingRow {
    const char* name;
    long function;
    const wchar_t* buttonKey;
    bool changeFirst;
};
void PrintTo(const ClosingRow& row, std::ostream* out) { *out << row.name; }

class WindowKeysClosing : public WindowKeys, public testing::WithParamInterface<ClosingRow> {};

TEST_P(WindowKeysClosing, TheListTakesTheNextKey)
{
    const ClosingRow& row = GetParam();
    Run([&](frame::GuiFrame& window) {
        OpenByKeys(window, row.function);
        Press(window, VK_TAB);
        if (row.changeFirst) ChangeTheFirstField(window, L"CD");
        const std::wstring label = methodwindow::DtmText(row.buttonKey);
        for (int step = 0; step < 40 && WindowText(GetFocus()) != label; ++step) Press(window, VK_TAB);
        ASSERT_EQ(WindowText(GetFocus()), label) << Named(GetFocus());
        Press(window, VK_RETURN);
        ASSERT_TRUE(Wait([&] { return !window.Control(); })) << WideToUtf8(window.Status());
        window.Settle();
        EXPECT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
        Press(window, VK_RETURN);
        EXPECT_EQ(window.OpenFunction(), row.function) << "Enter in the list opens the function again";
        EXPECT_TRUE(Control(window));
    });
}

const ClosingRow kClosingRows[] = {
    {"OfflineOk", kOffline, L"BUTTON_LABEL_OK", true},
    {"OfflineCancel", kOffline, L"BUTTON_LABEL_CANCEL", false},
    {"OnlineClose", kOnline, L"BUTTON_LABEL_CLOSE", false},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowKeysClosing, testing::ValuesIn(kClosingRows),
                         [](const testing::TestParamInfo<ClosingRow>& info) { return std::string(info.param.name); });

// A device method started and answered with keys alone (the tree's arrows to its view, Tab to its
// button, Enter on it and on each of its pages): once it has ended, Tab and Shift+Tab move the
// keyboard round the control again and Down on the tree shows the next view.
TEST_F(WindowKeys, AfterAMethodEndsTheKeysGoOn)
{
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window) {
        OpenByKeys(window, kOnline);
        Press(window, VK_TAB);
        const HWND tree = methodwindow::ControlTree(window);
        ASSERT_EQ(GetFocus(), tree) << Named(GetFocus());
        const HTREEITEM entry = controldriving::FindItem(tree, methodwindow::DtmText(L"diagnostics_and_service"));
        ASSERT_TRUE(entry);
        for (int step = 0; step < 200 && Caret(tree) != entry; ++step) {
            ASSERT_EQ(GetFocus(), tree) << Named(GetFocus());
            Press(window, VK_RIGHT);
            if (Caret(tree) != entry) Press(window, VK_DOWN);
        }
        const std::wstring label = methodwindow::DtmText(L"clear_config_chg_flag_Label");
        const auto button = [&] {
            const HWND view = methodwindow::ShownPage(window);
            return view ? controldriving::FindAnyButton(view, label) : nullptr;
        };
        ASSERT_TRUE(Wait(button)) << "the tree leads to the view with the method";
        for (int step = 0; step < 80 && GetFocus() != button(); ++step) Press(window, VK_TAB);
        ASSERT_EQ(GetFocus(), button()) << Named(GetFocus());
        Press(window, VK_RETURN);
        ASSERT_TRUE(Wait([&] { return !IsWindowEnabled(tree); })) << "Enter starts the method";
        ASSERT_TRUE(Wait([&] {
            if (IsWindowEnabled(tree)) return true;
            const HWND focus = GetFocus();
            if (focus && IsChild(methodwindow::ShownPage(window), focus) && controldriving::IsAnyButton(focus) &&
                IsWindowEnabled(focus))
                Press(window, VK_RETURN);
            return false;
        })) << "Enter answers its pages until it ends";
        window.Settle();
        const HWND after = GetFocus();
        if (!after || !IsChild(Control(window), after) || !IsWindowEnabled(after))
            failures.push_back("the keyboard after the method: " + Named(after));
        Press(window, VK_TAB);
        const HWND next = GetFocus();
        if (next == after || !next || !IsChild(Control(window), next))
            failures.push_back("Tab after the method: " + Named(next));
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        if (GetFocus() != after)
            failures.push_back("Shift+Tab after the method: " + Named(GetFocus()) + ", not back to " + Named(after) +
                               " from " + Named(next));
        for (int step = 0; step < 40 && GetFocus() != tree; ++step) Press(window, VK_TAB);
        const HTREEITEM before = Caret(tree);
        Press(window, VK_DOWN);
        if (GetFocus() != tree || Caret(tree) == before) failures.push_back("Down on the tree after the method");
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

}  // namespace
}  // namespace windowkeys
