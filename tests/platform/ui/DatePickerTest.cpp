// The date picker: the date messages' answers with the valid flag, the person's change reaching
// the parent as DTN_DATETIMECHANGE with the new date, and that it leaves nothing behind.
#include <vector>

#include "platform/ui/DatePicker.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Sets and reads a date picker's date by messages, and changes it by simulated input to see what
// the parent is told. ParentProc, once a test has put it on the parent, records the code of each
// WM_NOTIFY and a copy of each date change. Both vectors are shared by the tests and emptied in
// SetUp, so the tests can compare their whole contents.
std::vector<NMDATETIMECHANGE> changes;
std::vector<UINT> codes;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    // The structure belongs to the sender and is good only during the call, so it is copied, not
    // kept by pointer.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == DTN_DATETIMECHANGE)
        changes.push_back(*reinterpret_cast<NMDATETIMECHANGE*>(lParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class DatePicker : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        changes.clear();
        codes.clear();
        picker = Make(DATETIMEPICK_CLASSW, WS_TABSTOP, RECT{10, 10, 160, 34});
    }
    LRESULT Set(DWORD flag, WORD year, WORD month, WORD day)
    {
        // The third member is the day of the week, left at 0, and the day of the month comes
        // fourth; the time of day is midnight.
        SYSTEMTIME st{year, month, 0, day, 0, 0, 0, 0};
        return SendMessageW(picker, DTM_SETSYSTEMTIME, flag, reinterpret_cast<LPARAM>(&st));
    }
    HWND picker = nullptr;
};

TEST_F(DatePicker, DateMessagesKeepTheDateAndItsValidFlag)
{
    ASSERT_NE(picker, nullptr);
    struct Case {
        const char* what;
        DWORD flag;
        WORD year, month, day;
        LRESULT answer;
        LRESULT state;     // DTM_GETSYSTEMTIME afterwards
        WORD shownDay;     // the day read back when valid
    };
    // The rows run in order on one picker. 29 February exists in 2024 but not in 2023, so the
    // second row is refused and day 29 of the first still reads back.
    const std::vector<Case> cases = {
        {"a date", GDT_VALID, 2024, 2, 29, TRUE, GDT_VALID, 29},
        {"no such day is refused", GDT_VALID, 2023, 2, 29, FALSE, GDT_VALID, 29},
        {"no such month is refused", GDT_VALID, 2023, 13, 1, FALSE, GDT_VALID, 29},
        {"no date", GDT_NONE, 0, 0, 0, TRUE, GDT_NONE, 0},
        {"a date again", GDT_VALID, 2026, 12, 12, TRUE, GDT_VALID, 12},
        {"an unknown flag is refused", 7, 2026, 1, 1, FALSE, GDT_VALID, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Set(c.flag, c.year, c.month, c.day), c.answer);
        SYSTEMTIME st{};
        EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), c.state);
        // With GDT_NONE there is no date in the structure to compare.
        if (c.state == GDT_VALID) {
            EXPECT_EQ(st.wDay, c.shownDay);
        }
    }
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DatePicker, ThePersonsChangeReachesTheParentWithTheNewDate)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    Set(GDT_VALID, 2024, 3, 15);
    PumpPending();
    SetFocus(picker);
    // One Up must raise the day from 15 to 16, so the day has to be the part the keys change once
    // the picker has the focus.
    ASSERT_TRUE(ui::SimulateKey(picker, VK_UP));
    ASSERT_TRUE(PumpUntil([] { return !changes.empty(); }));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].nmhdr.hwndFrom, picker);
    EXPECT_EQ(changes[0].nmhdr.idFrom, 5u);
    EXPECT_EQ(changes[0].dwFlags, GDT_VALID);
    EXPECT_EQ(changes[0].st.wDay, 16);
    // The picker's own date must agree with the one it sent.
    SYSTEMTIME st{};
    SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(st.wDay, 16);
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/date-picker.png"));
}

TEST_F(DatePicker, TheCalendarsOpeningAndClosingReachTheParent)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    Set(GDT_VALID, 2024, 3, 15);
    PumpPending();
    SetFocus(picker);
    // The picker is 150 wide and 24 high, so this point is 8 from its right edge and halfway down.
    ASSERT_TRUE(ui::SimulateClick(picker, POINT{142, 12}));  // on the button that opens the calendar
    ASSERT_TRUE(PumpUntil([] { return !codes.empty(); }));
    // Nothing was cleared after SetFocus, so this also requires that taking the focus sends no
    // WM_NOTIFY.
    EXPECT_EQ(codes, std::vector<UINT>{DTN_DROPDOWN});
    SendMessageW(picker, DTM_CLOSEMONTHCAL, 0, 0);
    PumpPending();
    EXPECT_EQ(codes, (std::vector<UINT>{DTN_DROPDOWN, DTN_CLOSEUP}));
    SendMessageW(picker, DTM_CLOSEMONTHCAL, 0, 0);  // closed already: nothing more
    PumpPending();
    EXPECT_EQ(codes.size(), 2u);
}

}  // namespace
}  // namespace quillon::test
