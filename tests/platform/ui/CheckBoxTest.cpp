// Check boxes: the check the caller sets and reads, and a click that turns over only an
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

}  // namespace
}  // namespace quillon::test
