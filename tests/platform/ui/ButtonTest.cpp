// Radio groups, image buttons and the default push button: the answers to the button messages,
// a click on an automatic radio button that checks it and clears the rest of its group only,
// each click reaching the parent as BN_CLICKED, and that nothing is left behind.
#include <utility>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Global because the window procedure that fills it is a plain function with no access to the
// fixture. It outlives a single test, so it is cleared before each action whose clicks are
// checked.
std::vector<std::pair<WORD, WORD>> clicks;  // control id, code

// Takes the place of the parent's own window procedure. It only records WM_COMMAND and still hands
// every message to the default handling, so the parent otherwise acts as a plain window.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        clicks.emplace_back(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Button : public CountedControls {
protected:
    // Despite the name it creates whatever button type the style asks for; the arrow key test also
    // gets its push button here. For a child window the menu argument carries the control id,
    // which comes back in WM_COMMAND.
    HWND Radio(int id, DWORD style, int y)
    {
        HWND radio = CreateWindowExW(0, WC_BUTTON, L"Choice", WS_CHILD | WS_VISIBLE | style, 10, y, 120, 16, parent,
                                     reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
        return radio;
    }
    // The answers keep the order of the handles, so a whole row of buttons compares with one list,
    // 1 for checked and 0 for unchecked.
    std::vector<LRESULT> Checks(const std::vector<HWND>& buttons)
    {
        std::vector<LRESULT> checks;
        for (HWND button : buttons) checks.push_back(SendMessageW(button, BM_GETCHECK, 0, 0));
        return checks;
    }
};

