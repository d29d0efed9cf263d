// The vertical splitter: the middle for -1, the 4-pixel bar, proportional resizing, dragging
// (full and with a hatched bar), single-pane mode, the cursor over the bar, double clicks left to
// a map tried first, and the panes' notifications passed up.
#include <vector>

#include "platform/atl/SplitterWindow.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// The splitter as the control uses it: its own map first, the splitter's after.
class QuietSplitter : public CSplitterWindowImpl<QuietSplitter, true> {
public:
    // Entries are tried from the top, so the chain has to stay last: placed first, the splitter's
    // own map would take the double click before OnDoubleClick could stop it.
    BEGIN_MSG_MAP(QuietSplitter)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnButtonUp)
    CHAIN_MSG_MAP(CSplitterWindowImpl<QuietSplitter>)
    END_MSG_MAP()

    int buttonUps = 0;

private:
    // bHandled arrives as TRUE and is left so, which ends the search here: the chained map never
    // gets the double click and cannot centre the bar.
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        ++buttonUps;
        bHandled = FALSE;  // the splitter still ends the drag
        return 0;
    }
};

// Records the commands that reach it.
class CommandSink : public CWindowImpl<CommandSink> {
public:
    BEGIN_MSG_MAP(CommandSink)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()
    std::vector<WPARAM> commands;

private:
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        // The whole wParam is kept, control id in the low word and code in the high word, so a
        // test can tell that both came through unchanged.
        commands.push_back(wParam);
        return 0;
    }
};

// Packs a client position the way mouse messages carry it, x in the low word and y in the high
// word: At(201, 50) is 0x003200C9.
LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Build fills the handles that PaneRect and Drag work on, so it has to run before them; a test
// that creates its splitter by itself must assign splitter first.
class SplitterWindowTest : public CountedControls {
protected:
    RECT PaneRect(HWND pane)
    {
        // Only the top left corner is mapped to client coordinates; width and height come from the
        // screen rectangle. With the splitter's client area starting at screen (300, 120), a pane
        // at (300, 120)-(500, 220) gives {0, 0, 200, 100}.
        RECT r;
        GetWindowRect(pane, &r);
        POINT origin{r.left, r.top};
        ScreenToClient(splitter, &origin);
        return RECT{origin.x, origin.y, origin.x + r.right - r.left, origin.y + r.bottom - r.top};
    }
    // Works for any splitter class with Create and SetSplitterPanes. It returns void because
    // ASSERT_TRUE can be used only in such functions. The panes start with no size, so whatever
    // size a test finds was given by the splitter.
    template <class Splitter>
    void Build(Splitter& s, int width)
    {
        RECT r{0, 0, width, 100};
        splitter = s.Create(parent, r, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP,
                            WS_EX_CONTROLPARENT | WS_EX_CLIENTEDGE);
        ASSERT_TRUE(splitter);
        left =
            CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, splitter, nullptr, nullptr, nullptr);
        right =
            CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, splitter, nullptr, nullptr, nullptr);
        s.SetSplitterPanes(left, right);
    }
    // A drag of the bar from x to x + dx.
    void Drag(int x, int dx, bool release = true)
    {
        // Goes to the end in two moves, so a splitter that added up distances wrongly would end
        // elsewhere. y stays at 50, half of the height Build uses. With release false the drag is
        // left open for the test to inspect or break off.
        SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, At(x, 50));
        SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, At(x + dx / 2, 50));
        SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, At(x + dx, 50));
        if (release) SendMessageW(splitter, WM_LBUTTONUP, 0, At(x + dx, 50));
    }

    HWND splitter = nullptr;
    HWND left = nullptr;
    HWND right = nullptr;
    HWND top = nullptr;
};

TEST_F(SplitterWindowTest, MinusOneIsTheMiddleWithAFourPixelBar)
{
    CSplitterWindow s;
    Build(s, 404);
    // No position was set, so this is the starting value: (404 - 4) / 2 = 200. The left pane takes
    // 0 to 200, the bar 200 to 204 and the right pane the rest.
    EXPECT_EQ(s.GetSplitterPos(), 200);
    EXPECT_EQ(PaneRect(left).left, 0);
    EXPECT_EQ(PaneRect(left).right, 200);
    EXPECT_EQ(PaneRect(right).left, 204);
    EXPECT_EQ(PaneRect(right).right, 404);
    EXPECT_EQ(PaneRect(right).bottom, 100);
    // Moved off the middle first; otherwise the -1 below could do nothing and still pass.
    s.SetSplitterPos(50);
    s.SetSplitterPos(-1);
    EXPECT_EQ(s.GetSplitterPos(), 200);
}

