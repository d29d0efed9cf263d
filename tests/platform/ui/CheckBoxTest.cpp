// Static texts that notify and check boxes: the check the caller sets and reads, and a click that turns over only an
// automatic one, each reaching the parent as BN_CLICKED.
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

int clicks = 0;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED) ++clicks;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class CheckBox : public CountedControls {};

TEST_F(CheckBox, AClickTurnsOverOnlyAnAutomaticCheckBox)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    struct Case {
        const char* what;
        DWORD style;
        WPARAM before;
        LRESULT after;
    };
    for (const Case& c : std::vector<Case>{{"automatic, off", BS_AUTOCHECKBOX, BST_UNCHECKED, BST_CHECKED},
                                           {"automatic, on", BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED},
                                           {"plain, off", BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED}}) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        HWND box = Make(WC_BUTTON, c.style, RECT{10, 10, 160, 30});
        SetWindowTextW(box, L"Alarm latched");
        SendMessageW(box, BM_SETCHECK, c.before, 0);
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.before));
        PumpPending();
        ASSERT_TRUE(ui::SimulateClick(box, POINT{8, 10}));
        ASSERT_TRUE(PumpUntil([] { return clicks > 0; }));
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), c.after);
        // A second click turns an automatic box back; a plain one stays as the caller left it.
        clicks = 0;
        ASSERT_TRUE(ui::SimulateClick(box, POINT{8, 10}));
        ASSERT_TRUE(PumpUntil([] { return clicks > 0; }));
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.style == BS_AUTOCHECKBOX ? c.before : c.after));
        DestroyWindow(box);
    }
}

TEST_F(CheckBox, AStaticTextTellsOfAClickOnlyWithTheNotifyStyle)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    HWND quiet = Make(WC_STATIC, 0, RECT{10, 10, 100, 30});
    HWND notifying = Make(WC_STATIC, SS_NOTIFY, RECT{10, 40, 100, 60});
    PumpPending();
    clicks = 0;
    ASSERT_TRUE(ui::SimulateClick(quiet, POINT{5, 5}));
    ASSERT_TRUE(ui::SimulateClick(notifying, POINT{5, 5}));
    ASSERT_TRUE(PumpUntil([] { return clicks > 0; }));
    PumpPending();
    EXPECT_EQ(clicks, 1);  // STN_CLICKED shares BN_CLICKED's code
}

}  // namespace
}  // namespace quillon::test