TEST_F(Button, AClickOnAnAutomaticRadioButtonChecksItAloneInItsGroup)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    MoveWindow(parent, 0, 0, 200, 140, TRUE);
    // Two groups: three automatic buttons, then one that starts a group of its own, then a plain one.
    std::vector<HWND> buttons = {Radio(11, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0),
                                 Radio(12, BS_AUTORADIOBUTTON, 20), Radio(13, BS_AUTORADIOBUTTON, 40),
                                 Radio(14, BS_AUTORADIOBUTTON | WS_GROUP, 60), Radio(15, BS_RADIOBUTTON, 80)};
    // Each group starts with one checked button. The one at index 3 must stay checked through all
    // the cases, which shows that a click does not reach across WS_GROUP.
    SendMessageW(buttons[0], BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(buttons[3], BM_SETCHECK, BST_CHECKED, 0);
    // Masked, because the answer may carry other dialog code bits as well.
    EXPECT_EQ(SendMessageW(buttons[1], WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON, DLGC_RADIOBUTTON);
    PumpPending();
    struct Case {
        const char* what;
        size_t clicked;
        std::vector<LRESULT> checks;  // afterwards
    };
    // Each case starts from the checks the one before it left. Clicking the button that is already
    // checked still has to notify the parent, and the plain radio button notifies without changing
    // its own check.
    const std::vector<Case> cases = {
        {"the second of the first group", 1, {0, 1, 0, 1, 0}},
        {"the third", 2, {0, 0, 1, 1, 0}},
        {"the checked one stays checked", 2, {0, 0, 1, 1, 0}},
        {"a plain radio button is the parent's to check", 4, {0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the wait below would end at once on the previous case's click.
        clicks.clear();
        ASSERT_TRUE(ui::SimulateClick(buttons[c.clicked], POINT{6, 8}));
        ASSERT_TRUE(PumpUntil([] { return !clicks.empty(); }));
        // Comparing the whole list also rules out a second notification. The ids run on from 11 in
        // the order of the vector, so index 2 must report id 13.
        EXPECT_EQ(clicks, (std::vector<std::pair<WORD, WORD>>{{static_cast<WORD>(11 + c.clicked), BN_CLICKED}}));
        EXPECT_EQ(Checks(buttons), c.checks);
    }
    // The checked button of a group is the one the tab key reaches.
    EXPECT_FALSE(GetWindowLongPtrW(buttons[0], GWL_STYLE) & WS_TABSTOP);
    // This button was created without WS_TABSTOP, so the style must have moved here along with the
    // check.
    EXPECT_TRUE(GetWindowLongPtrW(buttons[2], GWL_STYLE) & WS_TABSTOP);
    // BM_CLICK is a click too; a disabled button takes none.
    clicks.clear();
    // Sent directly, so the check and the notification are complete on return and no pumping is
    // needed.
    SendMessageW(buttons[0], BM_CLICK, 0, 0);
    EXPECT_EQ(Checks(buttons), (std::vector<LRESULT>{1, 0, 0, 1, 0}));
    EnableWindow(buttons[1], FALSE);
    SendMessageW(buttons[1], BM_CLICK, 0, 0);
    EXPECT_EQ(Checks(buttons), (std::vector<LRESULT>{1, 0, 0, 1, 0}));
    // The one entry comes from the enabled button; the disabled one must add none.
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(Button, ImagesAndTheDefaultLookAnswerAsSet)
{
    HWND button = Make(WC_BUTTON, BS_PUSHBUTTON, RECT{10, 10, 110, 34});
    SetWindowTextW(button, L"Apply");
    BITMAPINFO info;
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = 16;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP first = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP second = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    struct Step {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
    };
    // LPARAM and LRESULT are the same integer type, so one conversion serves both the argument and
    // the answer column.
    const auto handle = [](HBITMAP b) { return reinterpret_cast<LRESULT>(b); };
    // The steps build on each other. Setting an image answers the one it replaces, so the caller
    // can get its handle back, and asking for an icon while a bitmap is set answers 0. Each
    // BM_SETSTYLE repeats BS_BITMAP because the message replaces the button styles instead of
    // adding to them.
    const std::vector<Step> steps = {
        {"no image at first", BM_GETIMAGE, IMAGE_BITMAP, 0, 0},
        {"the image style", BM_SETSTYLE, BS_PUSHBUTTON | BS_BITMAP, TRUE, 0},
        {"an image", BM_SETIMAGE, IMAGE_BITMAP, handle(first), 0},
        {"read back", BM_GETIMAGE, IMAGE_BITMAP, 0, handle(first)},
        {"not as an icon", BM_GETIMAGE, IMAGE_ICON, 0, 0},
        {"another image answers the first", BM_SETIMAGE, IMAGE_BITMAP, handle(second), handle(first)},
        {"no other type", BM_SETIMAGE, 7, handle(first), 0},
        {"a push button is no default button", WM_GETDLGCODE, 0, 0, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {"the default look", BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_BITMAP, TRUE, 0},
        {"is a default button", WM_GETDLGCODE, 0, 0, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {"and back", BM_SETSTYLE, BS_PUSHBUTTON | BS_BITMAP, TRUE, 0},
        {"is none again", WM_GETDLGCODE, 0, 0, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(SendMessageW(button, step.message, step.wParam, step.lParam), step.answer);
        PumpPending();
    }
    // The low word holds the button styles. BS_PUSHBUTTON is 0, so only BS_BITMAP may remain once
    // the default look has been taken back.
    EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & 0xFFFF, static_cast<LONG_PTR>(BS_BITMAP));
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/bitmap-button.png"));
    // The images stay the caller's: deleting them leaves the button standing.
    DestroyWindow(button);
    // DeleteObject fails on a handle that is no longer valid, so success shows that the button did
    // not delete the image itself.
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
}

TEST_F(Button, ArrowKeysMoveWithinTheGroupAndChooseTheRadioButtonReached)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    // The push button's WS_GROUP ends the radio group after three, so moving down from index 2 has
    // to wrap to index 0.
    std::vector<HWND> buttons = {Radio(11, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0), Radio(12, BS_AUTORADIOBUTTON, 20),
                                 Radio(13, BS_AUTORADIOBUTTON, 40), Radio(14, BS_PUSHBUTTON | WS_GROUP, 60)};
    SendMessageW(buttons[0], BM_SETCHECK, BST_CHECKED, 0);
    PumpPending();
    // Keys are sent to whichever window has the focus, so the first case needs a known start;
    // later ones go on from where the last key left it.
    SetFocus(buttons[0]);
    struct Case {
        const char* what;
        int key;
        HWND focus;  // afterwards
        std::vector<LRESULT> checks;
    };
    const std::vector<Case> cases = {
        {"down to the second", VK_DOWN, buttons[1], {0, 1, 0, 0}},
        {"right to the third", VK_RIGHT, buttons[2], {0, 0, 1, 0}},
        {"round to the first, not out of the group", VK_DOWN, buttons[0], {1, 0, 0, 0}},
        {"back round to the third", VK_UP, buttons[2], {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        ASSERT_TRUE(ui::SimulateKey(GetFocus(), c.key));
        // The wait relies on the arrow key itself producing a click, since reaching an automatic
        // radio button this way also chooses it.
        ASSERT_TRUE(PumpUntil([] { return !clicks.empty(); }, parent));
        EXPECT_EQ(GetFocus(), c.focus);
        EXPECT_EQ(Checks(buttons), c.checks);
        // Only the code of the latest notification is checked here, not its id or how many
        // arrived.
        EXPECT_EQ(clicks.back().second, BN_CLICKED);
    }
}

}  // namespace
}  // namespace quillon::test
