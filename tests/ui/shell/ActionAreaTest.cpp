// The action area: the right and left groups of buttons, auto-sized buttons, clicks and Enter as
// action events, the help icon, and the picture scaled into the strip.
#include <string>

#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "tests/ui/shell/AreaTestSupport.h"
#include "ui/shell/ActionArea.h"

namespace uiareastest {
namespace {

// Puts an action area of known width into the frame of AreaTest. The base set-up must run first,
// as it supplies the parent window and connects the controller to the recording model. Being a
// member of the derived class, the area is destroyed before the controller it points to.
class ActionAreaTest : public AreaTest {
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        ASSERT_NE(area.Create(parent), nullptr);
        area.SetController(&controller);
        // Expected positions below are worked out from this width: the right margin of 10 puts the
        // right edge of the last button at 590.
        Resize(600);
    }
    void Resize(int width) { MoveWindow(area.GetWindow(), 0, 0, width, area.GetHeight(), TRUE); }
    RECT Button(int id) { return RectInParent(area.GetActionWindow(id)); }

    CActionArea area;
};

// The newest button takes the right end and pushes earlier ones left. With two 80-pixel buttons,
// Cancel covers 510 to 590 and OK ends at 500. A second button with a used id is refused.
TEST_F(ActionAreaTest, RightGroupEndsAtTheRightEdgeInTheOrderAdded)
{
    ASSERT_GT(area.GetHeight(), 28);
    ASSERT_TRUE(area.AddAction(100, L"OK", CActionArea::kRight, RECT{0, 0, 80, 28}));
    ASSERT_TRUE(area.AddAction(200, L"Cancel", CActionArea::kRight, RECT{0, 0, 80, 28}));
    EXPECT_FALSE(area.AddAction(200, L"Again", CActionArea::kRight, RECT{0, 0, 80, 28}));
    // Buttons are centred vertically: half the strip less half the button height of 28.
    const int top = area.GetHeight() / 2 - 14;
    EXPECT_EQ(Button(200).right, 590);
    EXPECT_EQ(Button(100).right, Button(200).left - 10);
    EXPECT_EQ(Button(100).top, top);
    ASSERT_TRUE(area.AddAction(300, L"Apply", CActionArea::kRight, RECT{0, 0, 80, 28}));
    EXPECT_EQ(Button(300).right, 590);
    EXPECT_EQ(Button(200).right, Button(300).left - 10);

    // The help icon takes the right end; the group moves left by its width and a gap.
    const int before = Button(300).left;
    area.ShowHelpButton(true);
    const RECT icon = RectInParent(area.GetHelpWindow());
    EXPECT_TRUE(IsWindowVisible(area.GetHelpWindow()));
    EXPECT_EQ(icon.right, 590);
    EXPECT_EQ(Button(300).left, before - (icon.right - icon.left) - 10);
    // TRUE means the icon handled the message itself, so default processing does not set the
    // cursor again.
    EXPECT_EQ(SendMessageW(area.GetHelpWindow(), WM_SETCURSOR, reinterpret_cast<WPARAM>(area.GetHelpWindow()), 0),
              TRUE);

    EXPECT_TRUE(area.RemoveAction(300));
    EXPECT_FALSE(area.RemoveAction(300));
    EXPECT_EQ(area.GetActionWindow(300), nullptr);
}

TEST_F(ActionAreaTest, LeftButtonNearTheRightGroupIsHiddenUntilThereIsRoom)
{
    ASSERT_TRUE(area.AddAction(400, L"Close", CActionArea::kRight, RECT{0, 0, 100, 28}));
    ASSERT_TRUE(area.AddAction(1, L"First", CActionArea::kLeft, RECT{0, 0, 200, 28}));
    ASSERT_TRUE(area.AddAction(2, L"Second", CActionArea::kLeft, RECT{0, 0, 200, 28}));
    // Right group from 480; room 460: the first (10..210) fits, the second (220..420) too.
    EXPECT_EQ(Button(1).left, 10);
    EXPECT_EQ(Button(2).left, 220);
    EXPECT_TRUE(IsWindowVisible(area.GetActionWindow(2)));
    // The right button now starts at 420, which leaves room up to 390 after two gaps. The first
    // button ends at 210 and stays, the second would end at 420 and is hidden. It is not removed,
    // so widening the strip brings it back.
    Resize(530);  // right group from 410, room 390
    EXPECT_TRUE(IsWindowVisible(area.GetActionWindow(1)));
    EXPECT_FALSE(IsWindowVisible(area.GetActionWindow(2)));
    Resize(600);
    EXPECT_TRUE(IsWindowVisible(area.GetActionWindow(2)));
}

TEST_F(ActionAreaTest, AutoSizeGivesAtLeastAHundredPixels)
{
    ASSERT_TRUE(area.AddActionAutoSize(1, L"OK", CActionArea::kLeft, true));
    const std::wstring longText(40, L'W');
    ASSERT_TRUE(area.AddActionAutoSize(2, longText, CActionArea::kLeft, true));
    ASSERT_TRUE(area.AddActionAutoSize(3, longText, CActionArea::kLeft, false));
    // Measures the text in the font the expected width is based on. The old font has to be
    // selected back before the device context is released.
    HDC dc = GetDC(area.GetWindow());
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, longText.c_str(), static_cast<int>(longText.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(area.GetWindow(), dc);
    // Without this the long text could fall under the minimum of 100, and the second and third
    // cases would no longer differ.
    ASSERT_GT(size.cx, 100);
    // The long text gets its measured width plus 10 only when the last argument is true; with
    // false it stays at 100.
    const struct {
        int id;
        LONG width;
    } cases[] = {{1, 100}, {2, size.cx + 10}, {3, 100}};
    for (const auto& c : cases) {
        const RECT r = Button(c.id);
        EXPECT_EQ(r.right - r.left, c.width) << c.id;
        EXPECT_EQ(r.bottom - r.top, 28) << c.id;
    }
    wchar_t text[64] = {};
    EXPECT_TRUE(area.SetActionText(1, L"Done"));
    GetWindowTextW(area.GetActionWindow(1), text, 64);
    EXPECT_EQ(std::wstring(text), L"Done");
    EXPECT_FALSE(area.SetActionText(9, L"Done"));
}

TEST_F(ActionAreaTest, ClickAndEnterRaiseTheActionEvent)
{
    ASSERT_TRUE(area.AddAction(400, L"Close", CActionArea::kRight, RECT{0, 0, 100, 28}));
    HWND button = area.GetActionWindow(400);
    ASSERT_TRUE(quillon::ui::SimulateClick(button, POINT{10, 10}));
    EXPECT_TRUE(quillon::test::PumpUntil([&] { return model.actions.size() == 1; }));
    EXPECT_EQ(model.actions.back(), std::make_pair(400, 2));

    // Focus switches the default-button style on and losing it switches the style off, as checked
    // after the focus moves to the parent.
    SetFocus(button);
    EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & BS_DEFPUSHBUTTON, BS_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    ASSERT_TRUE(quillon::ui::SimulateKey(button, VK_RETURN));
    // Waits for at least two events, then drains the queue before the exact count. A second event
    // caused by the same key press would otherwise arrive unnoticed.
    EXPECT_TRUE(quillon::test::PumpUntil([&] { return model.actions.size() >= 2; }));
    quillon::test::PumpPending();
    EXPECT_EQ(model.actions.size(), 2u) << "Enter is one click";
    EXPECT_EQ(model.actions.back(), std::make_pair(400, 2));
    SetFocus(parent);
    EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & BS_DEFPUSHBUTTON, 0);

    area.EnableAction(400, 0);
    EXPECT_FALSE(IsWindowEnabled(button));
    area.EnableAllActions(1);
    EXPECT_TRUE(IsWindowEnabled(button));
    area.EnableAction(400, 2);  // only exactly 1 enables
    EXPECT_FALSE(IsWindowEnabled(button));
}

TEST_F(ActionAreaTest, HelpIconClickAsksForTheHelpOfTheShownView)
{
    area.ShowHelpButton(true);
    // Sends the notification a static control gives its parent on a click. SendMessageW returns
    // only after it is handled, so no pumping is needed. No view is shown in this fixture, hence
    // the zeros.
    SendMessageW(area.GetWindow(), WM_COMMAND, MAKEWPARAM(0, STN_CLICKED),
                 reinterpret_cast<LPARAM>(area.GetHelpWindow()));
    ASSERT_EQ(model.helps.size(), 1u);
    EXPECT_EQ(model.helps[0], std::make_pair(0, 0UL));
}

TEST_F(ActionAreaTest, PictureIsScaledIntoTheStrip)
{
    ASSERT_TRUE(area.AddAction(400, L"Close", CActionArea::kRight, RECT{0, 0, 100, 28}));
    // The picture keeps a margin of 10 above and below.
    const int limit = area.GetHeight() - 20;
    ASSERT_GT(limit, 10);
    // Only the first case is too tall: its factor is 5, so with a limit of 40 a picture of 100 by
    // 200 becomes 20 by 40. The others keep their size, as pictures are never enlarged.
    const struct {
        int width, height;
    } cases[] = {{limit * 5 / 2, limit * 5}, {8, limit / 2}, {20, limit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const std::string file = WriteBitmapFile("picture.bmp", c.width, c.height, 0x00336699, 0x00FF00FF);
        ASSERT_TRUE(area.SetBitmapFile(Utf8ToWide(file)));
        const double factor = c.height > limit ? static_cast<double>(c.height) / limit : 1.0;
        const RECT r = area.GetPictureRect();
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 10);
        EXPECT_EQ(r.right - r.left, static_cast<LONG>(c.width / factor));
        EXPECT_EQ(r.bottom - r.top, static_cast<LONG>(c.height / factor));
        // The transparent colour is that of the top-left pixel, which WriteBitmapFile sets apart
        // from the fill.
        EXPECT_EQ(area.GetTransparentColour(), 0x00FF00FFu);
    }
    // The left group starts after the picture.
    ASSERT_TRUE(area.AddAction(1, L"Left", CActionArea::kLeft, RECT{0, 0, 60, 28}));
    // The last picture is 20 wide, so the button starts at 20 + 13 + 10 = 43.
    EXPECT_EQ(Button(1).left, (area.GetPictureRect().right - 10) + 13 + 10);
    EXPECT_FALSE(area.SetBitmapFile(L"/no/such/picture.bmp"));
    // A file that cannot be loaded leaves the area in bitmap mode.
    EXPECT_EQ(area.GetPictureMode(), CActionArea::kBitmapPicture);
}

}  // namespace
}  // namespace uiareastest
