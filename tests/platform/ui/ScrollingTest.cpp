// What scrolled views and splitters use: a window's scroll bars with their range, page and
// position, the client area they leave, children scrolled with the window, mouse capture and the
// splitter's cursor; and that nothing is left behind.
#include <utility>
#include <vector>

#include "platform/ui/Scrolling.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Exercises scroll bars, child scrolling and mouse capture through plain window calls on a test
// class whose procedure is ViewProc. SetUp registers that class once, empties captureChanges and
// makes a 200 × 100 view, so a test starts with no recorded notices and known bounds. The tests
// change the view with scroll or capture calls, then read the outcome back from the client
// rectangle, the window style, the scroll position or the recorded list.
std::vector<std::pair<HWND, LPARAM>> captureChanges;

LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The lParam of this message is the window that gains the capture, or 0 when nobody does, so
    // an entry pairs the loser with the gainer.
    if (message == WM_CAPTURECHANGED) captureChanges.emplace_back(hwnd, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Scrolling : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        // The static initialiser runs once in the process and later tests reuse its result;
        // registering the same class name a second time would fail.
        static const ATOM registered = [] {
            WNDCLASSEXW wc;
            wc.lpfnWndProc = ViewProc;
            wc.lpszClassName = L"QuillonTestScrollView";
            return RegisterClassExW(&wc);
        }();
        ASSERT_NE(registered, 0);
        captureChanges.clear();
        view = Make(L"QuillonTestScrollView", 0, RECT{0, 0, 200, 100});
    }
    RECT Client()
    {
        RECT r;
        GetClientRect(view, &r);
        return r;
    }
    HWND view = nullptr;
};

TEST_F(Scrolling, BarsKeepRangePageAndPositionAndTakeTheirRoom)
{
    ASSERT_NE(view, nullptr);
    struct Step {
        const char* what;
        UINT mask;
        int minimum, maximum;
        UINT page;
        int position;
        int answer;        // SetScrollInfo's: the position now
        bool shown;        // WS_VSCROLL afterwards
        LONG clientWidth;  // afterwards
    };
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The rows run in order on one bar and build on each other. A field whose flag is absent from
    // the mask is ignored, so the zeros there are fillers. The last position is maximum - page +
    // 1: 199 - 50 + 1 = 150 caps the request for 500, and after the range shrinks, 79 - 50 + 1 =
    // 30 caps the request for 60.
    const std::vector<Step> steps = {
        {"more than a page", SIF_RANGE | SIF_PAGE, 0, 199, 50, 0, 0, true, 200 - bar},
        {"a position", SIF_POS, 0, 0, 0, 120, 120, true, 200 - bar},
        {"no further than the last page", SIF_POS, 0, 0, 0, 500, 150, true, 200 - bar},
        {"nor before the start", SIF_POS, 0, 0, 0, -4, 0, true, 200 - bar},
        {"a smaller range moves the position in", SIF_RANGE | SIF_POS, 0, 79, 0, 60, 30, true, 200 - bar},
        {"all on one page hides the bar", SIF_PAGE, 0, 0, 100, 0, 0, false, 200},
        {"unless it is asked to stay", SIF_PAGE | SIF_DISABLENOSCROLL, 0, 0, 100, 0, 0, true, 200 - bar},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SCROLLINFO info;
        info.fMask = step.mask;
        info.nMin = step.minimum;
        info.nMax = step.maximum;
        info.nPage = step.page;
        info.nPos = step.position;
        EXPECT_EQ(SetScrollInfo(view, SB_VERT, &info, TRUE), step.answer);
        EXPECT_EQ((GetWindowLongPtrW(view, GWL_STYLE) & WS_VSCROLL) != 0, step.shown);
        EXPECT_EQ(Client().right, step.clientWidth);
        EXPECT_EQ(Client().bottom, 100);  // no horizontal bar
        EXPECT_EQ(GetScrollPos(view, SB_VERT), step.answer);
    }
    SCROLLINFO all;
    all.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(view, SB_VERT, &all));
    // The maximum is still the one from the fifth row, because the later rows left SIF_RANGE out.
    // The page asked for was 100 and is cut to the 80 positions from 0 to 79.
    EXPECT_EQ(all.nMax, 79);
    EXPECT_EQ(all.nPage, 80u);                           // no larger than the range
    EXPECT_EQ(SetScrollPos(view, SB_HORZ, 3, TRUE), 0);  // a bar never set: no range to move in
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), 0);
    // A bar can be shown without ever having had a range, and it takes its height from the client
    // area at once.
    EXPECT_TRUE(ShowScrollBar(view, SB_HORZ, TRUE));
    EXPECT_EQ(Client().bottom, 100 - GetSystemMetrics(SM_CYHSCROLL));
    // SB_BOTH also removes the vertical bar that SIF_DISABLENOSCROLL had kept, so the client area
    // is back to the full 200 × 100.
    EXPECT_TRUE(ShowScrollBar(view, SB_BOTH, FALSE));
    EXPECT_EQ(Client().right, 200);
    EXPECT_EQ(Client().bottom, 100);
    EXPECT_FALSE(SetScrollRange(view, 7, 0, 10, TRUE));  // no such bar
}

TEST_F(Scrolling, ChildrenMoveWithTheWindowAndTheBarIsShown)
{
    HWND child = CreateWindowExW(0, WC_STATIC, L"Gas concentration", WS_CHILD | WS_VISIBLE, 10, 60, 150, 20, view,
                                 nullptr, nullptr, nullptr);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 299;
    info.nPage = 100;
    info.nPos = 40;
    // This moves only the bar's thumb; the content stays where it is until ScrollWindowEx below
    // moves it by the same 40. The position is within bounds, as the last one is 299 - 100 + 1 =
    // 200.
    SetScrollInfo(view, SB_VERT, &info, TRUE);
    EXPECT_EQ(
        ScrollWindowEx(view, 0, -40, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE),
        SIMPLEREGION);
    RECT r;
    GetWindowRect(child, &r);
    // GetWindowRect answers in screen coordinates, so the corner is mapped back into the view
    // before comparing. The child was made at y = 60 and moved up by 40, which gives 20, while x
    // stays at 10.
    POINT at{r.left, r.top};
    ScreenToClient(view, &at);
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 20);
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/scrolled-view.png"));
}

TEST_F(Scrolling, CaptureMovesBetweenWindowsWithNoticeAndTheSplitterHasItsCursor)
{
    // The second window is of the same class, so its notices land in the same list as the view's.
    HWND other = Make(L"QuillonTestScrollView", 0, RECT{0, 0, 10, 10});
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SetCapture(view), nullptr);
    EXPECT_EQ(GetCapture(), view);
    EXPECT_EQ(SetCapture(other), view);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // Taking the capture when nobody held it leaves no entry. The first entry comes from the view
    // losing it to the other window, the second from the release, where no window gains it.
    EXPECT_EQ(captureChanges,
              (std::vector<std::pair<HWND, LPARAM>>{{view, reinterpret_cast<LPARAM>(other)}, {other, 0}}));
    SetCapture(other);
    DestroyWindow(other);
    EXPECT_EQ(GetCapture(), nullptr);  // a window that goes lets the mouse go
    HCURSOR sizing = LoadCursorW(nullptr, IDC_SIZEWE);
    EXPECT_NE(sizing, nullptr);
    EXPECT_NE(sizing, LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace
}  // namespace quillon::test
