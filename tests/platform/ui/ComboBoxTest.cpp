// The drop-down list combo box: the list messages' answers, the person's choice reaching the
// parent as its notifications in order, and that it leaves nothing behind.
#include <string>
#include <vector>

#include "platform/ui/ComboBox.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Drives a drop-down list by messages and simulated input, and compares its answers and the codes
// its parent receives. The fixture makes a fresh box for each test; a test that wants the codes
// puts ParentProc on the parent, which appends them to this shared vector. Codes gather from then
// on, so a test clears the vector after giving the focus when it wants just what follows.
std::vector<WORD> notifications;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the control's id and the high word the notification code; commands
    // from other ids are not recorded.
    if (message == WM_COMMAND && LOWORD(static_cast<DWORD>(wParam)) == 5) notifications.push_back(HIWORD(static_cast<DWORD>(wParam)));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ComboBox : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        // The vector outlives the fixture, so codes from an earlier test would otherwise still be
        // in it.
        notifications.clear();
        combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP, RECT{10, 10, 160, 34});
    }
    LRESULT Add(const wchar_t* text) { return SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
    // Asks for the length first and sizes the string to it; the terminator that CB_GETLBTEXT
    // writes lands on the string's own. The index must name an item, since CB_ERR is -1 and would
    // become an enormous length.
    std::wstring Text(int index)
    {
        std::wstring text(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0)), L'\0');
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        return text;
    }

    HWND combo = nullptr;
};

// One message with the answer it must give. Rows run in order on the same box, so each starts from
// what the rows above left.
struct Step {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
    LRESULT selected;  // CB_GETCURSEL afterwards
};

TEST_F(ComboBox, ListMessagesAnswerAsTheCallersExpect)
{
    ASSERT_NE(combo, nullptr);
    // Traced: Off and On are added and index 1, On, is selected. Auto inserted at 0 makes the list
    // Auto, Off, On, so the selection becomes 2 and still means On. Index 3 is then the first one
    // past the end.
    const std::vector<Step> steps = {
        {"empty list selects nothing", CB_GETCURSEL, 0, 0, CB_ERR, CB_ERR},
        {"first added is index 0", CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Off"), 0, CB_ERR},
        {"second added is index 1", CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"On"), 1, CB_ERR},
        {"select", CB_SETCURSEL, 1, 0, 1, 1},
        {"insert before the selection moves it", CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"Auto"), 0, 2},
        {"item data", CB_SETITEMDATA, 2, 42, TRUE, 2},
        {"item data read back", CB_GETITEMDATA, 2, 0, 42, 2},
        {"no item data past the end", CB_GETITEMDATA, 3, 0, CB_ERR, 2},
        {"count", CB_GETCOUNT, 0, 0, 3, 2},
        {"no text past the end", CB_GETLBTEXTLEN, 9, 0, CB_ERR, 2},
        {"selecting past the end clears", CB_SETCURSEL, 7, 0, CB_ERR, CB_ERR},
        {"select again", CB_SETCURSEL, 0, 0, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(SendMessageW(combo, step.message, step.wParam, step.lParam), step.answer);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), step.selected);
    }
    EXPECT_EQ(Text(0), L"Auto");
    EXPECT_EQ(Text(2), L"On");
    EXPECT_TRUE(notifications.empty());  // the caller's own changes are not the person's choice
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ComboBox, ThePersonsChoiceReachesTheParentAsSelChangeThenSelEndOk)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    for (const wchar_t* text : {L"Off", L"On", L"Auto"}) Add(text);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    PumpPending();
    SetFocus(combo);
    notifications.clear();  // CBN_SETFOCUS
    // From Off at index 0, one Down chooses On at index 1. The wait ends at two codes; the
    // comparison then settles which they are and their order.
    ASSERT_TRUE(ui::SimulateKey(combo, VK_DOWN));
    ASSERT_TRUE(PumpUntil([] { return notifications.size() >= 2; }));
    EXPECT_EQ(notifications, (std::vector<WORD>{CBN_SELCHANGE, CBN_SELENDOK}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/combo-box.png"));
}

TEST_F(ComboBox, OpeningAndClosingTheListReachTheParent)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    Add(L"Off");
    PumpPending();
    SetFocus(combo);
    notifications.clear();  // CBN_SETFOCUS
    // The answer to CB_SHOWDROPDOWN does not tell whether the list is open, so CB_GETDROPPEDSTATE
    // is asked after each call.
    EXPECT_TRUE(SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0));
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0));
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    ASSERT_TRUE(PumpUntil([] { return notifications.size() >= 2; }));
    EXPECT_EQ(notifications, (std::vector<WORD>{CBN_DROPDOWN, CBN_CLOSEUP}));
}

TEST_F(ComboBox, FocusComesAndGoesAsNotificationsAndHeightsAnswerAsSet)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    Add(L"Off");
    PumpPending();
    // The vector is not cleared after this, so CBN_SETFOCUS counts as the first of the four codes
    // awaited.
    SetFocus(combo);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    SetFocus(parent);
    ASSERT_TRUE(PumpUntil([] { return notifications.size() >= 4; }));
    EXPECT_EQ(notifications, (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_CLOSEUP, CBN_KILLFOCUS}));

    // An index of -1 means the field that is always seen, 0 the rows of the list; the two heights
    // are kept apart.
    LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    LRESULT item = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
    EXPECT_GT(item, 8);
    EXPECT_GE(field, item);
    // Setting answers 0 and the next row reads the value back: 20 for the field, 17 for the rows.
    // A height of 256 is refused, and index 5 does not exist in a list of one item.
    const std::vector<Step> steps = {
        {"the field's height", CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 20, 0, 0},
        {"read back", CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0, 20, 0},
        {"the items' height", CB_SETITEMHEIGHT, 0, 17, 0, 0},
        {"read back", CB_GETITEMHEIGHT, 0, 0, 17, 0},
        {"too high", CB_SETITEMHEIGHT, 0, 256, CB_ERR, 0},
        {"no such item", CB_GETITEMHEIGHT, 5, 0, CB_ERR, 0},
    };
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(SendMessageW(combo, step.message, step.wParam, step.lParam), step.answer);
    }
    // Seven rows of the field, as the list is opened, keep the field itself its own height.
    MoveWindow(combo, 10, 10, 150, 7 * 20, TRUE);
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/combo-box-rows.png"));
}

}  // namespace
}  // namespace quillon::test
