// Every key reaches what the person sees, once, and nothing else: a key that closes a dialog
// reaches nothing behind it; what is typed in a field is what the device or the project receives
// when the person commits it, or the field refuses it and says why; after a commit the field's text
// is chosen whole; the date field's calendar writes nothing until Enter; keys typed ahead arrive in
// order. Keys arrive as the window system delivers them, against the real DTM, its controls and the
// simulated device, each judged on the device's record and on what the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/CommandWords.h"
#include "frame/FrameHost.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "sim/DeviceParameters.h"
#include "sim/Fault.h"
#include "sim/HartCoding.h"
#include "tests/frame/gui/MethodPages.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/frame/gui/WindowHand.h"
#include "tests/support/CommaLocale.h"
#include "tests/ui/shell/ControlDriving.h"

namespace typedall {
namespace {

using controldriving::ClassOf;
using controldriving::WindowText;
using methodwindow::DtmText;
using windowhand::Changes;
using windowhand::Control;
using windowhand::Editable;
using windowhand::FieldLabelled;
using windowhand::kOffline;
using windowhand::kOnline;
using windowhand::Named;
using windowhand::OpenByKeys;
using windowhand::OpensOnlineAfterOffline;
using windowhand::Press;
using windowhand::TabTo;
using windowhand::Type;
using windowhand::Wait;

class WindowTypedAll : public windowhand::WindowRun {};

// ---- The key that closes a dialog reaches nothing behind it

// Where the keyboard is when the print dialog opens, and what a key there would do: the online
// control's Close button (it would close the control), a method's button (it would start the
// method), a field with a value typed and not sent (it would write it to the device), the offline
// control's Cancel (it would drop the change unasked) and Apply (it would apply the change).
enum class Behind { OnlineClose, OnlineMethod, OnlineTypedValue, OfflineCancel, OfflineApply };
struct BehindRow {
    const char* name;
    Behind behind;
};
void PrintTo(const BehindRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedAllDialog : public WindowTypedAll, public testing::WithParamInterface<BehindRow> {};

// The keyboard put where the row says; the stop it is on.
HWND PutTheKeyboard(frame::GuiFrame& window, Behind behind)
{
    const bool online =
        behind == Behind::OnlineClose || behind == Behind::OnlineMethod || behind == Behind::OnlineTypedValue;
    OpenByKeys(window, online ? kOnline : kOffline);
    if (behind == Behind::OnlineClose) {
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        return GetFocus();
    }
    Press(window, VK_TAB);
    if (behind == Behind::OnlineMethod) {
        windowhand::ShowViewByKeys(window, L"test_device");
        TabTo(window, DtmText(L"loop_test"));
        return GetFocus();
    }
    if (behind == Behind::OnlineTypedValue) {
        windowhand::ShowViewByKeys(window, L"signal_condition");
        const HWND field = FieldLabelled(methodwindow::ShownPage(window), DtmText(L"urv"));
        if (!field || !Wait([&] { return Editable(field); })) return nullptr;
        for (int step = 0; step < 20 && GetFocus() != field; ++step) Press(window, VK_TAB);
        Type(window, L"66");
        return GetFocus();
    }
    Type(window, L"AB");
    TabTo(window, DtmText(behind == Behind::OfflineCancel ? L"BUTTON_LABEL_CANCEL" : L"BUTTON_LABEL_APPLY"));
    return GetFocus();
}

// Control+P, a file name typed in the dialog and Enter: the printout is written, and the Enter
// that confirmed the dialog did nothing at the stop behind it. The next key, Enter there, does what
// it does.
TEST_P(WindowTypedAllDialog, TheEnterThatConfirmsThePrintReachesNothingBehindIt)
{
    const BehindRow& row = GetParam();
    const std::string file = folder.Path() + "/printed.pdf";
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        const HWND stop = PutTheKeyboard(window, row.behind);
        ASSERT_TRUE(stop && IsChild(Control(window), stop)) << Named(stop);
        const std::wstring text = WindowText(stop);
        const HWND tree = methodwindow::ControlTree(window);
        const HWND apply = controldriving::FindAnyButton(Control(window), DtmText(L"BUTTON_LABEL_APPLY"));
        window.Settle();
        const std::size_t from = gate->Mark();
        windowhand::PrintWatch print(window);
        const windowhand::DialogHand hand(windowhand::Typed(file));
        Press(window, 'P', quillon::ui::kControlHeld, windowhand::kControlP);
        ASSERT_TRUE(Wait([&] { return print.ended; })) << "the print dialog came and went";
        window.Settle();
        if (!print.printed) failures.push_back("nothing printed: " + print.status);
        if (!window.Control()) {
            failures.push_back("the control closed");
            return;
        }
        if (tree && !IsWindowEnabled(tree)) failures.push_back("a method started");
        if (!Changes(*gate, from).empty())
            failures.push_back("the device was written: " + testing::PrintToString(Changes(*gate, from)));
        if (apply && row.behind == Behind::OfflineApply && !IsWindowEnabled(apply))
            failures.push_back("the change was applied");
        if (GetFocus() != stop || WindowText(stop) != text)
            failures.push_back("the keyboard is on " + Named(GetFocus()) + ", not on " + Named(stop));
        // Enter now is the person's, at the stop.
        Press(window, VK_RETURN);
        switch (row.behind) {
        case Behind::OnlineClose:
        case Behind::OfflineCancel:
            if (!Wait([&] { return !window.Control(); })) failures.push_back("Enter then did not close the control");
            break;
        case Behind::OnlineMethod:
            if (!Wait([&] { return !IsWindowEnabled(tree); })) failures.push_back("Enter then started no method");
            break;
        case Behind::OnlineTypedValue:
            if (!Wait([&] { return !Changes(*gate, from).empty(); })) failures.push_back("Enter then wrote nothing");
            break;
        case Behind::OfflineApply:
            if (!Wait([&] { return !IsWindowEnabled(apply); })) failures.push_back("Enter then applied nothing");
            break;
        }
        if (row.behind == Behind::OnlineMethod) {
            Press(window, VK_ESCAPE);
            methodpages::MethodPages(window).AnswerMessagesToTheEnd();
        }
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

const BehindRow kBehindRows[] = {
    {"OnlineClose", Behind::OnlineClose},           {"OnlineMethodButton", Behind::OnlineMethod},
    {"OnlineTypedValue", Behind::OnlineTypedValue}, {"OfflineCancel", Behind::OfflineCancel},
    {"OfflineApply", Behind::OfflineApply},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAllDialog, testing::ValuesIn(kBehindRows),
                         [](const testing::TestParamInfo<BehindRow>& info) { return std::string(info.param.name); });

// ---- A method's number field refuses what is no value of it, and no refusal reaches a later page

using methodpages::Asks;
using methodpages::Ok;
using methodpages::PageStep;
using methodpages::Pick;
using methodpages::Value;

// The field's text taken away with BackSpace, as a person empties it.
void Empty(frame::GuiFrame& window, HWND field)
{
    for (int step = 0; step < 40 && !WindowText(field).empty(); ++step) Press(window, VK_BACK, 0, L'\b');
}

// The page on show as a person judges it: the field's state icon says nothing, OK can be pressed.
std::string LooksFresh(frame::GuiFrame& window, HWND field)
{
    std::string failures;
    if (!methodpages::FieldNotice(field).empty())
        failures += " the field says " + WideToUtf8(methodpages::FieldNotice(field)) + ";";
    if (!methodwindow::PageButton(window, L"METHOD_LABEL_OK")) failures += " OK is greyed;";
    return failures;
}

// A method's page that asks a number: the steps to it, the texts the field must refuse (each typed
// into the emptied field, then Enter), the value then typed, the steps after it, and what the
// device receives. A refused text is said on the field, OK greys, Enter answers nothing and nothing
// is sent; the value typed next goes through. `again` is how many steps of the same method lead
// to the page once more: it opens as it did the first time.
struct RefusedRow {
    const char* name;
    const wchar_t* viewKey;
    const wchar_t* buttonKey;
    std::vector<PageStep> before;
    std::vector<std::wstring> refused;
    std::wstring value;
    std::vector<PageStep> after;
    std::vector<std::string> sent;
};
void PrintTo(const RefusedRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedAllRefused : public WindowTypedAll, public testing::WithParamInterface<RefusedRow> {};

// Each refused text at the field of the page on show; what went wrong.
std::vector<std::string> RefuseEach(frame::GuiFrame& window, const methodpages::StartedMethod& method,
                                    const std::vector<std::wstring>& texts)
{
    std::vector<std::string> failures;
    const HWND page = methodwindow::ShownPage(window);
    const HWND field = GetFocus();
    const std::size_t sent = method.ValuesSent().size();
    for (const std::wstring& text : texts) {
        const std::string typed = "\"" + WideToUtf8(text) + "\": ";
        Empty(window, field);
        Type(window, text);
        if (WindowText(field) != text) failures.push_back(typed + "the field shows " + Named(field));
        Press(window, VK_RETURN);
        window.Settle();
        if (methodwindow::ShownPage(window) != page || GetFocus() != field) {
            failures.push_back(typed + "Enter left the page; the keyboard is on " + Named(GetFocus()));
            break;
        }
        if (methodpages::FieldNotice(field).empty()) failures.push_back(typed + "the field says nothing");
        if (methodwindow::PageButton(window, L"METHOD_LABEL_OK")) failures.push_back(typed + "OK can be pressed");
        if (method.ValuesSent().size() != sent)
            failures.push_back(typed + "sent " + testing::PrintToString(method.ValuesSent()));
    }
    Empty(window, field);
    return failures;
}

TEST_P(WindowTypedAllRefused, ARefusedValueIsSaidOnTheFieldAndSentNowhere)
{
    const RefusedRow& row = GetParam();
    std::vector<std::string> failures;
    std::vector<std::string> sent;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const methodpages::StartedMethod method(window, host, row.viewKey, row.buttonKey);
        ASSERT_TRUE(method.Started());
        methodpages::MethodPages pages(window);
        ASSERT_EQ(pages.Follow(row.before), "");
        ASSERT_EQ(pages.AwaitAsking(Asks::Value), "");
        const HWND field = GetFocus();
        const std::string first = LooksFresh(window, field);
        if (!first.empty()) failures.push_back("as the page opened:" + first);
        for (const std::string& failure : RefuseEach(window, method, row.refused)) failures.push_back(failure);
        std::string step = pages.Answer(Value(row.value));
        if (step.empty()) step = pages.Follow(row.after);
        if (step.empty()) step = pages.AnswerMessagesToTheEnd();
        if (!step.empty()) failures.push_back(step);
        sent = method.ValuesSent();
        // The method once more, to the same page: it opens as it did the first time.
        const methodwindow::Method again{"", row.viewKey, row.buttonKey, 0, 0};
        std::size_t from = 0;
        ASSERT_TRUE(methodwindow::StartFromItsButton(window, *host.Channel().Gate(), again, from));
        methodpages::MethodPages second(window);
        ASSERT_EQ(second.Follow(row.before), "");
        ASSERT_EQ(second.AwaitAsking(Asks::Value), "");
        const std::string later = LooksFresh(window, GetFocus());
        if (!later.empty()) failures.push_back("the page in the next run:" + later);
        Press(window, VK_ESCAPE);
        second.AnswerMessagesToTheEnd();
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
    EXPECT_EQ(sent, row.sent);
}

const RefusedRow kRefusedRows[] = {
    {"LoopTestOtherCurrent",
     L"test_device",
     L"loop_test",
     {Ok(), Ok(), Pick(2)},
     {L"", L"-", L".", L"1e", L"-e"},
     L"12",
     {Ok(), Pick(3)},
     {"40 12.000", "40 0.000"}},
    {"DacTrimMeterReading",
     L"analog_output",
     L"DAC_trim",
     {Ok(), Ok(), Ok(), Ok()},
     {L"", L"-", L"4e-"},
     L"4.02",
     {Pick(0), Ok(), Value(L"19.98"), Pick(0)},
     {"40 4.000", "45 4.020", "40 20.000", "46 19.980", "40 0.000"}},
    {"AlarmSetPoint",
     L"alarm_edit_Label",
     L"SetpointEdit_Label",
     {Ok(), Pick(0)},
     {L"", L"-"},
     L"5",
     {Ok()},
     {"174 5.000"}},
    {"SquawkCount",
     L"test_device",
     L"squawk",
     {Ok(), Pick(0)},
     {L"", L"-", L"99999", L"40000", L"-32769"},
     L"2",
     {Pick(1), Pick(2)},
     {"72", "72"}},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAllRefused, testing::ValuesIn(kRefusedRows),
                         [](const testing::TestParamInfo<RefusedRow>& info) { return std::string(info.param.name); });

// ---- After a commit the field's text is chosen whole; a comma typed is the decimal point

// The lower range values the device was asked to take (command 35: units, upper, lower).
std::vector<std::string> LowerRangesWritten(const frame::ChannelGate& gate, std::size_t from)
{
    std::vector<std::string> lowers;
    for (const frame::ChannelGate::Transaction& sent : gate.Since(from)) {
        if (sent.command != 35 || sent.request.size() < 9 || !sent.CarriedOut()) continue;
        char value[16] = {};
        std::snprintf(value, sizeof value, "%.3f",
                      static_cast<double>(sim::DecodeFloat(sim::ByteView(sent.request).subspan(5, 4))));
        lowers.emplace_back(value);
    }
    return lowers;
}

// The online view of the range values opened by keys, the keyboard in its lower range field once
// the field takes typing.
HWND IntoTheLowerRange(frame::GuiFrame& window)
{
    OpenByKeys(window, kOnline);
    Press(window, VK_TAB);
    windowhand::ShowViewByKeys(window, L"signal_condition");
    const HWND field = FieldLabelled(methodwindow::ShownPage(window), DtmText(L"pv_lrv"));
    if (!field || !Wait([&] { return Editable(field); })) return nullptr;
    for (int step = 0; step < 20 && GetFocus() != field; ++step) Press(window, VK_TAB);
    return GetFocus() == field ? field : nullptr;
}

// Two values typed into the online lower range field, each with Enter, a person waiting between
// them until the field takes typing again (its value read back from the device): the device
// receives each value as typed; the second is not typed in front of the first. Between them the
// keyboard may go to the function list and back with F6; a value may be typed with a comma.
struct CommitRow {
    const char* name;
    std::wstring first;
    std::wstring second;
    bool f6Round;
    std::vector<std::string> written;
};
void PrintTo(const CommitRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedAllCommit : public WindowTypedAll, public testing::WithParamInterface<CommitRow> {};

TEST_P(WindowTypedAllCommit, TheNextValueTypedReplacesTheCommittedOne)
{
    const CommitRow& row = GetParam();
    std::vector<std::string> written;
    std::vector<std::wstring> shown;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        const HWND field = IntoTheLowerRange(window);
        ASSERT_TRUE(field) << Named(GetFocus());
        const std::size_t from = gate->Mark();
        for (const std::wstring& value : {row.first, row.second}) {
            const std::size_t before = LowerRangesWritten(*gate, from).size();
            Type(window, value);
            shown.push_back(WindowText(field));
            Press(window, VK_RETURN);
            ASSERT_TRUE(Wait([&] { return LowerRangesWritten(*gate, from).size() > before; }))
                << "nothing written for " << WideToUtf8(value);
            ASSERT_TRUE(Wait([&] { return Editable(field) && GetFocus() == field; })) << Named(GetFocus());
            window.Settle();
            if (row.f6Round) {
                Press(window, VK_F6);
                ASSERT_EQ(GetFocus(), window.FunctionTree()) << Named(GetFocus());
                Press(window, VK_F6);
                ASSERT_EQ(GetFocus(), field) << Named(GetFocus());
            }
        }
        written = LowerRangesWritten(*gate, from);
    });
    EXPECT_EQ(written, row.written) << "shown as typed: " << testing::PrintToString(shown);
}

const CommitRow kCommitRows[] = {
    {"EnterThenTheNextValue", L"5", L"1", false, {"5.000", "1.000"}},
    {"EnterThenAnF6RoundThenTheNextValue", L"5", L"1", true, {"5.000", "1.000"}},
    {"ADecimalComma", L"5,5", L"2,25", false, {"5.500", "2.250"}},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAllCommit, testing::ValuesIn(kCommitRows),
                         [](const testing::TestParamInfo<CommitRow>& info) { return std::string(info.param.name); });

// A person whose environment is German, whose decimal comma the toolkit takes for the whole
// process: the numbers the DTM shows keep the full stop the fields read (no field shows an error
// on its own value), and a comma typed is the decimal point the device receives.
TEST_F(WindowTypedAll, UnderAGermanLocaleTheNumbersKeepTheFullStop)
{
    const std::string comma = testsupport::CommaLocale();
    ASSERT_FALSE(comma.empty()) << "no German locale could be had (Debian's locales package)";
    ::setenv("LC_ALL", comma.c_str(), 1);
    std::vector<std::string> failures;
    std::vector<std::string> written;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        const HWND field = IntoTheLowerRange(window);
        ASSERT_TRUE(field) << Named(GetFocus());
        if (WindowText(field).find(L'.') == std::wstring::npos || !methodpages::FieldNotice(field).empty())
            failures.push_back("the field shows " + Named(field) + ", " + WideToUtf8(methodpages::FieldNotice(field)));
        const std::size_t from = gate->Mark();
        Type(window, L"5,5");
        Press(window, VK_RETURN);
        if (!Wait([&] { return !LowerRangesWritten(*gate, from).empty(); })) failures.push_back("nothing written");
        if (!Wait([&] { return WindowText(field) == L"5.500"; })) failures.push_back("the field shows " + Named(field));
        written = LowerRangesWritten(*gate, from);
    });
    ::unsetenv("LC_ALL");
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
    EXPECT_EQ(written, std::vector<std::string>{"5.500"});
}

// The offline control's first field: a text typed and sent with Enter, then another: the second
// replaces the first, and OK keeps it in the project, which the control opened again shows.
TEST_F(WindowTypedAll, AnOfflineFieldTakesTheNextTextWholeAfterEnter)
{
    std::wstring kept;
    Run([&](frame::GuiFrame& window) {
        OpenByKeys(window, kOffline);
        Press(window, VK_TAB);
        const HWND field = GetFocus();
        ASSERT_EQ(ClassOf(field), L"edit") << Named(field);
        Type(window, L"TAG");
        Press(window, VK_RETURN);
        Type(window, L"NEW");
        Press(window, VK_RETURN);
        ASSERT_TRUE(TabTo(window, DtmText(L"BUTTON_LABEL_OK")));
        const HWND ok = GetFocus();
        ASSERT_TRUE(Wait([&] { return IsWindowEnabled(ok) != FALSE; })) << "OK takes the change";
        Press(window, VK_RETURN);
        ASSERT_TRUE(Wait([&] { return !window.Control(); })) << WideToUtf8(window.Status());
        window.Settle();
        Press(window, VK_RETURN);
        ASSERT_EQ(window.OpenFunction(), kOffline) << WideToUtf8(window.Status());
        kept = WindowText(GetFocus());
    });
    EXPECT_EQ(kept, L"NEW");
}

// ---- The date field's calendar writes nothing until Enter

// The calendar of the date field is open.
bool CalendarOpen(HWND field) { return SendMessageW(field, quillon::ui::detail::kPickerIsDropped, 0, 0) != 0; }

struct CalendarRow {
    const char* name;
    long function;
};
void PrintTo(const CalendarRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedAllCalendar : public WindowTypedAll, public testing::WithParamInterface<CalendarRow> {};

// A date field takes keys while it shows the window's colour, not the dialog's it shows while its
// value is being read.
bool DateTakesKeys(HWND field)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(field, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const COLORREF colour = GetPixel(dc, 0, 0);
    DeleteDC(dc);
    return colour != GetSysColor(COLOR_BTNFACE);
}

// The keyboard on the control's date field, once the field takes keys.
HWND IntoTheDateField(frame::GuiFrame& window, long function)
{
    OpenByKeys(window, function);
    Press(window, VK_TAB);
    if (function == kOnline) windowhand::ShowViewByKeys(window, L"device_information");
    for (int step = 0; step < 40 && ClassOf(GetFocus()) != L"sysdatetimepick32"; ++step) Press(window, VK_TAB);
    const HWND field = GetFocus();
    if (ClassOf(field) != L"sysdatetimepick32" || !Wait([&] { return DateTakesKeys(field); })) return nullptr;
    window.Settle();
    return field;
}

// Alt+Down opens the calendar, Down moves its mark a week on and leaves it open, Escape closes it:
// the date is the one before, and Tab then writes nothing (online nothing reaches the device,
// offline the data set holds no change). Opened again, Down and Enter pick the day a week on,
// which Tab then writes once.
TEST_P(WindowTypedAllCalendar, TheCalendarWritesNothingUntilEnter)
{
    const CalendarRow& row = GetParam();
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        const HWND field = IntoTheDateField(window, row.function);
        ASSERT_TRUE(field) << Named(GetFocus());
        const std::optional<windowhand::Date> first = windowhand::DateOf(field);
        ASSERT_TRUE(first);
        const HWND apply = controldriving::FindAnyButton(Control(window), DtmText(L"BUTTON_LABEL_APPLY"));
        const std::size_t from = gate->Mark();
        Press(window, VK_DOWN, quillon::ui::kAltHeld);
        Press(window, VK_DOWN);
        if (!CalendarOpen(field)) failures.push_back("the arrow closed the calendar");
        if (windowhand::DateOf(field) != first)
            failures.push_back("the arrow wrote " + windowhand::Said(windowhand::DateOf(field)));
        Press(window, VK_ESCAPE);
        if (!window.Control()) {
            failures.push_back("Escape closed the control");
            return;
        }
        if (CalendarOpen(field)) failures.push_back("Escape left the calendar open");
        if (windowhand::DateOf(field) != first)
            failures.push_back("Escape left " + windowhand::Said(windowhand::DateOf(field)));
        if (GetFocus() != field) failures.push_back("after Escape the keyboard is on " + Named(GetFocus()));
        Press(window, VK_TAB);
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        window.Settle();
        if (!Changes(*gate, from).empty())
            failures.push_back("the device was written: " + testing::PrintToString(Changes(*gate, from)));
        if (apply && IsWindowEnabled(apply)) failures.push_back("the data set holds a change");
        ASSERT_EQ(GetFocus(), field) << Named(GetFocus());
        Press(window, VK_DOWN, quillon::ui::kAltHeld);
        Press(window, VK_DOWN);
        Press(window, VK_RETURN);
        const auto weekOn = std::chrono::sys_days(*first) + std::chrono::days{7};
        if (windowhand::DateOf(field) != windowhand::Date{weekOn})
            failures.push_back("Enter picked " + windowhand::Said(windowhand::DateOf(field)));
        Press(window, VK_TAB);
        if (row.function == kOnline) {
            if (!Wait([&] { return !Changes(*gate, from).empty(); })) failures.push_back("the pick was not written");
            window.Settle();
            if (Changes(*gate, from).size() != 1)
                failures.push_back("written: " + testing::PrintToString(Changes(*gate, from)));
        } else if (!Wait([&] { return apply && IsWindowEnabled(apply); })) {
            failures.push_back("the pick is no change of the data set");
        }
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

const CalendarRow kCalendarRows[] = {{"Online", kOnline}, {"Offline", kOffline}};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAllCalendar, testing::ValuesIn(kCalendarRows),
                         [](const testing::TestParamInfo<CalendarRow>& info) { return std::string(info.param.name); });

// ---- Escape on an online drop-down list takes back the choice not yet sent

int Chosen(HWND list) { return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)); }

// Down on the view's first list chooses the next entry; Escape takes it back (the list shows the
// device's value again, the control stays open, the keyboard on the list), and Tab writes nothing.
// Down and Tab then write that entry, once.
TEST_F(WindowTypedAll, EscapeOnAnOnlineListTakesBackTheChoice)
{
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        OpenByKeys(window, kOnline);
        Press(window, VK_TAB);
        windowhand::ShowViewByKeys(window, L"diagnostics_and_service");
        for (int step = 0; step < 40 && ClassOf(GetFocus()) != L"combobox"; ++step) Press(window, VK_TAB);
        const HWND list = GetFocus();
        ASSERT_EQ(ClassOf(list), L"combobox") << Named(list);
        ASSERT_TRUE(Wait([&] { return windowhand::ListTakesChoices(list); }));
        const int was = Chosen(list);
        const bool last = was + 1 >= static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        const int arrow = last ? VK_UP : VK_DOWN;
        const std::size_t from = gate->Mark();
        Press(window, arrow);
        if (Chosen(list) == was) failures.push_back("the arrow chose nothing");
        Press(window, VK_ESCAPE);
        if (!window.Control()) {
            failures.push_back("Escape closed the control");
            return;
        }
        if (Chosen(list) != was) failures.push_back("Escape left the choice");
        if (GetFocus() != list) failures.push_back("after Escape the keyboard is on " + Named(GetFocus()));
        Press(window, VK_TAB);
        Press(window, VK_TAB, quillon::ui::kShiftHeld);
        ASSERT_EQ(GetFocus(), list) << Named(GetFocus());
        ASSERT_TRUE(Wait([&] { return windowhand::ListTakesChoices(list); }));
        Press(window, arrow);
        const int now = Chosen(list);
        Press(window, VK_TAB);
        if (!Wait([&] { return !Changes(*gate, from).empty(); })) failures.push_back("the choice was not written");
        window.Settle();
        if (Changes(*gate, from).size() != 1)
            failures.push_back("written: " + testing::PrintToString(Changes(*gate, from)));
        if (Chosen(list) != now) failures.push_back("the list does not show the choice written");
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

// ---- Keys typed while the online control starts, or typed ahead as a view changes

// The keys that type the text, one each (capitals, digits).
std::vector<int> KeysOf(const std::wstring& text) { return {text.begin(), text.end()}; }

std::vector<int> Joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> keys;
    for (const std::vector<int>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

// How the keys are typed: each once the window has taken the one before, or all at once.
enum class Typing { KeyByKey, AllAtOnce };
struct StartRow {
    const char* name;
    Typing typing;
};
void PrintTo(const StartRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedAllStart : public WindowTypedAll, public testing::WithParamInterface<StartRow> {};

void TypeKeys(frame::GuiFrame& window, Typing typing, const std::vector<int>& keys)
{
    if (typing == Typing::AllAtOnce) {
        windowhand::TypeAhead(window, keys);
        return;
    }
    for (const int key : keys) Press(window, key);
}

// The online control opened by keys at the wire's real speed, and worked at once while it starts:
// Down twice to the basic setup, Tab into its first field (the tag), a new tag and Enter. Every key
// arrives, in order, or waits with the control until it can: the device takes the tag typed, and
// the field shows it.
TEST_P(WindowTypedAllStart, KeysTypedAsTheOnlineControlStartsArriveAtTheWiresSpeed)
{
    const StartRow& row = GetParam();
    options.wireTime = true;
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        std::size_t from = 0;
        ASSERT_TRUE(OpensOnlineAfterOffline(window, [&] { from = gate->Mark(); }));
        const HWND tree = methodwindow::ControlTree(window);
        TypeKeys(window, row.typing, Joined({{VK_DOWN, VK_DOWN, VK_TAB}, KeysOf(L"NEWTAG"), {VK_RETURN}}));
        if (!Wait([&] { return !Changes(*gate, from).empty(); })) failures.push_back("nothing was written");
        const auto shows = [&] {
            const HWND focus = GetFocus();
            return focus && IsChild(methodwindow::ShownPage(window), focus) && WindowText(focus) == L"NEWTAG";
        };
        if (!Wait(shows)) failures.push_back("the keyboard is on " + Named(GetFocus()));
        const HTREEITEM line = windowhand::Caret(tree);
        if (!line || controldriving::ItemText(tree, line) != DtmText(L"basic_setup"))
            failures.push_back("the tree's line: " + WideToUtf8(line ? controldriving::ItemText(tree, line) : L""));
        if (Changes(*gate, from).size() != 1)
            failures.push_back("written: " + testing::PrintToString(Changes(*gate, from)));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

const StartRow kStartRows[] = {{"KeyByKey", Typing::KeyByKey}, {"AllAtOnce", Typing::AllAtOnce}};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAllStart, testing::ValuesIn(kStartRows),
                         [](const testing::TestParamInfo<StartRow>& info) { return std::string(info.param.name); });

// The long tag's read ends without a value (the device keeps silent, or refuses it), at the wire's
// real speed: the keys typed at the field while it waited end their wait with the read, whatever
// its end, and arrive once, in order. The person typed a whole new long tag, which the device takes.
struct FailedReadRow {
    const char* name;
    sim::Fault fault;
};
void PrintTo(const FailedReadRow& row, std::ostream* out) { *out << row.name; }

class WindowTypedAllFailedRead : public WindowTypedAll, public testing::WithParamInterface<FailedReadRow> {};

TEST_P(WindowTypedAllFailedRead, KeysKeptForTheValueArriveWhenItsReadFails)
{
    options.wireTime = true;
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        std::size_t from = 0;
        ASSERT_TRUE(OpensOnlineAfterOffline(window, [&] {
            constexpr std::uint8_t kReadLongTag = 20;
            host.Device().InjectFault(GetParam().fault.ForCommand(kReadLongTag).Always());
            from = gate->Mark();
        }));
        // Down twice to the basic setup, Tab to the tag and on to the long tag.
        windowhand::TypeAhead(window, Joined({{VK_DOWN, VK_DOWN, VK_TAB, VK_TAB}, KeysOf(L"NEWLONGTAG"), {VK_RETURN}}));
        if (!Wait([&] { return !Changes(*gate, from).empty(); })) failures.push_back("nothing was written");
        window.Settle();
        if (Changes(*gate, from).size() != 1)
            failures.push_back("written: " + testing::PrintToString(Changes(*gate, from)));
        const sim::Bytes held = host.Device().Value(sim::id::longTag);
        const std::string longTag(held.begin(), held.end());
        if (longTag.rfind("NEWLONGTAG", 0) != 0) failures.push_back("the device holds the long tag " + longTag);
        const HWND field = FieldLabelled(methodwindow::ShownPage(window), DtmText(L"long_tag"));
        if (!field || WindowText(field) != L"NEWLONGTAG")
            failures.push_back("the long tag shows " + WideToUtf8(WindowText(field)));
        if (GetFocus() != field) failures.push_back("the keyboard is on " + Named(GetFocus()));
        // Nothing is held back after them: the next key goes where the person sends it.
        Press(window, VK_TAB);
        if (GetFocus() == field) failures.push_back("Tab after the long tag stays on it");
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

const FailedReadRow kFailedReadRows[] = {
    {"Silent", sim::Fault::NoAnswer()},
    {"Refused", sim::Fault::WithResponseCode(16)},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTypedAllFailedRead, testing::ValuesIn(kFailedReadRows),
                         [](const testing::TestParamInfo<FailedReadRow>& info) { return std::string(info.param.name); });

// The tag is written with the descriptor and the date in one command, which the DTM reads first.
// Where that read has no answer the write is not sent: the device keeps its tag, and the account
// says why, not a stop of the channel that came only as the window closed after it.
TEST_F(WindowTypedAll, AWriteWhoseReadFirstHasNoAnswerIsSaidAsSuch)
{
    std::string kept;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        constexpr std::uint8_t kReadTagDescriptorDate = 13;
        std::size_t from = 0;
        ASSERT_TRUE(OpensOnlineAfterOffline(window, [&] {
            host.Device().InjectFault(sim::Fault::NoAnswer().ForCommand(kReadTagDescriptorDate).Always());
            from = gate->Mark();
        }));
        Press(window, VK_DOWN);
        Press(window, VK_DOWN);
        HWND field = nullptr;
        ASSERT_TRUE(Wait([&] {
            field = FieldLabelled(methodwindow::ShownPage(window), DtmText(L"STANDARD_HART_TAG_LABEL"));
            return field && IsWindowEnabled(field);
        })) << Named(field);
        Press(window, VK_TAB);
        ASSERT_EQ(GetFocus(), field) << Named(GetFocus());
        Type(window, L"NEWTAG");
        Press(window, VK_RETURN);
        // The DTM's word on the write's end, in the frame's record.
        EXPECT_TRUE(Wait([&] { return errors.str().find("Error writing the parameter Tag") != std::string::npos; }))
            << errors.str();
        window.Settle();
        EXPECT_EQ(Changes(*gate, from), std::vector<std::string>{});
        kept = sim::UnpackAscii(host.Device().Value(sim::id::tag));
    });
    EXPECT_EQ(kept, "QUILLON1");
    const std::string said = out.str();
    EXPECT_NE(said.find("the device was never sent the window's write of tag = NEWTAG: its command never reached the "
                        "device: the exchange broke down (command 13 had no answer)"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("the frame had stopped the channel"), std::string::npos) << said << "\nERRORS:\n" << errors.str();
}

// The window's thread takes each message 20 ms later than it could, as a slow machine's does.
class SlowWindow {
public:
    SlowWindow() { hook_ = SetWindowsHookExW(WH_GETMESSAGE, &Slow, nullptr, GetCurrentThreadId()); }
    ~SlowWindow() { UnhookWindowsHookEx(hook_); }
    SlowWindow(const SlowWindow&) = delete;
    SlowWindow& operator=(const SlowWindow&) = delete;

private:
    static LRESULT CALLBACK Slow(int code, WPARAM remove, LPARAM message)
    {
        if (code >= 0 && remove == PM_REMOVE) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return CallNextHookEx(hook_, code, remove, message);
    }
    static inline HHOOK hook_ = nullptr;
};

// How many Downs lead from the tree's line to the other, through the lines on show.
int DownsFrom(HWND tree, HTREEITEM from, HTREEITEM to)
{
    int downs = 0;
    for (HTREEITEM line = from; line && line != to; ++downs)
        line = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(line)));
    return downs;
}

// At the wire's real speed, on a slow window: from the tree's first line, keys typed at once lead
// through the tree to the diagnostics view, by Tab to its first list, choose the list's next entry
// and Tab on. The list's value is still being read as the keys come: they wait until it can take
// them, and the device receives the one choice.
TEST_F(WindowTypedAll, KeysTypedAheadIntoAViewsListArriveOnASlowWindow)
{
    options.wireTime = true;
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        OpenByKeys(window, kOnline);
        Press(window, VK_TAB);
        const HWND tree = methodwindow::ControlTree(window);
        const HTREEITEM first = windowhand::Caret(tree);
        // The way, learnt by walking it once.
        windowhand::ShowViewByKeys(window, L"diagnostics_and_service");
        const int downs = DownsFrom(tree, first, windowhand::Caret(tree));
        int tabs = 0;
        for (; tabs < 40 && ClassOf(GetFocus()) != L"combobox"; ++tabs) Press(window, VK_TAB);
        const HWND list = GetFocus();
        ASSERT_EQ(ClassOf(list), L"combobox") << Named(list);
        ASSERT_TRUE(Wait([&] { return windowhand::ListTakesChoices(list); }));
        const int was = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
        const bool last = was + 1 >= static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int step = 0; step < tabs; ++step) Press(window, VK_TAB, quillon::ui::kShiftHeld);
        ASSERT_EQ(GetFocus(), tree) << Named(GetFocus());
        Press(window, VK_HOME);
        ASSERT_EQ(windowhand::Caret(tree), first);
        window.Settle();
        const std::size_t from = gate->Mark();
        {
            const SlowWindow slow;
            windowhand::TypeAhead(window, Joined({std::vector<int>(static_cast<std::size_t>(downs), VK_DOWN),
                                                  std::vector<int>(static_cast<std::size_t>(tabs), VK_TAB),
                                                  {last ? VK_UP : VK_DOWN, VK_TAB}}));
            if (!Wait([&] { return !Changes(*gate, from).empty(); })) failures.push_back("nothing was written");
            window.Settle();
        }
        const std::vector<std::string> changes = Changes(*gate, from);
        if (changes.size() != 1) failures.push_back("written: " + testing::PrintToString(changes));
        const int now = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
        if (now != (last ? was - 1 : was + 1)) failures.push_back("the list shows entry " + std::to_string(now));
        if (GetFocus() == list || !IsChild(methodwindow::ShownPage(window), GetFocus()))
            failures.push_back("the last Tab left the keyboard on " + Named(GetFocus()));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

}  // namespace
}  // namespace typedall
