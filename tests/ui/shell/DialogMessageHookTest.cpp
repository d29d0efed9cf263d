// The tab key across the control's panes: the last tab stop of a pane hands the focus to the
// first of the next qualifying pane, shift-tab the first back to the last of the previous, empty
// slots are skipped, the panes wrap round, and the window that got the focus is told so.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "ui/shell/DialogMessageHook.h"

namespace uiviewshook {
namespace {

using quillon::test::PumpPending;

std::vector<HWND>& Notices()
{
    static std::vector<HWND> notices;
    return notices;
}

INT_PTR PaneProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_FOCUS_MOVED) Notices().push_back(reinterpret_cast<HWND>(wParam));
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A pane: a child dialog with two buttons that are tab stops.
DialogTemplate PaneTemplate()
{
    DialogTemplate t;
    t.style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT;
    t.exStyle = WS_EX_CONTROLPARENT;
    t.cx = 60;
    t.cy = 40;
    t.items = {
        {WC_BUTTON, L"A", 10, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 50, 14},
        {WC_BUTTON, L"B", 11, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 4, 20, 50, 14},
    };
    return t;
}

class DialogMessageHookTest : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        const DialogTemplate t = PaneTemplate();
        for (HWND& pane : panes) pane = CreateDialogIndirectParamW(nullptr, &t, parent, PaneProc, 0);
        // The navigation tree, the action area and the identification area; the view's slot and
        // the others stay empty.
        EXPECT_TRUE(hook.Install(0, panes[0]));
        EXPECT_TRUE(hook.Install(2, panes[1]));
        EXPECT_TRUE(hook.Install(4, panes[2]));
        Notices().clear();
    }
    void TearDown() override
    {
        for (int i = 0; i < CDialogMessageHook::kSlots; ++i) hook.Remove(i);
        EXPECT_FALSE(CDialogMessageHook::IsHookInstalled());
        CountedControls::TearDown();
    }
    static HWND First(HWND pane) { return GetDlgItem(pane, 10); }
    static HWND Last(HWND pane) { return GetDlgItem(pane, 11); }
    static void Tab(bool shift)
    {
        quillon::ui::SimulateKey(GetFocus(), VK_TAB, L'\t', shift);
        PumpPending();
    }

    CDialogMessageHook hook;
    HWND panes[3] = {};
};

TEST_F(DialogMessageHookTest, TabMovesThroughThePanesAndWraps)
{
    struct Step {
        bool shift;
        int pane;
        bool first;
    };
    const Step steps[] = {
        {false, 0, false}, {false, 1, true}, {false, 1, false}, {false, 2, true}, {false, 2, false},
        {false, 0, true},  {true, 2, false}, {true, 2, true},   {true, 1, false},
    };
    SetFocus(First(panes[0]));
    for (const Step& s : steps) {
        Notices().clear();
        Tab(s.shift);
        HWND expected = s.first ? First(panes[s.pane]) : Last(panes[s.pane]);
        EXPECT_EQ(GetFocus(), expected) << "pane " << s.pane << (s.first ? " first" : " last");
        ASSERT_EQ(Notices().size(), 1u);
        EXPECT_EQ(Notices().front(), expected);
    }
}

TEST_F(DialogMessageHookTest, HiddenAndEmptyPanesAreSkipped)
{
    ShowWindow(panes[1], SW_HIDE);
    SetFocus(Last(panes[0]));
    Tab(false);
    EXPECT_EQ(GetFocus(), First(panes[2]));
    // A pane whose tab stops are all disabled does not qualify either.
    EnableWindow(First(panes[0]), FALSE);
    EnableWindow(Last(panes[0]), FALSE);
    SetFocus(Last(panes[2]));
    Tab(false);
    EXPECT_EQ(GetFocus(), First(panes[2]));
}

// The navigation tree is a pane that is a control itself: its own one tab stop. It takes the
// keyboard first while it shows; hidden, the next pane does.
TEST_F(DialogMessageHookTest, ATreePaneIsItsOwnTabStopAndTakesTheKeyboardFirst)
{
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 60, 60, parent, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(hook.Install(0, tree));
    EXPECT_TRUE(hook.FocusFirstPane());
    EXPECT_EQ(GetFocus(), tree);
    Tab(false);
    EXPECT_EQ(GetFocus(), First(panes[1]));
    Tab(true);
    EXPECT_EQ(GetFocus(), tree);
    Tab(true);
    EXPECT_EQ(GetFocus(), Last(panes[2]));
    Tab(false);
    EXPECT_EQ(GetFocus(), tree);
    ShowWindow(tree, SW_HIDE);
    Notices().clear();
    EXPECT_TRUE(hook.FocusFirstPane());
    EXPECT_EQ(GetFocus(), First(panes[1]));
    EXPECT_EQ(Notices(), std::vector<HWND>{First(panes[1])});
    DestroyWindow(tree);
}

TEST_F(DialogMessageHookTest, SlotsAreCheckedAndTheHookGoesWithTheLastOne)
{
    EXPECT_FALSE(hook.Install(6, panes[0]));
    EXPECT_EQ(hook.GetWindow(2), panes[1]);
    EXPECT_TRUE(CDialogMessageHook::IsHookInstalled());
    {
        CDialogMessageHook other;
        EXPECT_TRUE(other.Install(1, panes[0]));
    }
    hook.Remove(0);
    hook.Remove(2);
    EXPECT_TRUE(CDialogMessageHook::IsHookInstalled());
    // A dead window holds no slot.
    DestroyWindow(panes[2]);
    hook.Remove(3);
    EXPECT_FALSE(CDialogMessageHook::IsHookInstalled());
    EXPECT_EQ(hook.GetWindow(4), nullptr);
}

}  // namespace
}  // namespace uiviewshook
