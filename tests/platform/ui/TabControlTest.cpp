// The tab control: the tab messages' answers, the tabs' places for each side they may run
// along, the person's choice reaching the parent (which may refuse it), and that it leaves
// nothing behind.
#include <string>
#include <vector>

#include "platform/ui/TabControl.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Checks a tab control's message answers, its layout on all four sides and in several rows, and
// the notices it sends when a person picks a tab. ParentProc replaces the parent's procedure,
// appends notification codes to heard in order of arrival, and uses refuse to decide whether a
// selection may change. Tests call MakeTabs first, because Add, ItemRect and Centre work on the
// control it stores. Simulated input is followed by pumping until enough codes have arrived, and
// heard is emptied between such steps.
std::vector<UINT> heard;
bool refuse = false;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_NOTIFY) return DefWindowProcW(hwnd, message, wParam, lParam);
    UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    heard.push_back(code);
    // A nonzero answer to TCN_SELCHANGING forbids the change; the other codes are answered with 0.
    return code == TCN_SELCHANGING && refuse;
}

class TabControl : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        heard.clear();
        refuse = false;
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    }
    // Stores the new control in tabs and drops the former handle, so a test that makes several
    // destroys the old one first.
    HWND MakeTabs(DWORD style, int width = 200)
    {
        tabs = Make(WC_TABCONTROLW, style | WS_TABSTOP | WS_CLIPSIBLINGS, RECT{0, 0, width, 100});
        return tabs;
    }
    // The default index lies past the end in these tests, which makes the control append. The
    // answer is the new tab's index.
    LRESULT Add(const wchar_t* text, LPARAM value = 0, WPARAM at = 100)
    {
        TCITEMW item;
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<LPWSTR>(text);
        item.lParam = value;
        return SendMessageW(tabs, TCM_INSERTITEMW, at, reinterpret_cast<LPARAM>(&item));
    }
    RECT ItemRect(int index)
    {
        RECT r{};
        EXPECT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    // A point halfway along both sides is sure to lie inside the tab, whichever side of the
    // control the tabs run along.
    POINT Centre(int index)
    {
        RECT r = ItemRect(index);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    HWND tabs = nullptr;
};

TEST_F(TabControl, TabMessagesAnswerAsTheCallersExpect)
{
    ASSERT_NE(MakeTabs(0), nullptr);
    struct Step {
        const char* what;
        LRESULT answer;
        LRESULT selected;
    };
    // The answer is an argument, so the message has already been sent and handled when the body
    // asks for the selection.
    auto check = [&](const Step& step, LRESULT answer) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(answer, step.answer);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), step.selected);
    };
    // The calls below form one sequence. The tabs become General, Alarms; then Device, General,
    // Alarms, which moves the selection from 1 to 2 while Alarms stays selected; deleting Device
    // brings it back to 1.
    check({"nothing to select", -1, -1}, SendMessageW(tabs, TCM_SETCURSEL, 0, 0));
    check({"the first tab is selected as it comes", 0, 0}, Add(L"General", 7));
    check({"appended", 1, 0}, Add(L"Alarms", 8));
    check({"select the second: the first was selected", 0, 1}, SendMessageW(tabs, TCM_SETCURSEL, 1, 0));
    check({"past the end changes nothing", -1, 1}, SendMessageW(tabs, TCM_SETCURSEL, 5, 0));
    check({"inserted before the selection moves it", 0, 2}, Add(L"Device", 9, 0));
    check({"count", 3, 2}, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    check({"one row", 1, 2}, SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0));
    check({"deleting before the selection moves it", TRUE, 1}, SendMessageW(tabs, TCM_DELETEITEM, 0, 0));
    check({"no tab to delete", FALSE, 1}, SendMessageW(tabs, TCM_DELETEITEM, 7, 0));
    wchar_t text[4] = {};
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = 4;
    // With Device deleted, index 1 is Alarms again, so its first three letters and its value 8 are
    // expected.
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::wstring(text), L"Ala");  // cut to the caller's buffer
    EXPECT_EQ(item.lParam, 8);
    // Clicks and keys are what should produce selection notices, so this list must still be empty
    // after the selections, insertions and deletions made by message.
    EXPECT_TRUE(heard.empty());  // the caller's own changes are not notified
    RECT first = ItemRect(0);
    RECT second = ItemRect(1);
    // Neighbouring tabs touch without a gap and share their top, which puts them in one row.
    EXPECT_EQ(first.right, second.left);
    EXPECT_EQ(first.top, second.top);
    TCHITTESTINFO hit;
    hit.pt = Centre(1);
    EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, TCHT_ONITEMLABEL);
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/tab-control.png"));
}

