// The scrolling support: steps from the scroll size, the children moving with the offset, the
// reset on a new size, the bars' messages, the wheel and scrolling a child into view.
#include "platform/atl/ScrollImpl.h"
#include "platform/atl/WindowImpl.h"
#include "platform/ui/Scrolling.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Scrolls a window of 200 × 100 with two children, one in sight and one far below, and compares
// the offset with the places the children really have. CScrolled handles no message itself: its
// map passes everything to CScrollImpl, so bar, wheel and size messages reach the code under test
// just as they would in a control. Offsets are in pixels, and a child's place is its first place
// minus the offset. Tests start by setting the scroll size, which fixes the steps and, by default,
// puts the offset back to 0.
class CScrolled : public CWindowImpl<CScrolled>, public CScrollImpl<CScrolled> {
public:
    BEGIN_MSG_MAP(CScrolled)
    CHAIN_MSG_MAP(CScrollImpl<CScrolled>)
    END_MSG_MAP()
};

class ScrollImplTest : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        RECT r{0, 0, 200, 100};
        view.Create(parent, r, nullptr, WS_CHILD | WS_VISIBLE);
        // SCRL_SCROLLCHILDREN makes the child windows move with the offset; the tests that read At
        // depend on it.
        view.SetScrollExtendedStyle(SCRL_SCROLLCHILDREN | SCRL_ERASEBACKGROUND);
        // `near` lies inside the window at offset 0, while `far` begins below its lower edge, so
        // each needs scrolling in another direction.
        near = Child(10, 30);
        far = Child(10, 500);
    }
    HWND Child(int x, int y)
    {
        return CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, x, y, 50, 20, view.m_hWnd, nullptr, nullptr,
                               nullptr);
    }
    // The place in the parent's client area, which turns negative once a child has scrolled past
    // the top.
    static POINT At(HWND child)
    {
        RECT r;
        GetWindowRect(child, &r);
        POINT p{r.left, r.top};
        ScreenToClient(GetParent(child), &p);
        return p;
    }
    POINT Offset() const
    {
        POINT p;
        view.GetScrollOffset(p);
        return p;
    }
    // Asked for when needed rather than assumed to be 200 × 100, because a visible scroll bar
    // takes room from the client area.
    SIZE Client() const
    {
        RECT r;
        GetClientRect(view.m_hWnd, &r);
        return SIZE{r.right, r.bottom};
    }

    CScrolled view;
    HWND near = nullptr;
    HWND far = nullptr;
};