TEST_F(SplitterWindowTest, PositionSetBeforeTheSplitterHasASizeWaitsForIt)
{
    CSplitterWindow s;
    RECT none{};
    ASSERT_TRUE(s.Create(parent, none));
    // FALSE means that nothing moved yet, but the request for the middle is kept and met by the
    // first real size: (104 - 4) / 2 = 50.
    EXPECT_FALSE(s.SetSplitterPos(-1));
    s.MoveWindow(0, 0, 104, 50);
    EXPECT_EQ(s.GetSplitterPos(), 50);
}

TEST_F(SplitterWindowTest, ResizingKeepsTheBarsProportion)
{
    CSplitterWindow s;
    Build(s, 404);
    ASSERT_TRUE(s.SetSplitterPos(100));
    EXPECT_EQ(PaneRect(left).right, 100);
    // The proportion is taken without the bar: 100 of 400 usable pixels becomes 200 of 800.
    // Scaling by the full widths would give 199.
    MoveWindow(splitter, 0, 0, 804, 100, TRUE);
    EXPECT_EQ(s.GetSplitterPos(), 200);
    EXPECT_EQ(PaneRect(right).left, 204);
    EXPECT_EQ(PaneRect(right).right, 804);
    // Without the proportional style the bar stays where it is.
    s.SetSplitterExtendedStyle(0);
    // Back at 404 a proportional bar would return to 100; the fixed one keeps its 200, which still
    // fits.
    MoveWindow(splitter, 0, 0, 404, 100, TRUE);
    EXPECT_EQ(s.GetSplitterPos(), 200);
}

TEST_F(SplitterWindowTest, DraggingTheBarMovesItAndThePanes)
{
    CSplitterWindow s;
    Build(s, 404);
    // The distance between the pointer and the bar's edge is kept during the drag: grabbed at 201
    // with the bar at 200, released at 301, the bar lands on 300.
    Drag(201, 100);  // grabbed one pixel inside the bar
    EXPECT_EQ(s.GetSplitterPos(), 300);
    EXPECT_EQ(PaneRect(left).right, 300);
    EXPECT_EQ(PaneRect(right).left, 304);
    EXPECT_EQ(GetCapture(), nullptr);
    // The bar now covers 300 to 304, so 100 lies in the left pane and the press starts no drag.
    Drag(100, 50);  // not on the bar: nothing moves
    EXPECT_EQ(s.GetSplitterPos(), 300);
    // The pointer ends at 1301, and the position is held to 404 - 4 = 400, where the bar still
    // fits and the right pane has no width.
    Drag(301, 1000);  // held inside the splitter
    EXPECT_EQ(s.GetSplitterPos(), 400);
}

TEST_F(SplitterWindowTest, WithoutFullDragAHatchedBarFollowsAndThePanesMoveOnRelease)
{
    CSplitterWindow s;
    s.m_bFullDrag = false;
    Build(s, 404);
    // The button stays down, so the new position 100 is not yet applied to the panes.
    Drag(201, -100, false);
    EXPECT_TRUE(s.IsDragging());
    EXPECT_EQ(PaneRect(left).right, 200);  // the panes wait
    SendMessageW(splitter, WM_LBUTTONUP, 0, At(101, 50));
    EXPECT_EQ(s.GetSplitterPos(), 100);
    EXPECT_EQ(PaneRect(left).right, 100);
    // A drag whose capture is taken away goes back to where it began.
    Drag(101, 150, false);
    // Losing the capture without a button-up counts as a cancel. The pointer had reached 251, so a
    // commit would have shown 250 instead of 100.
    ReleaseCapture();
    EXPECT_FALSE(s.IsDragging());
    EXPECT_EQ(s.GetSplitterPos(), 100);
    EXPECT_EQ(PaneRect(left).right, 100);
}

TEST_F(SplitterWindowTest, SinglePaneModeGivesOnePaneEverything)
{
    CSplitterWindow s;
    Build(s, 404);
    ASSERT_TRUE(s.SetSinglePaneMode(SPLIT_PANE_RIGHT));
    EXPECT_FALSE(IsWindowVisible(left));
    EXPECT_EQ(PaneRect(right).left, 0);
    EXPECT_EQ(PaneRect(right).right, 404);
    // 201 was on the bar in the split view; now it belongs to the right pane. The stored position
    // stays 200, which is what brings the old split back below.
    Drag(201, 50);  // no bar to drag
    EXPECT_EQ(s.GetSplitterPos(), 200);
    ASSERT_TRUE(s.SetSinglePaneMode(SPLIT_PANE_NONE));
    EXPECT_TRUE(IsWindowVisible(left));
    EXPECT_EQ(PaneRect(left).right, 200);
    EXPECT_EQ(PaneRect(right).left, 204);
    // 5 names no pane, so the call is refused.
    EXPECT_FALSE(s.SetSinglePaneMode(5));
}

