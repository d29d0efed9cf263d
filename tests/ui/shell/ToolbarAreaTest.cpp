// The toolbar area: the button kinds, check buttons toggling into action events, tooltip texts
// (cut when too long, the disabled text for a disabled button) shown by the toolbar's tooltip,
// and the tooltip relay hook (a view's tooltip over its controls: LayoutDescriptionParserTest).
#include <string>

#include "platform/ui/Buttons.h"
#include "platform/ui/Toolbar.h"
#include "tests/ui/shell/AreaTestSupport.h"
#include "ui/shell/ToolbarArea.h"
#include "ui/shell/TooltipRelay.h"

namespace uiareastest {
namespace {

// ControlProc is a plain callback with no object of its own, so it reaches the fixture's toolbar
// area through this pointer. It is set only once the toolbar window exists and cleared at the
// start of TearDown. While it is null, tooltip requests fall through to DefWindowProcW.
CToolbarArea* shownArea = nullptr;

// What the control window does for its toolbar: reflect its commands, answer its tooltip.
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A WM_COMMAND with a non-zero lParam comes from a child control, and lParam is that control's
    // window. The message goes back to the sender, moved up by OCM__BASE, so the toolbar can
    // handle its own click. Menu and accelerator commands carry 0 here and take the default path.
    if (message == WM_COMMAND && lParam)
        return SendMessageW(reinterpret_cast<HWND>(lParam), OCM__BASE + WM_COMMAND, wParam, lParam);
    // Every WM_NOTIFY structure begins with an NMHDR, so the code can be read before the full type
    // is known. Only after it matches is the cast to NMTTDISPINFOW valid.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW && shownArea) {
        auto* request = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        return shownArea->GetTooltipText(static_cast<int>(request->hdr.idFrom), request);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ToolbarAreaTest : public AreaTest {
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        // The procedure is replaced before area.Create, so messages the toolbar sends its parent
        // during creation already pass through ControlProc. The previous procedure is not kept,
        // because ControlProc ends in DefWindowProcW.
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc));
        area.SetController(&controller);
        area.SetTextProvider(&texts);
        // A failed assertion leaves SetUp here, so shownArea stays null and is never set to an
        // area without a window.
        ASSERT_NE(area.Create(parent), nullptr);
        MoveWindow(area.GetWindow(), 0, 0, 600, area.GetHeight(), TRUE);
        shownArea = &area;
    }
    void TearDown() override
    {
        shownArea = nullptr;
        AreaTest::TearDown();
    }
    BYTE State(int id) { return static_cast<BYTE>(SendMessageW(area.GetWindow(), TB_GETSTATE, id, 0)); }
    POINT Centre(int id)
    {
        // TB_GETITEMRECT takes a button index, not a command id, hence the inner
        // TB_COMMANDTOINDEX. The result is in the toolbar's client coordinates, as SimulateClick
        // and WM_MOUSEMOVE are given them below.
        RECT r{};
        SendMessageW(area.GetWindow(), TB_GETITEMRECT, SendMessageW(area.GetWindow(), TB_COMMANDTOINDEX, id, 0),
                     reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::wstring Tooltip(int id)
    {
        NMTTDISPINFOW request;
        if (!area.GetTooltipText(id, &request)) return L"<none>";
        return request.lpszText;
    }

    CToolbarArea area;
};

TEST_F(ToolbarAreaTest, KindsGiveStateAndStyle)
{
    EXPECT_GT(area.GetHeight(), 0);
    HICON icon = GetResourceIcon(20);
    // Kinds 0 and 1 are both check buttons and differ only in the checked bit. Kind 7 stands for a
    // value outside the known ones: it still gives a plain button, but with state 0, so it is not
    // enabled. The kind is also added to 10 to make the command id, giving 10, 11, 12 and 17.
    const struct {
        int kind;
        BYTE state;
        BYTE style;
    } cases[] = {{0, TBSTATE_CHECKED | TBSTATE_ENABLED, BTNS_CHECK},
                 {1, TBSTATE_ENABLED, BTNS_CHECK},
                 {2, TBSTATE_ENABLED, BTNS_BUTTON},
                 {7, 0, BTNS_BUTTON}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(area.AddIconButton(10 + c.kind, icon, c.kind, L"text"));
        TBBUTTON button;
        SendMessageW(area.GetWindow(), TB_GETBUTTON, SendMessageW(area.GetWindow(), TB_COMMANDTOINDEX, 10 + c.kind, 0),
                     reinterpret_cast<LPARAM>(&button));
        EXPECT_EQ(button.fsState, c.state);
        EXPECT_EQ(button.fsStyle, c.style);
        // An iString of -1 means the button has no label. The text passed to AddIconButton must
        // therefore not show up on the button face.
        EXPECT_EQ(button.iString, -1);
    }
    EXPECT_FALSE(area.AddIconButton(20, nullptr, 2, L"no icon"));
    EXPECT_FALSE(area.AddFileButton(21, L"/no/such.bmp", 2, L"no file"));
    EXPECT_FALSE(area.AddResourceButton(22, 202, 2, L"no module"));
    area.AddSeparator();
    // Four buttons from the table plus the separator make 5, which also proves that the three
    // refused calls above left nothing behind.
    EXPECT_EQ(SendMessageW(area.GetWindow(), TB_BUTTONCOUNT, 0, 0), 5);
    area.RemoveButton(12);
    EXPECT_EQ(SendMessageW(area.GetWindow(), TB_COMMANDTOINDEX, 12, 0), -1);
}

TEST_F(ToolbarAreaTest, CheckButtonTogglesAndSendsItsState)
{
    ASSERT_TRUE(area.AddIconButton(10, GetResourceIcon(20), CToolbarArea::kChecked, L"Show the navigation tree"));
    ASSERT_TRUE(area.AddIconButton(11, GetResourceIcon(21), CToolbarArea::kPush, L"Print"));
    quillon::test::PumpPending();
    EXPECT_EQ(State(10) & TBSTATE_CHECKED, TBSTATE_CHECKED);  // drawn pressed
    // The number sent is the state after the click, coded like the kinds: 0 is checked and 1 is
    // unchecked. The button starts checked, so the first click releases it and sends 1, the second
    // sends 0 and the third 1 again.
    for (int expected : {1, 0, 1}) {
        model.actions.clear();
        ASSERT_TRUE(quillon::ui::SimulateClick(area.GetWindow(), Centre(10)));
        ASSERT_TRUE(quillon::test::PumpUntil([&] { return !model.actions.empty(); }));
        EXPECT_EQ(model.actions[0], std::make_pair(10, expected));
    }
    model.actions.clear();
    ASSERT_TRUE(quillon::ui::SimulateClick(area.GetWindow(), Centre(11)));
    ASSERT_TRUE(quillon::test::PumpUntil([&] { return !model.actions.empty(); }));
    // A push button has no state to turn over, so its event carries the constant 2, the same
    // number as its kind in the table test.
    EXPECT_EQ(model.actions[0], std::make_pair(11, 2));
}

// A button pressed for its keyboard shortcut sends what its click sends (a check button turns over
// first); a greyed button and a command without a button take no press.
TEST_F(ToolbarAreaTest, AShortcutPressesTheButtonAsAClickDoes)
{
    ASSERT_TRUE(area.AddIconButton(CToolbarArea::kNavigationTreeCommand, GetResourceIcon(20), CToolbarArea::kChecked,
                                   L"Show the navigation tree"));
    ASSERT_TRUE(area.AddIconButton(CToolbarArea::kPrintCommand, GetResourceIcon(21), CToolbarArea::kPush, L"Print"));
    quillon::test::PumpPending();
    // The navigation button is pressed twice, going from checked to unchecked (1) and back (0).
    // That is why the state check after the loop finds it checked again.
    const std::pair<int, int> expected[] = {{CToolbarArea::kNavigationTreeCommand, 1},
                                            {CToolbarArea::kNavigationTreeCommand, 0},
                                            {CToolbarArea::kPrintCommand, 2}};
    for (const auto& [command, state] : expected) {
        model.actions.clear();
        ASSERT_TRUE(area.PressButton(command));
        ASSERT_TRUE(quillon::test::PumpUntil([&] { return !model.actions.empty(); }));
        EXPECT_EQ(model.actions[0], std::make_pair(command, state));
    }
    EXPECT_EQ(State(CToolbarArea::kNavigationTreeCommand) & TBSTATE_CHECKED, TBSTATE_CHECKED);
    area.EnableButton(CToolbarArea::kPrintCommand, false);
    model.actions.clear();
    EXPECT_FALSE(area.PressButton(CToolbarArea::kPrintCommand));
    EXPECT_FALSE(area.PressButton(42));
    // Actions may arrive through posted messages, so the queue is emptied before looking. Without
    // this, an event sent in spite of the false answer could go unnoticed.
    quillon::test::PumpPending();
    EXPECT_TRUE(model.actions.empty());
}

TEST_F(ToolbarAreaTest, TooltipTextsAreCutAndDisabledButtonsSaySo)
{
    // The text is 300 characters, and its letter changes at 250 so that the cut is visible.
    // Cutting at 255 leaves 250 times a, 5 times b and then the three dots, 258 characters in all.
    // This is more than the 80 characters of szText in the request, so lpszText has to point to
    // other storage that outlives the call.
    const std::wstring longText = std::wstring(250, L'a') + std::wstring(50, L'b');
    ASSERT_TRUE(area.AddIconButton(10, GetResourceIcon(20), CToolbarArea::kPush, longText));
    // Exactly 255 characters is the longest text that stays whole, so no dots may be added here.
    ASSERT_TRUE(area.AddIconButton(11, GetResourceIcon(21), CToolbarArea::kPush, std::wstring(255, L'c')));
    ASSERT_TRUE(area.AddIconButton(12, GetResourceIcon(22), CToolbarArea::kPush, L"Print"));
    EXPECT_EQ(Tooltip(10), longText.substr(0, 255) + L"...");
    EXPECT_EQ(Tooltip(11), std::wstring(255, L'c'));
    EXPECT_EQ(Tooltip(12), L"Print");
    area.EnableButton(12, false);
    EXPECT_EQ(Tooltip(12), L"This button is currently disabled!");
    EXPECT_EQ(Tooltip(99), L"This button is currently disabled!");  // no such button is not enabled

    // The toolbar's own tooltip asks through the control and shows the text.
    auto tip = reinterpret_cast<HWND>(SendMessageW(area.GetWindow(), TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tip, nullptr);
    // The mouse move lets the toolbar's tooltip find the button under the pointer. The timer
    // message below is then sent by hand, so the test does not have to wait for the hover delay.
    PostMessageW(area.GetWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(Centre(10).x, Centre(10).y));
    quillon::test::PumpPending();
    SendMessageW(tip, WM_TIMER, 1, 0);
    wchar_t shown[300] = {};
    GetWindowTextW(tip, shown, 300);
    EXPECT_EQ(std::wstring(shown), longText.substr(0, 255) + L"...");
}

// The relay count is kept outside any object of the fixture, so a test that stops halfway would
// hand its count to the next one. TearDown releases until the count is 0.
class TooltipRelayTest : public AreaTest {
protected:
    void TearDown() override
    {
        while (GetTooltipRelayCount() > 0) ReleaseTooltipRelay();
        AreaTest::TearDown();
    }
};

TEST_F(TooltipRelayTest, CountedHookAndRegistrations)
{
    AcquireTooltipRelay();
    AcquireTooltipRelay();
    EXPECT_TRUE(IsTooltipRelayInstalled());
    ReleaseTooltipRelay();
    EXPECT_TRUE(IsTooltipRelayInstalled());
    ReleaseTooltipRelay();
    EXPECT_FALSE(IsTooltipRelayInstalled());
    ReleaseTooltipRelay();  // at 0: nothing to remove
    EXPECT_EQ(GetTooltipRelayCount(), 0);

    // These handles are made-up values that only serve as keys. The tooltip is the key that must
    // be unique: a second window is refused for the same tooltip until the first registration has
    // been removed.
    HWND first = reinterpret_cast<HWND>(1);
    HWND second = reinterpret_cast<HWND>(2);
    HWND tooltip = reinterpret_cast<HWND>(3);
    EXPECT_TRUE(RegisterTooltipRelay(first, tooltip));
    EXPECT_FALSE(RegisterTooltipRelay(second, tooltip));
    EXPECT_TRUE(UnregisterTooltipRelay(tooltip));
    EXPECT_FALSE(UnregisterTooltipRelay(tooltip));
    EXPECT_TRUE(RegisterTooltipRelay(second, tooltip));
    EXPECT_TRUE(UnregisterTooltipRelay(tooltip));
}

}  // namespace
}  // namespace uiareastest
