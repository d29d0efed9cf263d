// The status bar's input: a click names its part to the parent, mouse moves reach the bar's own
// procedure, and a part's tooltip text shows while the mouse rests on it.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/CommonControls.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Tooltip.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Follows clicks, mouse moves and tooltips of a status bar through two replaced window procedures.
// ParentProc takes the parent's place and stores click notices in clicks; BarSubclass runs ahead
// of the bar's own procedure and logs mouse messages in seenByBar. SetUp empties both lists before
// it hooks the windows and divides the bar into three parts. The tests simulate or post input,
// pump messages until a list fills, and only then compare.
struct Click {
    UINT code;
    DWORD_PTR part;
};
std::vector<Click> clicks;
std::vector<UINT> seenByBar;
WNDPROC barProc = nullptr;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto* mouse = reinterpret_cast<const NMMOUSE*>(lParam);
        // Notifications all begin with an NMHDR, so the code can be read from any of them;
        // dwItemSpec belongs to NMMOUSE and is read only once the code shows a click.
        if (mouse->hdr.code == NM_CLICK || mouse->hdr.code == NM_RCLICK)
            clicks.push_back(Click{mouse->hdr.code, mouse->dwItemSpec});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT BarSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message is recorded and still passed on below, so watching the bar does not change how
    // it behaves.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) seenByBar.push_back(message);
    return CallWindowProcW(barProc, hwnd, message, wParam, lParam);
}

BOOL CALLBACK FindTip(HWND hwnd, LPARAM found)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    // The handle behind found stays as the caller set it when no tooltip matches; with several,
    // the last one wins, because TRUE keeps the enumeration going.
    if (std::wstring(name) == TOOLTIPS_CLASSW) *reinterpret_cast<HWND*>(found) = hwnd;
    return TRUE;
}

class StatusBarInput : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        clicks.clear();
        seenByBar.clear();
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
        bar = Make(STATUSCLASSNAMEW, SBARS_TOOLTIPS, RECT{0, 0, 10, 10});
        // These are the parts' right edges: 60, 120, and -1 for a last part that reaches the bar's
        // end.
        const int edges[] = {60, 120, -1};
        SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
        barProc =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BarSubclass)));
    }
    HWND bar = nullptr;
};

TEST_F(StatusBarInput, ClickNamesThePartToTheParent)
{
    // With edges at 60 and 120, x = 10 falls in part 0, 90 in part 1 and 150 in part 2.
    const struct {
        int x;
        bool right;
        UINT code;
        DWORD_PTR part;
    } cases[] = {{10, false, NM_CLICK, 0}, {90, false, NM_CLICK, 1}, {150, true, NM_RCLICK, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        clicks.clear();
        ASSERT_TRUE(ui::SimulateClick(bar, POINT{c.x, 10}, c.right));
        EXPECT_TRUE(PumpUntil([] { return !clicks.empty(); }));
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].code, c.code);
        EXPECT_EQ(clicks[0].part, c.part);
    }
    // The log is not emptied between the cases, so the button release from the left clicks is
    // still in it after the final right click.
    EXPECT_NE(std::find(seenByBar.begin(), seenByBar.end(), WM_LBUTTONUP), seenByBar.end());
}

TEST_F(StatusBarInput, MouseMovesReachTheBarAndShowThePartsTip)
{
    SendMessageW(bar, SB_SETTIPTEXTW, 1, reinterpret_cast<LPARAM>(L"Communication with device is in progress"));
    HWND tip = nullptr;
    // A tooltip is a top-level window rather than a child of the bar, so it is looked up among the
    // thread's windows; the owner check below ties it to this bar.
    EnumThreadWindows(GetCurrentThreadId(), FindTip, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(GetWindow(tip, GW_OWNER), bar);
    // The point x = 90 lies in part 1, the one that was given the tip text.
    PostMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(90, 10));
    EXPECT_TRUE(PumpUntil([] { return !seenByBar.empty(); }));
    EXPECT_EQ(seenByBar.front(), static_cast<UINT>(WM_MOUSEMOVE));
    SendMessageW(tip, WM_TIMER, 1, 0);  // the tooltip's delay before it shows
    EXPECT_TRUE(IsWindowVisible(tip));
    wchar_t text[128] = {};
    GetWindowTextW(tip, text, 128);
    EXPECT_EQ(std::wstring(text), L"Communication with device is in progress");
}

}  // namespace
}  // namespace quillon::test
