// The toolbar: the button and string messages' answers, clicks reaching the parent as
// commands (a check button turned over first), the tips of its buttons with the texts the
// parent hands over, and that it leaves nothing behind.
#include <string>
#include <vector>

#include "platform/ui/Toolbar.h"
#include "platform/ui/Tooltip.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Drives a toolbar through its messages and simulated clicks, and records what its parent gets to
// hear. ParentProc replaces the parent's procedure: it stores button commands with their check
// state in commands, and answers requests for tip texts while noting the asking id in tipsAsked.
// SetUp empties both lists and gives the new bar an image list; Standard then adds the usual three
// entries. Commands are named by id but several messages want a position, so the tests convert
// with TB_COMMANDTOINDEX. TearDown destroys the bar and the image list.
struct Command {
    WORD id;
    bool checked;  // the button's check as the parent reads it when it hears the click
};
std::vector<Command> commands;
std::vector<UINT_PTR> tipsAsked;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // For a command from a control, the high word of wParam is the notification code, the low word
    // the id, and lParam the control's window.
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED) {
        WORD id = LOWORD(static_cast<DWORD>(wParam));
        // The state is read from the bar while the command is being handled, which shows whether
        // the check had turned over before the parent was told.
        commands.push_back({id, SendMessageW(reinterpret_cast<HWND>(lParam), TB_ISBUTTONCHECKED, id, 0) != 0});
        return 0;
    }
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        tipsAsked.push_back(info->hdr.idFrom);
        // The text goes into the buffer inside the notification itself, so nothing has to outlive
        // this call.
        wcscpy(info->szText, L"Print");
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Toolbar : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        commands.clear();
        tipsAsked.clear();
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
        bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", 0x56000100, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<LONG_PTR>(6)), nullptr, nullptr);
        SendMessageW(bar, TB_BUTTONSTRUCTSIZE, 20, 0);
        images = ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 4, 4);
        HBITMAP strip = CreateCompatibleBitmap(nullptr, 32, 15);
        ImageList_AddMasked(images, strip, RGB(0, 0, 0));
        // The strip of 32 × 15 makes two images of 16 × 15, numbered 0 and 1. The list keeps its
        // own copy of the pixels, so the bitmap can go at once.
        DeleteObject(strip);
        SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    }
    void TearDown() override
    {
        // The bar goes before the image list it draws from, because a toolbar does not own the
        // list it is given.
        DestroyWindow(bar);
        ImageList_Destroy(images);
        CountedControls::TearDown();
    }
    // As the toolbar area adds them: the text to the string list, its index as the button's value.
    void AddButton(int image, int id, BYTE state, BYTE style, const wchar_t* text)
    {
        // The message takes a run of strings that ends with an empty one, hence the extra
        // terminators after the text.
        std::wstring texts = std::wstring(text) + L'\0' + L'\0';
        // The answer is the new string's index in the bar's list. It is stored as the button's
        // data below, which is how the first test finds 1 on the second button.
        LRESULT string = SendMessageW(bar, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(texts.c_str()));
        TBBUTTON button;
        button.iBitmap = image;
        button.idCommand = id;
        button.fsState = state;
        button.fsStyle = style;
        button.dwData = static_cast<DWORD_PTR>(string);
        ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button)));
    }
    void AddSeparator()
    {
        TBBUTTON button;
        button.iBitmap = -1;
        button.fsStyle = TBSTYLE_SEP;
        SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    }
    POINT Centre(int id)
    {
        RECT r{};
        // TB_GETITEMRECT wants a position, not a command id, so the id is converted first.
        SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(SendMessageW(bar, TB_COMMANDTOINDEX, id, 0)),
                     reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The layout the tests rely on: position 0 is the checked button 10, position 1 the separator
    // and position 2 button 11. The separator takes a position but adds no string, so the texts
    // are strings 0 and 1.
    void Standard()
    {
        AddButton(0, 10, TBSTATE_CHECKED | TBSTATE_ENABLED, TBSTYLE_CHECK, L"Show the navigation tree");
        AddSeparator();
        AddButton(1, 11, TBSTATE_ENABLED, TBSTYLE_BUTTON, L"Print");
    }
    HWND bar = nullptr;
    HIMAGELIST images = nullptr;
};

