// Where the keyboard is, seen: every stop of the frame's window (drop-down lists, check boxes,
// buttons, date fields, links, edits) looks different while it has the keyboard, on every kind of
// page (online views, the offline control, a method's page, the about control), judged on the
// window's picture as a person sees it; the date field's calendar opened and closed by keys; and a
// choice made with Down on an online list is the one the device receives. Keys arrive as the
// window system delivers them, against the real DTM, its controls and the simulated device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/FrameHost.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/UserInterface.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/frame/gui/WindowHand.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowseen {
namespace {

using controldriving::ClassOf;
using controldriving::WindowText;
using methodwindow::DtmText;
using windowhand::Control;
using windowhand::Named;
using windowhand::Press;
using windowhand::ShowViewByKeys;
using windowhand::Wait;

using Pixels = quillon::test::Pixels;

// The window's picture as a person sees it now, written for a person to look at under the name.
Pixels Picture(frame::GuiFrame& window, const std::string& name)
{
    window.Settle();
    return quillon::test::ShownPixels(window.Window(), std::string(QUILLON_PICTURE_DIR) + "/seen-" + name + ".png");
}

// The window's rectangle in the picture of the frame's window.
RECT PlaceOf(frame::GuiFrame& window, HWND stop)
{
    RECT place{};
    GetClientRect(stop, &place);
    MapWindowPoints(stop, window.Window(), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// How many pixels of the rectangle differ between two pictures of the window.
long Changed(const Pixels& before, const Pixels& after, const RECT& place)
{
    if (before.width != after.width || before.height != after.height) return -1;
    long changed = 0;
    const int top = std::max(0, static_cast<int>(place.top));
    const int left = std::max(0, static_cast<int>(place.left));
    const int bottom = std::min(static_cast<int>(place.bottom), before.height);
    const int right = std::min(static_cast<int>(place.right), before.width);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (before.At(x, y) != after.At(x, y)) ++changed;
    return changed;
}

// A look that changes as a frame round the stop does, not a caret's blink: far more pixels than a
// caret has.
constexpr long kSeenChange = 100;

// The kinds of stops a person tells apart.
std::string KindOf(HWND stop, long function)
{
    const std::wstring kind = ClassOf(stop);
    if (kind == L"combobox") return "list";
    if (kind == L"sysdatetimepick32") return "date";
    if (kind == L"edit") return "edit";
    if (function == windowhand::kAbout) return "link";
    if (controldriving::IsAnyButton(stop)) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(stop, GWL_STYLE)) & BS_TYPEMASK;
        if (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX) return "check box";
        if (style == BS_RADIOBUTTON || style == BS_AUTORADIOBUTTON) return "radio button";
        return "button";
    }
    return "";
}

// A stop met on the Tab round, and how many pixels of it changed as the keyboard came and as it
// left.
struct Met {
    std::string name;
    std::string kind;
    long arrived = 0;
    long left = 0;
};

// The Tab round from where the keyboard is, once round: every stop with the pictures before the
// Tab that brought the keyboard, while it is there and after the Tab that took it on.
std::vector<Met> WalkTheRound(frame::GuiFrame& window, long function, const std::string& name)
{
    std::vector<Met> met;
    std::vector<HWND> stops;
    Pixels before = Picture(window, name + "-0");
    for (int step = 1; step <= 60; ++step) {
        Press(window, VK_TAB);
        const HWND stop = GetFocus();
        const Pixels now = Picture(window, name + "-" + std::to_string(step));
        if (!stops.empty()) met.back().left = Changed(before, now, PlaceOf(window, stops.back()));
        if (!stops.empty() && stop == stops.front()) break;
        stops.push_back(stop);
        met.push_back(
            {Named(stop), stop ? KindOf(stop, function) : "", Changed(before, now, PlaceOf(window, stop)), 0});
        before = now;
    }
    return met;
}

// What a method's page says: the texts of its windows. A method shows its pages one after another
// in the same window; a page is a new one when it says something else.
std::wstring PageTexts(HWND page)
{
    std::wstring texts;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts += WindowText(child) + L"|";
    return texts;
}

// Enter at each page of the running method that waits for the person and says something new, until
// `done` holds.
bool AnswerPagesUntil(frame::GuiFrame& window, std::wstring answered, const std::function<bool()>& done)
{
    return Wait([&] {
        if (done()) return true;
        const HWND page = methodwindow::ShownPage(window);
        if (!page || !methodwindow::PageWaits(window) || !methodwindow::PageButton(window, L"METHOD_LABEL_OK") ||
            PageTexts(page) == answered)
            return false;
        answered = PageTexts(page);
        Press(window, VK_RETURN);
        return false;
    });
}

// Enter at each page of the running method that only says something, until one with a list waits
// for the person.
bool AnswerUntilAList(frame::GuiFrame& window)
{
    return AnswerPagesUntil(window, L"", [&] {
        const HWND page = methodwindow::ShownPage(window);
        return page && methodwindow::PageWaits(window) && !controldriving::Find(page, L"ComboBox").empty();
    });
}

// Escape on the method's page, then Enter at each further message until the method has ended and
// the control's tree is back. It comes back as the method ends, as a person sees it, not when the
// wait for it runs out: the last Enter's effect (the method's end) comes in while that Enter is
// handled.
void CancelTheMethod(frame::GuiFrame& window)
{
    const HWND tree = methodwindow::ControlTree(window);
    const std::wstring escaped = PageTexts(methodwindow::ShownPage(window));
    Press(window, VK_ESCAPE);
    const auto from = std::chrono::steady_clock::now();
    EXPECT_TRUE(AnswerPagesUntil(window, escaped, [&] { return IsWindowEnabled(tree) != FALSE; }));
    EXPECT_LT(std::chrono::steady_clock::now() - from, windowhand::kWaitLimit / 2)
        << "the tree came back only as the wait for it ran out";
}

// ---- Every stop shows the keyboard

enum class Page { OnlineDiagnostics, OnlineDeviceInformation, Offline, MethodList, About };

struct SeenRow {
    const char* name;
    Page page;
    std::set<std::string> kinds;  // the kinds of stops the page has, each met and judged
};
void PrintTo(const SeenRow& row, std::ostream* out) { *out << row.name; }

long FunctionOf(Page page)
{
    switch (page) {
    case Page::Offline: return windowhand::kOffline;
    case Page::About: return windowhand::kAbout;
    default: return windowhand::kOnline;
    }
}

class WindowSeen : public windowhand::WindowRun, public testing::WithParamInterface<SeenRow> {};

// The page of the row opened by keys, the keyboard at its first stop or in the list before it.
void OpenThePage(frame::GuiFrame& window, frame::FrameHost& host, Page page)
{
    if (page == Page::MethodList) {
        const auto gate = host.Channel().Gate();
        std::size_t from = 0;
        ASSERT_TRUE(methodwindow::OpenOnline(window));
        ASSERT_TRUE(methodwindow::StartFromItsButton(window, *gate, methodwindow::kLoopTest, from));
        ASSERT_TRUE(AnswerUntilAList(window));
        return;
    }
    windowhand::OpenByKeys(window, FunctionOf(page));
    if (page == Page::OnlineDiagnostics || page == Page::OnlineDeviceInformation) {
        Press(window, VK_TAB);
        ShowViewByKeys(window, page == Page::OnlineDiagnostics ? L"diagnostics_and_service" : L"device_information");
    }
}

// Every stop of the page's Tab round: its look changes when the keyboard comes and again when it
// goes. The pictures of the last round are written for a person to look at.
TEST_P(WindowSeen, EveryStopLooksDifferentWhileItHasTheKeyboard)
{
    const SeenRow& row = GetParam();
    std::vector<Met> met;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OpenThePage(window, host, row.page);
        met = WalkTheRound(window, FunctionOf(row.page), row.name);
        if (row.page == Page::MethodList) {
            CancelTheMethod(window);
        }
    });
    std::set<std::string> kinds;
    std::vector<std::string> unseen;
    for (const Met& stop : met) {
        if (!row.kinds.contains(stop.kind)) continue;
        kinds.insert(stop.kind);
        if (stop.arrived < kSeenChange || stop.left < kSeenChange)
            unseen.push_back(stop.kind + " " + stop.name + ": " + std::to_string(stop.arrived) + " pixels as the " +
                             "keyboard came, " + std::to_string(stop.left) + " as it left");
    }
    std::string round;
    for (const Met& stop : met)
        round +=
            "\n  " + stop.kind + " " + stop.name + " " + std::to_string(stop.arrived) + "/" + std::to_string(stop.left);
    EXPECT_EQ(kinds, row.kinds) << round;
    EXPECT_TRUE(unseen.empty()) << testing::PrintToString(unseen);
}