TEST_F(ScrollImplTest, StepsAreAHundredthAndATenthOfTheSizeAndNeverBelowAPixel)
{
    struct Case {
        SIZE size, line, page;
    };
    // The steps are whole pixels: a size of 50 gives a page of 5, but its line would be 50 / 100 =
    // 0 and is raised to 1. A size of 0 still gets steps of 1.
    const Case cases[] = {
        {{1000, 2000}, {10, 20}, {100, 200}},
        {{50, 5}, {1, 1}, {5, 1}},
        {{0, 0}, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        view.SetScrollSize(c.size);
        SIZE line, page;
        view.GetScrollLine(line);
        view.GetScrollPage(page);
        EXPECT_EQ(line.cx, c.line.cx) << c.size.cx;
        EXPECT_EQ(line.cy, c.line.cy) << c.size.cy;
        EXPECT_EQ(page.cx, c.page.cx) << c.size.cx;
        EXPECT_EQ(page.cy, c.page.cy) << c.size.cy;
    }
}

TEST_F(ScrollImplTest, TheChildrenMoveWithTheOffsetAndANewSizePutsThemBack)
{
    view.SetScrollSize(150, 1000);
    EXPECT_EQ(GetScrollPos(view.m_hWnd, SB_VERT), 0);
    view.SetScrollOffset(POINT{0, 100});
    EXPECT_EQ(Offset().y, 100);
    // 30 - 100 = -70, and for `far` 500 - 100 = 400.
    EXPECT_EQ(At(near).y, -70);
    EXPECT_EQ(At(far).y, 400);
    EXPECT_EQ(GetScrollPos(view.m_hWnd, SB_VERT), 100);
    // Nothing to scroll sideways: the horizontal offset stays 0.
    EXPECT_EQ(Offset().x, 0);

    // Setting a size starts again from the top, and the children must return with the offset or
    // they would stay 100 pixels too high.
    view.SetScrollSize(150, 1200);
    EXPECT_EQ(Offset().y, 0);
    EXPECT_EQ(At(near).y, 30);
    EXPECT_EQ(At(far).y, 500);
}

TEST_F(ScrollImplTest, TheBarsMessagesStepAndStayInsideTheDocument)
{
    view.SetScrollSize(150, 1000);
    // The furthest offset, at which the document's end meets the lower edge of the window.
    const LONG last = 1000 - Client().cy;
    struct Case {
        WORD code;
        short thumb;
        LONG expected;
    };
    // The rows run in sequence, each from the offset the one before left. A height of 1000 gives
    // lines of 10 and pages of 100, so line down and page down reach 110, and line up goes back to
    // 100. Steps past either end stay there, and a thumb position of 5000 is cut to `last`.
    const Case cases[] = {
        {SB_LINEDOWN, 0, 10}, {SB_PAGEDOWN, 0, 110},          {SB_LINEUP, 0, 100},     {SB_PAGEUP, 0, 0},
        {SB_LINEUP, 0, 0},    {SB_THUMBTRACK, 321, 321},      {SB_BOTTOM, 0, last},    {SB_LINEDOWN, 0, last},
        {SB_TOP, 0, 0},       {SB_THUMBPOSITION, 5000, last}, {SB_ENDSCROLL, 0, last},
    };
    for (const Case& c : cases) {
        // The low word carries the code and the high word the thumb's position, which matters for
        // the two thumb codes alone.
        SendMessageW(view.m_hWnd, WM_VSCROLL, MAKEWPARAM(c.code, static_cast<WORD>(c.thumb)), 0);
        EXPECT_EQ(Offset().y, c.expected) << "code " << c.code;
        EXPECT_EQ(At(near).y, 30 - c.expected) << "code " << c.code;
    }
    // A scroll-bar control's message is not the window's.
    SendMessageW(view.m_hWnd, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(near));
    // SB_TOP would have brought the offset to 0, so staying at `last` shows that the message was
    // left alone.
    EXPECT_EQ(Offset().y, last);
}

TEST_F(ScrollImplTest, TheWheelScrollsThreeLinesPerNotch)
{
    view.SetScrollSize(150, 1000);
    // A negative delta turns the wheel towards the user and scrolls down: three lines of 10 make
    // 30.
    SendMessageW(view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(Offset().y, 30);
    // Half notches add up.
    SendMessageW(view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA / 2)), 0);
    // Half a notch moves nothing yet but is remembered; the second half completes the notch and
    // scrolls the 30 pixels back.
    EXPECT_EQ(Offset().y, 30);
    SendMessageW(view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA / 2)), 0);
    EXPECT_EQ(Offset().y, 0);
    // A document no higher than the window scrolls sideways.
    view.SetScrollSize(2000, 10);
    SendMessageW(view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    // The width of 2000 gives lines of 20, so one notch moves 60 sideways.
    EXPECT_EQ(Offset().x, 60);
    EXPECT_EQ(Offset().y, 0);
}

TEST_F(ScrollImplTest, AChildScrolledIntoViewIsJustShown)
{
    view.SetScrollSize(150, 1000);
    view.ScrollToView(far);
    const LONG height = Client().cy;
    // `far` ends at 500 + 20 = 520, so the smallest offset that shows it whole puts its lower edge
    // on the window's.
    EXPECT_EQ(Offset().y, 520 - height);
    EXPECT_EQ(At(far).y + 20, height);
    // Back up: the child above the window comes to its top.
    view.ScrollToView(near);
    EXPECT_EQ(Offset().y, 30);
    EXPECT_EQ(At(near).y, 0);
}

TEST_F(ScrollImplTest, AShrinkingDocumentPullsTheOffsetBack)
{
    view.SetScrollSize(150, 1000);
    view.SetScrollOffset(POINT{0, 800});
    // The last argument keeps the offset, where the default would have set it back to 0.
    view.SetScrollSize(150, 1000, TRUE, false);
    EXPECT_EQ(Offset().y, 800);
    // The window grows while the document stays at 1000, so 800 is now past the furthest offset:
    // with a client height of 400 the limit would be 600.
    MoveWindow(view.m_hWnd, 0, 0, 200, 400, TRUE);
    EXPECT_EQ(Offset().y, 1000 - Client().cy);
    // The children have to follow this correction too, not just the scrolling asked for by a
    // caller.
    EXPECT_EQ(At(near).y, 30 - Offset().y);
}

}  // namespace
}  // namespace quillon::test