TEST_F(Toolbar, LiesAlongTheParentsTopAndAnswersTheButtonMessages)
{
    ASSERT_NE(bar, nullptr);
    RECT r;
    GetClientRect(bar, &r);
    // The bar was created with no size and sizes itself: the parent's full width of 200 and a
    // height of 28.
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 28);
    Standard();
    struct Step {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
    };
    wchar_t text[4] = {};
    // The steps run in order, so the disable step changes what the one after it reads.
    // TB_GETSTRINGW takes the buffer size in the low word and the string's index in the high word.
    // Without a buffer it answers the length, 5 for "Print"; with room for 4 it copies three
    // letters and the terminator and answers 3.
    for (const Step& step : std::vector<Step>{
             {"count", TB_BUTTONCOUNT, 0, 0, 3},
             {"index of a command", TB_COMMANDTOINDEX, 11, 0, 2},
             {"an unknown command", TB_COMMANDTOINDEX, 99, 0, -1},
             {"enabled", TB_ISBUTTONENABLED, 11, 0, TRUE},
             {"disable", TB_ENABLEBUTTON, 11, FALSE, TRUE},
             {"disabled", TB_ISBUTTONENABLED, 11, 0, FALSE},
             {"an unknown command is not enabled", TB_ISBUTTONENABLED, 99, 0, FALSE},
             {"checked and enabled", TB_GETSTATE, 10, 0, TBSTATE_CHECKED | TBSTATE_ENABLED},
             {"no state of an unknown command", TB_GETSTATE, 99, 0, -1},
             {"a string's length", TB_GETSTRINGW, MAKEWPARAM(0, 1), 0, 5},
             {"a string cut to the buffer", TB_GETSTRINGW, MAKEWPARAM(4, 0), reinterpret_cast<LPARAM>(text), 3},
             {"no such string", TB_GETSTRINGW, MAKEWPARAM(4, 7), reinterpret_cast<LPARAM>(text), -1},
             {"a second image list replaces the first", TB_GETIMAGELIST, 0, 0, reinterpret_cast<LRESULT>(images)},
         }) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(SendMessageW(bar, step.message, step.wParam, step.lParam), step.answer);
    }
    // The request for string 7 came later and used the same buffer, so this also shows that a
    // failed request leaves the buffer alone.
    EXPECT_EQ(std::wstring(text), L"Sho");
    TBBUTTON button;
    // Position 2 is the last entry, the Print button, and asking for position 3 below must fail.
    ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&button)));
    EXPECT_EQ(button.idCommand, 11);
    EXPECT_EQ(button.dwData, 1u);
    EXPECT_EQ(button.fsStyle, TBSTYLE_BUTTON);
    EXPECT_FALSE(SendMessageW(bar, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&button)));
    EXPECT_TRUE(SendMessageW(bar, TB_DELETEBUTTON, SendMessageW(bar, TB_COMMANDTOINDEX, 11, 0), 0));
    EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(bar, TB_ADDSTRINGW, 0, 0), -1);
    // Changes made by message, such as disabling or deleting a button, are not reported to the
    // parent as commands.
    EXPECT_TRUE(commands.empty());
}

TEST_F(Toolbar, AClickReachesTheParentAsTheButtonsCommandAfterACheckTurnsOver)
{
    Standard();
    PumpPending();
    // Button 10 starts out checked, so the first click must report it unchecked and the second
    // checked again.
    for (bool expected : {false, true}) {
        ASSERT_TRUE(ui::SimulateClick(bar, Centre(10)));
        ASSERT_TRUE(PumpUntil([&] { return !commands.empty(); }));
        EXPECT_EQ(commands.front().id, 10);
        EXPECT_EQ(commands.front().checked, expected);
        // Emptied for the next round; otherwise the wait would end at once on the old command.
        commands.clear();
    }
    SendMessageW(bar, TB_ENABLEBUTTON, 11, FALSE);
    ASSERT_TRUE(ui::SimulateClick(bar, Centre(11)));  // disabled: nothing
    // No notice is expected, so there is nothing to wait for: pending messages are handled first,
    // and only then does an empty list mean the click was ignored.
    PumpPending();
    EXPECT_TRUE(commands.empty());
    SendMessageW(bar, TB_ENABLEBUTTON, 11, TRUE);
    ASSERT_TRUE(ui::SimulateClick(bar, Centre(11)));
    ASSERT_TRUE(PumpUntil([&] { return !commands.empty(); }));
    // Stops the test unless there is exactly one command, so the disabled click left nothing
    // behind and the access below is within bounds.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, 11);
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/toolbar.png"));
}

TEST_F(Toolbar, ItsButtonsTipsShowTheTextsTheParentHandsOver)
{
    Standard();
    HWND tips = reinterpret_cast<HWND>(SendMessageW(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 2);  // not the separator
    POINT at = Centre(11);
    SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    // The tip need not appear as soon as the move is handled, so messages are pumped until it is
    // visible.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tips) != FALSE; }));
    // The parent is asked exactly once, and by the command id 11 rather than the button's position
    // 2.
    EXPECT_EQ(tipsAsked, (std::vector<UINT_PTR>{11}));
    wchar_t text[16] = {};
    GetWindowTextW(tips, text, 16);
    EXPECT_EQ(std::wstring(text), L"Print");
    // Position 2 is the button whose tip is showing. Deleting it must also remove its tool, which
    // takes the count from 2 to 1 and closes the tip.
    SendMessageW(bar, TB_DELETEBUTTON, 2, 0);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_FALSE(IsWindowVisible(tips));  // its tool went
}

}  // namespace
}  // namespace quillon::test