TEST_F(TabControl, TabsRunAlongTheSideTheStyleNames)
{
    struct Case {
        const char* what;
        DWORD style;
        LONG RECT::*edge;  // the first tab's edge that lies against the control's side
        LONG at;
        bool upright;  // the tab is wider than tall
    };
    // The first tab lies 2 pixels in from the side it runs along: 2 at the top and left, 100 - 2 =
    // 98 at the bottom, 200 - 2 = 198 at the right. TCS_BOTTOM and TCS_RIGHT are the same bit, so
    // TCS_VERTICAL decides which side is meant.
    for (const Case& c : std::vector<Case>{{"top", 0, &RECT::top, 2, true},
                                           {"bottom", TCS_BOTTOM, &RECT::bottom, 98, true},
                                           {"left", TCS_VERTICAL, &RECT::left, 2, false},
                                           {"right", TCS_VERTICAL | TCS_RIGHT, &RECT::right, 198, false}}) {
        SCOPED_TRACE(c.what);
        MakeTabs(c.style);
        Add(L"One");
        Add(L"Two");
        RECT r = ItemRect(0);
        // The member pointer picks the edge to compare, so one check serves all four sides.
        EXPECT_EQ(r.*c.edge, c.at);
        EXPECT_EQ(r.right - r.left > r.bottom - r.top, c.upright);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
        // The next case makes a new control in the same place and overwrites the handle, so this
        // one has to go now.
        DestroyWindow(tabs);
    }
}

TEST_F(TabControl, TabsThatDoNotFitWrapIntoMoreRowsAndThePageMovesAway)
{
    // At 150 pixels the four texts do not fit side by side, which forces the second row.
    MakeTabs(TCS_MULTILINE, 150);
    for (const wchar_t* text : {L"General", L"Alarms", L"Calibration", L"Service"}) Add(text);
    LRESULT rows = SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0);
    ASSERT_EQ(rows, 2);
    RECT first = ItemRect(0);
    LONG height = first.bottom - first.top;
    // The last tab has wrapped, and its row lies one tab height further up, so its top is smaller
    // than the first tab's.
    EXPECT_EQ(ItemRect(3).top, first.top - height);  // the second row lies above the first
    RECT page{0, 0, 150, 100};
    // FALSE turns the control's rectangle into the page area. The top moves down past both rows,
    // to 5 + 2 × height, and the other sides give up 3 pixels: left 0 + 3, bottom 100 - 3 = 97.
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    EXPECT_EQ(page.top, 5 + rows * height);
    EXPECT_EQ(page.left, 3);
    EXPECT_EQ(page.bottom, 97);
    // TRUE is the reverse: given the page area, it answers the control's rectangle, so the top
    // returns to 0.
    SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&page));
    EXPECT_EQ(page.top, 0);
}

TEST_F(TabControl, ThePersonsChoiceReachesTheParentWhichMayRefuseIt)
{
    MakeTabs(0);
    for (const wchar_t* text : {L"General", L"Alarms", L"Service"}) Add(text);
    PumpPending();
    ASSERT_TRUE(ui::SimulateClick(tabs, Centre(1)));
    // Waits for all three notices, because comparing the list as soon as it is no longer empty
    // could miss the later ones.
    ASSERT_TRUE(PumpUntil([] { return heard.size() >= 3; }));
    EXPECT_EQ(heard, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    heard.clear();
    // The right arrow moves the selection on from tab 1 to tab 2 and asks the parent just as a
    // click does.
    ASSERT_TRUE(ui::SimulateKey(tabs, VK_RIGHT));
    ASSERT_TRUE(PumpUntil([] { return heard.size() >= 2; }));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
    heard.clear();
    ASSERT_TRUE(ui::SimulateClick(tabs, Centre(2)));  // the selected tab: nothing changes
    ASSERT_TRUE(PumpUntil([] { return !heard.empty(); }));
    // No selection notices are sent for the tab already selected, but the click itself is still
    // reported.
    EXPECT_EQ(heard, (std::vector<UINT>{NM_CLICK}));
    heard.clear();
    refuse = true;
    ASSERT_TRUE(ui::SimulateClick(tabs, Centre(0)));
    ASSERT_TRUE(PumpUntil([] { return heard.size() >= 2; }));
    // The parent was asked and said no, so TCN_SELCHANGE is missing and the selection stays at 2,
    // while NM_CLICK arrives all the same.
    EXPECT_EQ(heard, (std::vector<UINT>{TCN_SELCHANGING, NM_CLICK}));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
}

}  // namespace
}  // namespace quillon::test