const SeenRow kSeenRows[] = {
    {"OnlineView", Page::OnlineDiagnostics, {"list", "edit", "button"}},
    {"OnlineViewWithADate", Page::OnlineDeviceInformation, {"list", "edit", "date", "button"}},
    {"Offline", Page::Offline, {"edit", "date", "button"}},
    {"MethodPage", Page::MethodList, {"list", "button"}},
    {"About", Page::About, {"link"}},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowSeen, testing::ValuesIn(kSeenRows),
                         [](const testing::TestParamInfo<SeenRow>& info) { return std::string(info.param.name); });

// ---- The date field's calendar by keys

using windowhand::Date;
using windowhand::DateOf;
using windowhand::Said;

// The key that opens the calendar, as on the platform's date picker.
struct CalendarRow {
    const char* name;
    int key;
    unsigned held;
};
void PrintTo(const CalendarRow& row, std::ostream* out) { *out << row.name; }

class WindowSeenCalendar : public windowhand::WindowRun, public testing::WithParamInterface<CalendarRow> {};

// The offline control's date field: the key opens its calendar, which then takes the arrows (Right
// goes to the next day, Enter picks it); opened again, Escape closes it and leaves the date and the
// control as they were, and the keyboard is back on the field, where Up changes the date.
TEST_P(WindowSeenCalendar, TheKeyOpensTheCalendarAndEscapeGivesTheKeyboardBack)
{
    const CalendarRow& row = GetParam();
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window) {
        windowhand::OpenByKeys(window, windowhand::kOffline);
        for (int step = 0; step < 20 && ClassOf(GetFocus()) != L"sysdatetimepick32"; ++step) Press(window, VK_TAB);
        const HWND field = GetFocus();
        ASSERT_EQ(ClassOf(field), L"sysdatetimepick32") << Named(field);
        const std::optional<Date> first = DateOf(field);
        ASSERT_TRUE(first);
        Press(window, row.key, row.held);
        Press(window, VK_RIGHT);
        Press(window, VK_RETURN);
        const std::optional<Date> picked = DateOf(field);
        if (!picked || std::chrono::sys_days(*picked) != std::chrono::sys_days(*first) + std::chrono::days{1})
            failures.push_back("the calendar's next day picked by keys: " + Said(first) + " became " + Said(picked));
        if (GetFocus() != field) failures.push_back("after the pick the keyboard is on " + Named(GetFocus()));
        Press(window, row.key, row.held);
        Press(window, VK_ESCAPE);
        ASSERT_TRUE(window.Control()) << "Escape closed the control, not the calendar";
        if (DateOf(field) != picked)
            failures.push_back("Escape on the calendar changed the date: " + Said(DateOf(field)));
        if (GetFocus() != field) failures.push_back("after Escape the keyboard is on " + Named(GetFocus()));
        Press(window, VK_UP);
        if (DateOf(field) == picked) failures.push_back("Up after Escape left the date at " + Said(picked));
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

const CalendarRow kCalendarRows[] = {
    {"AltDown", VK_DOWN, quillon::ui::kAltHeld},
    {"AltUp", VK_UP, quillon::ui::kAltHeld},
    {"F4", VK_F4, 0},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowSeenCalendar, testing::ValuesIn(kCalendarRows),
                         [](const testing::TestParamInfo<CalendarRow>& info) { return std::string(info.param.name); });

// ---- A choice made with Down on an online list reaches the device as shown

// The parameters the lists of the diagnostics view stand for, by the command that writes each.
const std::map<unsigned, std::wstring> kListWrites = {{180, L"swapDelay"}, {181, L"calSigEna"}, {187, L"alertOption"}};

int Chosen(HWND list) { return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)); }

std::wstring EntryText(HWND list, int index)
{
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0)),
                      L'\0');
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return text;
}

// The lists' writes in the record that the device answered: the value each wrote, as the text its
// list shows for it.
std::vector<std::string> ListWrites(const std::vector<frame::ChannelGate::Transaction>& record)
{
    std::vector<std::string> writes;
    for (const frame::ChannelGate::Transaction& sent : record) {
        const auto list = kListWrites.find(sent.command);
        if (list == kListWrites.end() || sent.request.empty() || sent.came == frame::ChannelGate::Came::Nothing)
            continue;
        const std::wstring key = list->second + L"_" + std::to_wstring(sent.request[0]) + L"_EnumDescr";
        writes.push_back(std::to_string(sent.command) + " " + WideToUtf8(DtmText(key)) +
                         (sent.CarriedOut() ? "" : " (refused)"));
    }
    return writes;
}

// While the view reads the list's value from the device (after the view opened, after a write) its
// control keeps it from being changed and it shows its field in the dialog's colour: a person waits
// until it shows the window's colour again before choosing. The wait asks the list's parent for
// the colour it gives the field (windowhand::ListTakesChoices); the picture judges the look once
// the wait is over.
bool LooksChangeable(frame::GuiFrame& window, HWND list, const std::string& name)
{
    const RECT place = PlaceOf(window, list);
    const Pixels now = Picture(window, name);
    const int x = static_cast<int>(place.right) - 30;
    const int y = static_cast<int>(place.top) + 5;
    return x > 0 && y >= 0 && x < now.width && y < now.height && now.At(x, y) != GetSysColor(COLOR_BTNFACE);
}

class WindowSeenList : public windowhand::WindowRun {};

// Tab brings the keyboard to the view's first list, whose look shows it; Down (Up at the last
// entry) chooses the next entry, which the list shows; Tab moves on, and the device receives the
// one write of that entry's value; the view's read after it leaves the choice shown. Again and
// again, back by Shift+Tab: no key is lost.
TEST_F(WindowSeenList, TheChoiceShownIsTheValueTheDeviceReceives)
{
    constexpr int kRounds = 6;
    std::vector<std::string> failures;
    Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const auto gate = host.Channel().Gate();
        windowhand::OpenByKeys(window, windowhand::kOnline);
        Press(window, VK_TAB);
        ShowViewByKeys(window, L"diagnostics_and_service");
        Pixels before = Picture(window, "list-away");
        for (int step = 0; step < 40 && ClassOf(GetFocus()) != L"combobox"; ++step) {
            before = Picture(window, "list-away");
            Press(window, VK_TAB);
        }
        const HWND list = GetFocus();
        ASSERT_EQ(ClassOf(list), L"combobox") << Named(list);
        if (Changed(before, Picture(window, "list-on"), PlaceOf(window, list)) < kSeenChange)
            failures.push_back("the list does not show that the keyboard came");
        for (int round = 0; round < kRounds; ++round) {
            const int was = Chosen(list);
            const bool last = was + 1 >= static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
            const std::string step = "round " + std::to_string(round) + ": ";
            if (!Wait([&] { return windowhand::ListTakesChoices(list); })) {
                failures.push_back(step + "the list never looked changeable");
                break;
            }
            if (!LooksChangeable(window, list, "list-" + std::to_string(round) + "-changeable"))
                failures.push_back(step + "the list's colour says changeable, its picture does not");
            const std::size_t from = gate->Mark();
            before = Picture(window, "list-" + std::to_string(round) + "-before");
            Press(window, last ? VK_UP : VK_DOWN);
            const int now = Chosen(list);
            const std::string shown = WideToUtf8(EntryText(list, now));
            if (now == was)
                failures.push_back(step + "the arrow chose nothing: " + std::to_string(was) + " of " +
                                   std::to_string(SendMessageW(list, CB_GETCOUNT, 0, 0)) + ", " +
                                   (IsWindowEnabled(list) ? "enabled" : "greyed") + ", keyboard on " +
                                   Named(GetFocus()) +
                                   testing::PrintToString(methodwindow::RecordLines(gate->Since(from))));
            if (Changed(before, Picture(window, "list-" + std::to_string(round) + "-chosen"), PlaceOf(window, list)) <
                1)
                failures.push_back(step + "the list does not show its new choice");
            Press(window, VK_TAB);
            if (GetFocus() == list) failures.push_back(step + "Tab left the keyboard on the list");
            Wait([&] { return !ListWrites(gate->Since(from)).empty(); });
            window.Settle();
            if (Chosen(list) != now)
                failures.push_back(step + "the view put back " + WideToUtf8(EntryText(list, Chosen(list))));
            Press(window, VK_TAB, quillon::ui::kShiftHeld);
            const std::vector<std::string> writes = ListWrites(gate->Since(from));
            if (writes.size() != 1 || !writes[0].ends_with(" " + shown))
                failures.push_back(step + "shown " + shown + ", written " + testing::PrintToString(writes));
            if (GetFocus() != list) {
                failures.push_back(step + "Shift+Tab came back to " + Named(GetFocus()));
                break;
            }
        }
    });
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

}  // namespace
}  // namespace windowseen