TEST_F(SplitterWindowTest, SizeWestEastCursorOverTheBar)
{
    CSplitterWindow s;
    Build(s, 404);
    // Starts from a known cursor, so that a size cursor left by something earlier cannot pass the
    // check. The moves carry no button, so they hover and do not drag.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(splitter, WM_MOUSEMOVE, 0, At(100, 50));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(splitter, WM_MOUSEMOVE, 0, At(202, 50));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
}

TEST_F(SplitterWindowTest, SetCursorOverTheBarWhereTheLastInputWas)
{
    CSplitterWindow s;
    Build(s, 404);
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // WM_SETCURSOR carries a hit code and a message but no position, so the splitter has to find
    // out where the pointer is. A posted mouse message would not move it.
    ASSERT_TRUE(ui::SimulateClick(splitter, POINT{202, 50}));  // real input: it sets the cursor position
    PumpPending();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // An answer of 1 says that the cursor was set and ends the handling; over a pane the answer is
    // 0.
    EXPECT_EQ(SendMessageW(splitter, WM_SETCURSOR, reinterpret_cast<WPARAM>(splitter), hit), 1);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
    ASSERT_TRUE(ui::SimulateClick(splitter, POINT{50, 50}));
    PumpPending();
    EXPECT_EQ(SendMessageW(splitter, WM_SETCURSOR, reinterpret_cast<WPARAM>(splitter), hit), 0);
    EXPECT_EQ(s.GetSplitterPos(), 200);  // clicks without a move leave the bar
}

TEST_F(SplitterWindowTest, DoubleClickCentresUnlessAMapTriedFirstTakesIt)
{
    CSplitterWindow plain;
    Build(plain, 404);
    plain.SetSplitterPos(50);
    SendMessageW(splitter, WM_LBUTTONDBLCLK, MK_LBUTTON, At(51, 50));
    EXPECT_EQ(plain.GetSplitterPos(), 200);

    QuietSplitter quiet;
    // Build replaces the fixture's handles, so from here on the helpers and messages address the
    // second splitter while the first still exists.
    Build(quiet, 404);
    quiet.SetSplitterPos(50);
    SendMessageW(splitter, WM_LBUTTONDBLCLK, MK_LBUTTON, At(51, 50));
    EXPECT_EQ(quiet.GetSplitterPos(), 50);
    Drag(51, 50);  // its button-up handler passes on: the drag still ends
    EXPECT_EQ(quiet.buttonUps, 1);
    EXPECT_EQ(quiet.GetSplitterPos(), 100);
    EXPECT_FALSE(quiet.IsDragging());
}

TEST_F(SplitterWindowTest, PanesNotificationsGoUpToTheSplittersParent)
{
    CommandSink sink;
    RECT r{0, 0, 200, 100};
    ASSERT_TRUE(sink.Create(parent, r));
    CSplitterWindow s;
    ASSERT_TRUE(s.Create(sink, r));
    // Sent straight to the splitter, as a pane would send it: id 3, code 4. The exact match also
    // shows that it is forwarded once.
    s.SendMessage(WM_COMMAND, MAKEWPARAM(3, 4), 0);
    EXPECT_EQ(sink.commands, (std::vector<WPARAM>{MAKEWPARAM(3, 4)}));
}

TEST_F(SplitterWindowTest, FocusGoesToTheDefaultPane)
{
    CSplitterWindow s;
    Build(s, 404);
    ASSERT_TRUE(s.SetDefaultActivePane(right));
    EXPECT_EQ(s.GetDefaultActivePane(), SPLIT_PANE_RIGHT);
    // Focus given to the splitter itself is handed on to the pane chosen above.
    s.SetFocus();
    EXPECT_EQ(GetFocus(), right);
    EXPECT_EQ(s.GetActivePane(), SPLIT_PANE_RIGHT);
    EXPECT_FALSE(s.SetDefaultActivePane(parent));  // not a pane
}

TEST_F(SplitterWindowTest, HorizontalSplitterStacksThePanes)
{
    CHorSplitterWindow s;
    RECT r{0, 0, 100, 204};
    // Created without Build, so the handle is stored by hand for PaneRect. Just the top pane is
    // filled.
    splitter = s.Create(parent, r);
    ASSERT_TRUE(splitter);
    top = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, splitter, nullptr, nullptr, nullptr);
    s.SetSplitterPane(SPLIT_PANE_TOP, top);
    // The same sum along the height: (204 - 4) / 2 = 100. The pane takes the full width of 100.
    EXPECT_EQ(s.GetSplitterPos(), 100);
    EXPECT_EQ(PaneRect(top).bottom, 100);
    EXPECT_EQ(PaneRect(top).right, 100);
    EXPECT_EQ(s.m_hCursor, LoadCursorW(nullptr, IDC_SIZENS));
}

}  // namespace
}  // namespace quillon::test
