// The keyboard in the frame's window as a person without a mouse uses it, headless, against the
// real DTM, its three controls (online, offline, about) and the simulated device: every key
// arrives as the window system delivers it, at the widget the toolkit keeps the keyboard on. Each
// move of the keyboard (Tab from the function list, an arrow on a stop, Apply) is followed by a
// further key whose effect a person sees: the keyboard moved on, a line or a value changed, a page
// opened. Where the focus points alone proves nothing: a key typed there has to arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/CommandLine.h"
#include "frame/FrameHost.h"
#include "frame/MessagePump.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UrlOpener.h"
#include "platform/ui/UserInterface.h"
#include "sim/Fault.h"
#include "sim/HartCoding.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/MethodPages.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/frame/gui/WindowHand.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowkeys {
namespace {

using namespace std::chrono_literals;
using controldriving::ClassOf;
using controldriving::WindowText;

using windowhand::Caret;
using windowhand::Control;
using windowhand::kAbout;
using windowhand::kOffline;
using windowhand::kOnline;
using windowhand::Named;
using windowhand::OpenByKeys;
using windowhand::Press;
using windowhand::Type;
using windowhand::Wait;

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

class WindowKeys : public windowhand::WindowRun {};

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
// whole: typed letters replace it; Tab, Down and Enter then keep doing what they do (Enter sends
// the text and chooses it whole again, so that the next letter starts a new text).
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
        if (WindowText(field) != L"S") failures.push_back("typed after Enter, Down: " + Named(field));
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

// ---- What a person types arrives: in the field that shows the keyboard, and at the device

namespace windowkeys {
namespace {

using methodwindow::DtmText;
using namespace methodpages;

// Every method of the online control that asks a value typed: the page opens with its value chosen
// whole, the keys typed at it as it opens replace it, and the device gets the value as typed. A
// key the field refuses (a second full stop) does not come, and the field says so.
struct TypedValueRow {
    const char* name;
    const wchar_t* viewKey;
    const wchar_t* buttonKey;
    std::vector<PageStep> steps;
    std::vector<std::string> sent;
};
void PrintTo(const TypedValueRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedValues : public WindowKeys, public testing::WithParamInterface<TypedValueRow> {};

TEST_P(WindowTypedValues, TheDeviceGetsTheValueAsTyped)
{
    const TypedValueRow& row = GetParam();
    std::string failure;
    std::vector<std::string> sent;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const StartedMethod method(window, host, row.viewKey, row.buttonKey);
        ASSERT_TRUE(method.Started());
        MethodPages pages(window);
        failure = pages.Follow(row.steps);
        if (failure.empty()) failure = pages.AnswerMessagesToTheEnd();
        sent = method.ValuesSent();
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(sent, row.sent);
}

const TypedValueRow kTypedValueRows[] = {
    {"LoopTestOtherCurrent",
     L"test_device",
     L"loop_test",
     {Ok(), Ok(), Pick(2), Value(L"12.5.", L"12.5"), Ok(), Pick(3)},
     {"40 12.500", "40 0.000"}},
    {"DacTrimMeterReadings",
     L"analog_output",
     L"DAC_trim",
     {Ok(), Ok(), Ok(), Ok(), Value(L"4.02"), Pick(0), Ok(), Value(L"19.98"), Pick(0)},
     {"40 4.000", "45 4.020", "40 20.000", "46 19.980", "40 0.000"}},
    {"AlarmSetPoint", L"alarm_edit_Label", L"SetpointEdit_Label", {Ok(), Pick(0), Value(L"5"), Ok()}, {"174 5.000"}},
    {"SquawkCount", L"test_device", L"squawk", {Ok(), Pick(0), Value(L"2"), Pick(1), Pick(2)}, {"72", "72"}},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedValues, testing::ValuesIn(kTypedValueRows),
                         [](const testing::TestParamInfo<TypedValueRow>& info) {
                             return std::string(info.param.name);
                         });

// Escape on a method's page answers it as its Cancel does, at a message, at a list and in a value
// field: the loop test ends before it fixed any loop current.
struct EscapeRow {
    const char* name;
    std::vector<PageStep> before;
    Asks at;
};
void PrintTo(const EscapeRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedEscape : public WindowKeys, public testing::WithParamInterface<EscapeRow> {};

TEST_P(WindowTypedEscape, EscapeAnswersThePageAsItsCancelDoes)
{
    const EscapeRow& row = GetParam();
    std::string failure;
    std::vector<std::string> sent;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const StartedMethod method(window, host, L"test_device", L"loop_test");
        ASSERT_TRUE(method.Started());
        MethodPages pages(window);
        failure = pages.Follow(row.before);
        if (failure.empty()) failure = pages.AwaitAsking(row.at);
        if (!failure.empty()) return;
        Press(window, VK_ESCAPE);
        failure = pages.AnswerMessagesToTheEnd();
        sent = method.ValuesSent();
    });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(sent.empty()) << testing::PrintToString(sent);
}

const EscapeRow kEscapeRows[] = {
    {"AtAMessage", {Ok()}, Asks::Message},
    {"AtAList", {Ok(), Ok()}, Asks::List},
    {"InAValueField", {Ok(), Ok(), Pick(2)}, Asks::Value},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedEscape, testing::ValuesIn(kEscapeRows),
                         [](const testing::TestParamInfo<EscapeRow>& info) { return std::string(info.param.name); });

// Once a method has ended, one more Enter starts nothing: the keyboard is on the view's first field
// (not on a method's button), or in a view of buttons only on the navigation tree at the view's
// line; the key after it does what it does there.
struct AfterMethodRow {
    const char* name;
    const wchar_t* viewKey;
    const wchar_t* buttonKey;
    std::vector<PageStep> steps;
    bool onTheTree;
};
void PrintTo(const AfterMethodRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedAfterMethod : public WindowKeys, public testing::WithParamInterface<AfterMethodRow> {};

TEST_P(WindowTypedAfterMethod, OneMoreEnterStartsNothing)
{
    const AfterMethodRow& row = GetParam();
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const StartedMethod method(window, host, row.viewKey, row.buttonKey);
        ASSERT_TRUE(method.Started());
        MethodPages pages(window);
        std::string failure = pages.Follow(row.steps);
        if (failure.empty()) failure = pages.AnswerMessagesToTheEnd();
        ASSERT_EQ(failure, "");
        window.Settle();
        const HWND tree = methodwindow::ControlTree(window);
        const HWND view = methodwindow::ShownPage(window);
        const HWND after = GetFocus();
        if (row.onTheTree ? after != tree : !IsChild(view, after) || controldriving::IsAnyButton(after))
            failures.push_back("the keyboard after the method: " + Named(after));
        Press(window, VK_RETURN);
        if (!IsWindowEnabled(tree) || methodwindow::ShownPage(window) != view)
            failures.push_back("one more Enter started the method again");
        const HTREEITEM line = Caret(tree);
        Press(window, row.onTheTree ? VK_DOWN : VK_TAB);
        if (row.onTheTree && (Caret(tree) == line || methodwindow::ShownPage(window) == view))
            failures.push_back("Down on the tree did not show the next view");
        if (!row.onTheTree && (GetFocus() == after || !IsChild(Control(window), GetFocus())))
            failures.push_back("Tab from the field: " + Named(GetFocus()));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

const AfterMethodRow kAfterMethodRows[] = {
    {"ViewOfButtonsOnly", L"test_device", L"squawk", {Ok(), Pick(2)}, true},
    {"ViewWithFields", L"diagnostics_and_service", L"clear_config_chg_flag_Label", {}, false},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAfterMethod, testing::ValuesIn(kAfterMethodRows),
                         [](const testing::TestParamInfo<AfterMethodRow>& info) {
                             return std::string(info.param.name);
                         });

// Another function picked in the list while a device method runs in the online control: no box
// asks anything, the online control stays open and the status line says that the method runs; F6
// takes the keyboard back to the method's page, which Enter answers.
class WindowTyped : public WindowKeys {};

TEST_F(WindowTyped, PickingAnotherFunctionDuringAMethodSaysTheMethodRuns)
{
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const StartedMethod method(window, host, L"test_device", L"loop_test");
        ASSERT_TRUE(method.Started());
        MethodPages pages(window);
        ASSERT_EQ(pages.AwaitAsking(Asks::Message), "");
        bool boxShown = false;
        const auto watch = std::make_shared<methodwindow::LoopWatch>(methodwindow::BoxShown, [&] {
            boxShown = true;
            quillon::ui::SimulateWindowSystemKey(GetAncestor(GetFocus(), GA_ROOT), VK_ESCAPE, L'\x1b');
        });
        watch->Look();
        Press(window, VK_F6);
        ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
        Press(window, VK_UP);
        watch->Stop();
        if (boxShown) failures.push_back("a box was shown");
        if (window.OpenFunction() != kOnline) failures.push_back("the online control was closed");
        if (window.Status().find(L"runs the device method") == std::wstring::npos)
            failures.push_back("the status line: " + WideToUtf8(window.Status()));
        Press(window, VK_F6);
        if (failures.empty()) failures.push_back(pages.Answer(Ok()));
        if (failures.back().empty()) failures.back() = pages.AwaitAsking(Asks::Message);
        if (failures.back().empty()) failures.pop_back();
        Press(window, VK_ESCAPE);
        const std::string end = pages.AnswerMessagesToTheEnd();
        if (!end.empty()) failures.push_back(end);
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

// A control opened by keys (Down from the start, Enter on its line in the list after it closed
// itself, F6 to the list and back) takes the letters typed at once in the field that shows the
// keyboard, every one of them; OK then keeps them in the offline data set, and the control opened
// again shows them.
enum class Opening { Down, EnterAfterItsClose, F6Round };
struct OpeningRow {
    const char* name;
    Opening way;
};
void PrintTo(const OpeningRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedOpening : public WindowKeys, public testing::WithParamInterface<OpeningRow> {};

// Tab to the control's button of the text's key and Enter on it.
void PressButtonByKeys(frame::GuiFrame& window, const wchar_t* key)
{
    const std::wstring label = DtmText(key);
    for (int step = 0; step < 40 && controldriving::WindowText(GetFocus()) != label; ++step) Press(window, VK_TAB);
    ASSERT_EQ(controldriving::WindowText(GetFocus()), label) << Named(GetFocus());
    Press(window, VK_RETURN);
}

TEST_P(WindowTypedOpening, EveryLetterTypedAtOnceArrives)
{
    const OpeningRow& row = GetParam();
    std::wstring typed;
    std::wstring kept;
    Run([&](frame::GuiFrame& window) {
        Press(window, VK_DOWN);
        ASSERT_EQ(window.OpenFunction(), kOffline) << WideToUtf8(window.Status());
        if (row.way == Opening::EnterAfterItsClose) {
            PressButtonByKeys(window, L"BUTTON_LABEL_CANCEL");
            ASSERT_TRUE(Wait([&] { return !window.Control(); })) << WideToUtf8(window.Status());
            window.Settle();
            ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
            Press(window, VK_RETURN);
        } else if (row.way == Opening::F6Round) {
            Press(window, VK_F6);
            ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
            Press(window, VK_F6);
        }
        const HWND field = GetFocus();
        ASSERT_TRUE(field && IsChild(Control(window), field) && ClassOf(field) == L"edit") << Named(field);
        Type(window, L"ABCD");
        typed = WindowText(field);
        ChangeTheFirstField(window, L"");
        PressButtonByKeys(window, L"BUTTON_LABEL_OK");
        ASSERT_TRUE(Wait([&] { return !window.Control(); })) << WideToUtf8(window.Status());
        window.Settle();
        Press(window, VK_RETURN);
        ASSERT_EQ(window.OpenFunction(), kOffline) << WideToUtf8(window.Status());
        kept = WindowText(GetFocus());
    });
    EXPECT_EQ(typed, L"ABCD");
    EXPECT_EQ(kept, L"ABCD");
}

const OpeningRow kOpeningRows[] = {
    {"DownFromTheStart", Opening::Down},
    {"EnterAfterItsClose", Opening::EnterAfterItsClose},
    {"F6ToTheListAndBack", Opening::F6Round},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedOpening, testing::ValuesIn(kOpeningRows),
                         [](const testing::TestParamInfo<OpeningRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowkeys

// ---- The toolbar by keys: Control+P prints, Control+B shows or hides the navigation tree

namespace windowkeys {
namespace {

using windowhand::DialogHand;
using windowhand::Escape;
using windowhand::kControlB;
using windowhand::kControlP;
using windowhand::PrintWatch;
using windowhand::Typed;

// The keyboard as the control was opened by keys: online on the navigation tree, offline in the
// first field, its text chosen whole.
void IntoTheControl(frame::GuiFrame& window, long function)
{
    OpenByKeys(window, function);
    Press(window, VK_F6);
    const HWND stop = GetFocus();
    ASSERT_TRUE(stop && IsChild(Control(window), stop)) << Named(stop);
    if (function == kOnline) {
        ASSERT_EQ(stop, methodwindow::ControlTree(window)) << Named(stop);
    } else {
        ASSERT_EQ(ClassOf(stop), L"edit") << Named(stop);
    }
}

// The key after the dialog acts at the stop that had the keyboard before it: Down on the online
// tree shows the next view; letters typed in the offline field replace its text.
std::string NextKeyActsAt(frame::GuiFrame& window, long function, HWND stop)
{
    if (GetFocus() != stop) return "the keyboard is at " + Named(GetFocus()) + ", not back at " + Named(stop);
    if (function == kOnline) {
        const HTREEITEM line = Caret(stop);
        const HWND view = methodwindow::ShownPage(window);
        Press(window, VK_DOWN);
        if (Caret(stop) == line || methodwindow::ShownPage(window) == view) return "Down on the tree did nothing";
        return "";
    }
    Type(window, L"PQ");
    return WindowText(stop) == L"PQ" ? "" : "typed PQ, the field shows " + Named(stop);
}

// Control+P opens the print dialog, online and offline; Escape closes it, nothing is printed, and
// the next key acts where the keyboard was.
struct ShortcutRow {
    const char* name;
    long function;
};
void PrintTo(const ShortcutRow& row, std::ostream* out) { *out << row.name; }

class WindowShortcutPrint : public WindowKeys, public testing::WithParamInterface<ShortcutRow> {};

TEST_P(WindowShortcutPrint, EscapeCancelsAndTheKeyboardIsBack)
{
    const ShortcutRow& row = GetParam();
    std::string shown;
    std::string after;
    bool ended = false;
    bool printed = true;
    Run([&](frame::GuiFrame& window) {
        IntoTheControl(window, row.function);
        const HWND stop = GetFocus();
        PrintWatch print(window);
        const DialogHand hand(Escape());
        Press(window, 'P', quillon::ui::kControlHeld, kControlP);
        ASSERT_TRUE(Wait([&] { return print.ended; })) << "the print dialog came and went";
        window.Settle();
        shown = hand.Buttons();
        ended = print.ended;
        printed = print.printed;
        after = NextKeyActsAt(window, row.function, stop);
    });
    EXPECT_NE(shown, "") << "no dialog showed";
    EXPECT_TRUE(ended);
    EXPECT_FALSE(printed);
    EXPECT_EQ(after, "");
}

const ShortcutRow kShortcutRows[] = {{"Online", kOnline}, {"Offline", kOffline}};
INSTANTIATE_TEST_SUITE_P(Window, WindowShortcutPrint, testing::ValuesIn(kShortcutRows),
                         [](const testing::TestParamInfo<ShortcutRow>& info) { return std::string(info.param.name); });

// Control+P, the path typed into the file dialog and Enter: the printout is in the file, and the
// next key acts where the keyboard was.
TEST_F(WindowKeys, ControlPPrintsIntoTheFileTypedInTheDialog)
{
    const std::string file = folder.Path() + "/printed-by-keys.pdf";
    bool printed = false;
    std::string status;
    std::string after;
    Run([&](frame::GuiFrame& window) {
        IntoTheControl(window, kOnline);
        const HWND stop = GetFocus();
        PrintWatch print(window);
        const DialogHand hand(Typed(file));
        Press(window, 'P', quillon::ui::kControlHeld, kControlP);
        ASSERT_TRUE(Wait([&] { return print.ended; })) << "the print dialog came and went";
        window.Settle();
        printed = print.printed;
        status = print.status;
        after = NextKeyActsAt(window, kOnline, stop);
    });
    EXPECT_TRUE(printed) << status;
    EXPECT_EQ(methodwindow::FileText(file).rfind("%PDF", 0), 0u) << "the file holds the printout";
    EXPECT_EQ(after, "");
}

// Control+B hides the online control's navigation tree with the keyboard on it: the keyboard goes
// to the view, where Tab moves it on; Control+B again shows the tree and leaves the keyboard where
// it is, and Shift+Tab from the view's first stop comes back to the tree.
TEST_F(WindowKeys, ControlBHidesAndShowsTheTreeAndTheKeyboardStaysSeen)
{
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window) {
        IntoTheControl(window, kOnline);
        const HWND tree = methodwindow::ControlTree(window);
        Press(window, 'B', quillon::ui::kControlHeld, kControlB);
        if (IsWindowVisible(tree)) failures.push_back("Control+B left the tree shown");
        const HWND stop = GetFocus();
        const HWND view = methodwindow::ShownPage(window);
        if (!stop || !IsChild(view, stop) || !IsWindowVisible(stop) || !IsWindowEnabled(stop))
            failures.push_back("the keyboard with the tree hidden: " + Named(stop));
        Press(window, VK_TAB);
        if (GetFocus() == stop || !IsChild(Control(window), GetFocus()) || !IsWindowVisible(GetFocus()))
            failures.push_back("Tab with the tree hidden: " + Named(GetFocus()));
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        if (GetFocus() != stop) failures.push_back("Shift+Tab did not come back: " + Named(GetFocus()));
        Press(window, 'B', quillon::ui::kControlHeld, kControlB);
        if (!IsWindowVisible(tree)) failures.push_back("Control+B again left the tree hidden");
        if (GetFocus() != stop) failures.push_back("the keyboard moved as the tree came: " + Named(GetFocus()));
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        if (GetFocus() != tree) failures.push_back("Shift+Tab from the view's first stop: " + Named(GetFocus()));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

}  // namespace
}  // namespace windowkeys

// ---- Keys typed while the online control starts

namespace windowkeys {
namespace {

// The device's answers to its identification (command 0) come late, so that the online control's
// start, with its tree greyed, lasts well beyond the keys typed at once.
constexpr auto kLateIdentity = std::chrono::milliseconds(2000);

// The online control opened by keys (Down in the function list) and worked at once while its start
// still checks the device: its tree greyed, no stop of it takes the keyboard yet. The keys typed
// meanwhile all arrive, in order, once the tree takes the keyboard: Down three times chooses the
// tree's fourth line, whose view shows and has its values read from the device, and Tab moves on
// to that view's first field. F6 typed meanwhile keeps its place in line behind the keys kept
// before it (the keyboard stays with the control until their turn), and the F6 back after it
// brings the keyboard back to the tree for the keys typed after it.
enum class Meanwhile { Nothing, F6Round };
struct StartingRow {
    const char* name;
    Meanwhile meanwhile;
};
void PrintTo(const StartingRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedStarting : public WindowKeys, public testing::WithParamInterface<StartingRow> {};

TEST_P(WindowTypedStarting, EveryKeyTypedWhileTheOnlineControlStartsArrives)
{
    const StartingRow& row = GetParam();
    std::vector<std::string> failures;
    std::vector<unsigned> commands;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        Press(window, VK_DOWN);
        ASSERT_EQ(window.OpenFunction(), kOffline) << WideToUtf8(window.Status());
        Press(window, VK_F6);
        host.Device().InjectFault(sim::Fault::Delayed(kLateIdentity).ForCommand(0).Times(2));
        const auto gate = host.Channel().Gate();
        const std::size_t from = gate->Since(0).size();
        Press(window, VK_DOWN);
        ASSERT_EQ(window.OpenFunction(), kOnline) << WideToUtf8(window.Status());
        const HWND tree = methodwindow::ControlTree(window);
        ASSERT_TRUE(Wait([&] { return !IsWindowEnabled(tree); })) << "the start greys the tree";
        const auto typeWhileStarting = [&](int key) {
            if (IsWindowEnabled(tree)) failures.push_back("typed after the start: key " + std::to_string(key));
            Press(window, key);
        };
        typeWhileStarting(VK_DOWN);
        typeWhileStarting(VK_DOWN);
        if (row.meanwhile == Meanwhile::F6Round) {
            typeWhileStarting(VK_F6);
            if (GetFocus() == window.FunctionTree()) failures.push_back("F6 overtook the keys kept before it");
            typeWhileStarting(VK_F6);
        }
        typeWhileStarting(VK_DOWN);
        typeWhileStarting(VK_TAB);
        ASSERT_TRUE(Wait(
            [&] { return controldriving::StatusText(Control(window)) == DtmText(L"ONLINE_CONSISTENCY_SUCCESS"); }));
        window.Settle();
        const HTREEITEM line = Caret(tree);
        if (!line || controldriving::ItemText(tree, line) != DtmText(L"device_information"))
            failures.push_back("the tree's line: " + WideToUtf8(line ? controldriving::ItemText(tree, line) : L"none"));
        const HWND view = methodwindow::ShownPage(window);
        const HWND field = GetFocus();
        if (!view || !IsChild(view, field) || ClassOf(field) != L"edit")
            failures.push_back("Tab did not lead into the view: " + Named(field));
        // The next key acts there: Shift+Tab goes back to the tree.
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        if (GetFocus() != tree) failures.push_back("Shift+Tab from the view's field: " + Named(GetFocus()));
        // The view chosen has its tag, descriptor and date read from the device, once it shows.
        const auto readTag = [&] {
            commands.clear();
            for (const frame::ChannelGate::Transaction& sent : gate->Since(from)) commands.push_back(sent.command);
            return std::find(commands.begin(), commands.end(), 13u) != commands.end();
        };
        if (!Wait(readTag))
            failures.push_back("the chosen view's values were not read: " + testing::PrintToString(commands));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

const StartingRow kStartingRows[] = {
    {"DownTabAtOnce", Meanwhile::Nothing},
    {"WithAnF6Round", Meanwhile::F6Round},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedStarting, testing::ValuesIn(kStartingRows),
                         [](const testing::TestParamInfo<StartingRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowkeys
