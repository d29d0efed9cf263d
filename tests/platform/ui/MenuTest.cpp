// Popup menus: the item messages' answers, a tracked menu whose choice (made by a chooser in the
// person's place) is answered or reaches the owner as WM_COMMAND, and menus counted until destroyed.
#include <string>
#include <vector>

#include "platform/ui/Menus.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Checks popup menus by comparing what the menu functions answer. The PopupMenu fixture builds a
// two-item menu for each test, and a chooser callback stands in for the person's click while the
// menu is tracked. A choice comes back either as TrackPopupMenu's result or as a posted
// WM_COMMAND, which OwnerProc logs here once the queue is pumped. The monitor test at the end uses
// none of this.
std::vector<WORD> commands;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) commands.push_back(LOWORD(static_cast<DWORD>(wParam)));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PopupMenu : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        commands.clear();
        menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 100, L"Collapse");
        AppendMenuW(menu, MF_STRING, 101, L"Expand");
    }
    void TearDown() override
    {
        // A test's chooser refers to locals that are gone by now, so it is dropped before anything
        // could call it.
        ui::SetPopupMenuChooser(nullptr);
        // Expects the menu to be still alive, so a test must not destroy the fixture's menu
        // itself.
        EXPECT_TRUE(DestroyMenu(menu));
        CountedControls::TearDown();
    }
    // The flags decide whether which is a position or an item id.
    std::wstring Text(UINT which, UINT flags)
    {
        wchar_t text[32] = {};
        GetMenuStringW(menu, which, text, 32, flags);
        return text;
    }
    HMENU menu = nullptr;
};

TEST_F(PopupMenu, ItemMessagesAnswerAsTheCallersExpect)
{
    struct Step {
        const char* what;
        std::function<LRESULT()> call;
        LRESULT answer;
    };
    HMENU m = menu;
    // The steps build on one another, so their order matters. The separator goes in before 101 and
    // Refresh at the front, giving Refresh, Collapse, separator, Expand: four items. Each
    // state-changing call answers the state before it, which is why enabling the item again
    // answers MF_GRAYED.
    const std::vector<Step> steps = {
        {"two items", [m] { return GetMenuItemCount(m); }, 2},
        {"ids by position", [m] { return static_cast<LRESULT>(GetMenuItemID(m, 1)); }, 101},
        {"insert before an id", [m] { return InsertMenuW(m, 101, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr); }, TRUE},
        {"a separator has no id", [m] { return static_cast<LRESULT>(GetMenuItemID(m, 1)); }, static_cast<UINT>(-1)},
        {"insert by position", [m] { return InsertMenuW(m, 0, MF_BYPOSITION | MF_STRING, 99, L"Refresh"); }, TRUE},
        {"four items", [m] { return GetMenuItemCount(m); }, 4},
        {"disable answers the state before", [m] { return EnableMenuItem(m, 100, MF_BYCOMMAND | MF_GRAYED); },
         MF_ENABLED},
        {"and again", [m] { return EnableMenuItem(m, 100, MF_BYCOMMAND | MF_ENABLED); }, MF_GRAYED},
        {"check answers the state before", [m] { return static_cast<LRESULT>(CheckMenuItem(m, 101, MF_CHECKED)); },
         MF_UNCHECKED},
        {"checked", [m] { return static_cast<LRESULT>(GetMenuState(m, 101, MF_BYCOMMAND)); }, MF_CHECKED},
        {"no such item", [m] { return static_cast<LRESULT>(static_cast<DWORD>(CheckMenuItem(m, 555, MF_CHECKED))); },
         static_cast<LRESULT>(0xFFFFFFFF)},
        {"delete by id", [m] { return DeleteMenu(m, 99, MF_BYCOMMAND); }, TRUE},
        {"nothing to delete", [m] { return DeleteMenu(m, 99, MF_BYCOMMAND); }, FALSE},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.call(), step.answer);
    }
    // With Refresh deleted, Collapse is back at position 0.
    EXPECT_EQ(Text(0, MF_BYPOSITION), L"Collapse");
    EXPECT_EQ(Text(101, MF_BYCOMMAND), L"Expand");
    // Without a buffer the call answers the text's length, 6 for "Expand", not counting the
    // terminator.
    EXPECT_EQ(GetMenuStringW(menu, 101, nullptr, 0, MF_BYCOMMAND), 6);
}

TEST_F(PopupMenu, TheChoiceIsAnsweredOrPostedToTheOwner)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OwnerProc));
    // Item 100 is greyed for the case that tries to choose it.
    EnableMenuItem(menu, 100, MF_GRAYED);
    struct Case {
        const char* what;
        UINT choice;  // the chooser's
        UINT flags;
        BOOL answer;
        std::vector<WORD> posted;
    };
    // With TPM_RETURNCMD the answer is the chosen id, or 0 when nothing valid was chosen. Without
    // it the answer is TRUE even when the menu was dismissed, and only the posted command tells
    // whether there was a choice.
    const std::vector<Case> cases = {
        {"returned", 101, TPM_RETURNCMD | TPM_RIGHTBUTTON, 101, {}},
        {"dismissed", 0, TPM_RETURNCMD, 0, {}},
        {"a disabled item cannot be chosen", 100, TPM_RETURNCMD, 0, {}},
        {"an item the menu does not have", 7, TPM_RETURNCMD, 0, {}},
        {"posted to the owner", 101, TPM_RIGHTBUTTON, TRUE, {101}},
        {"nothing posted when dismissed", 0, TPM_RIGHTBUTTON, TRUE, {}},
        {"nor with no notice", 101, TPM_NONOTIFY, TRUE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        POINT shownAt{};
        HMENU shown = nullptr;
        // The choice is copied in, while shown and shownAt are references, so the checks below can
        // tell that the chooser ran with this menu and position.
        ui::SetPopupMenuChooser([&, choice = c.choice](HMENU m, POINT at) {
            shown = m;
            shownAt = at;
            return choice;
        });
        commands.clear();
        EXPECT_EQ(TrackPopupMenu(menu, c.flags, 40, 30, 0, parent, nullptr), c.answer);
        EXPECT_TRUE(commands.empty());  // posted, so not before the call returns
        // Delivers the posted WM_COMMAND, if there is one, to OwnerProc.
        PumpPending();
        EXPECT_EQ(commands, c.posted);
        EXPECT_EQ(shown, menu);
        EXPECT_EQ(shownAt.x, 40);
        EXPECT_EQ(shownAt.y, 30);
    }
}

TEST_F(PopupMenu, MenusAreCountedUntilDestroyedAndStaleHandlesRefused)
{
    // Taken after the fixture made its own menu, so the difference is due to other alone.
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    HMENU other = CreatePopupMenu();
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user + 1);
    EXPECT_TRUE(IsMenu(other));
    EXPECT_TRUE(DestroyMenu(other));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
    EXPECT_FALSE(IsMenu(other));
    // The variable still holds the old handle value; each call given it must fail without touching
    // another menu.
    EXPECT_FALSE(DestroyMenu(other));
    EXPECT_FALSE(AppendMenuW(other, MF_STRING, 1, L"x"));
    // Read straight after the failing AppendMenuW, since a later call may overwrite the thread's
    // last error.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_FALSE(TrackPopupMenu(other, TPM_RETURNCMD, 0, 0, 0, parent, nullptr));
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));  // no owner
}

TEST(Monitors, APointOnNoScreenHasAMonitorOnlyWhenTheNearestIsAskedFor)
{
    // MONITOR_DEFAULTTONULL gives no fallback, so a handle here means that the point really lies
    // on a screen.
    HMONITOR primary = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(primary, nullptr);
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoW(primary, &info));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_GT(info.rcWork.right, info.rcWork.left);
    EXPECT_TRUE(PtInRect(&info.rcMonitor, POINT{10, 10}));
    struct Case {
        const char* what;
        POINT point;
        DWORD flags;
        bool found;
    };
    // A negative x lies off the screen, so the flag alone decides: null for the first case, a
    // fallback monitor for the other two.
    for (const Case& c : std::vector<Case>{{"left of every screen", {-40, 10}, MONITOR_DEFAULTTONULL, false},
                                           {"the nearest", {-40, 10}, MONITOR_DEFAULTTONEAREST, true},
                                           {"the primary", {-40, -40}, MONITOR_DEFAULTTOPRIMARY, true}}) {
        SCOPED_TRACE(c.what);
        HMONITOR monitor = MonitorFromPoint(c.point, c.flags);
        EXPECT_EQ(monitor != nullptr, c.found);
        if (c.found) {
            EXPECT_EQ(monitor, primary);  // the one screen of the offscreen platform
        }
    }
    // A null monitor is refused, so a caller has to check what MONITOR_DEFAULTTONULL gave it.
    EXPECT_FALSE(GetMonitorInfoW(nullptr, &info));
}

}  // namespace
}  // namespace quillon::test
