// The heading bar: exact gradient colours and strip edges, the painted strips, its label, its
// enabled state by the controller's permission, and nothing left behind.
#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtStaticControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// Each row gives the expected colour as a literal, so the test does not repeat the formula it
// checks.
struct StripCase {
    int strip;
    COLORREF start;
    COLORREF end;
    COLORREF color;
};

class GradientStrip : public ::testing::TestWithParam<StripCase> {};

// The colour of strip s is start + s × (end − start) / 255 for each component, in integers. As the
// last strip is 254, the blend stops just short of the end colour: red reaches 139, not 140.
TEST_P(GradientStrip, ColourIsTheTruncatedLinearBlend)
{
    const StripCase& c = GetParam();
    EXPECT_EQ(gradient_static::StripColor(c.strip, c.start, c.end), c.color) << c.strip;
}

// The components rise by 108, 49 and 26 between these two colours; the worked numbers of the rows
// below rest on those differences.
constexpr COLORREF kGreen = CFdtStaticControl::kStartColor;
constexpr COLORREF kLight = CFdtStaticControl::kEndColor;

// 0x00BBGGRR throughout: red 32, green 151, blue 64 is 0x409720.
INSTANTIATE_TEST_SUITE_P(
    Colours, GradientStrip,
    ::testing::Values(StripCase{0, kGreen, kLight, 0x409720},
                      // 127 × 108 / 255 + 32 = 85.79; 127 × 49 / 255 + 151 = 175.40; 127 × 26 / 255 + 64 = 76.94
                      StripCase{127, kGreen, kLight, RGB(85, 175, 76)},
                      // 254 × 108 / 255 + 32 = 139.57; 254 × 49 / 255 + 151 = 199.81; 254 × 26 / 255 + 64 = 89.90
                      StripCase{254, kGreen, kLight, RGB(139, 199, 89)},
                      // Falling components truncate towards zero as well: 1 × (−255) / 255 + 255 = 254.
                      StripCase{1, RGB(255, 0, 0), RGB(0, 0, 255), RGB(254, 0, 1)},
                      StripCase{254, RGB(255, 255, 255), RGB(0, 0, 0), RGB(1, 1, 1)}));

TEST(GradientStripEdges, StripsTileTheClientAreaWithoutGaps)
{
    // Widths below 255 leave some strips empty. At width 1 the strips 0 to 253 have equal left and
    // right edges and strip 254 alone covers the pixel, yet the edges must still join.
    for (int width : {1, 100, 255, 400, 1000}) {
        EXPECT_EQ(gradient_static::StripLeft(0, 5, width), 5);
        EXPECT_EQ(gradient_static::StripRight(254, 5, width), 5 + width);
        // Starts at 1 because each strip is compared with the one before it. A gap would leave an
        // unpainted line, an overlap would paint a column twice.
        for (int strip = 1; strip < 255; ++strip)
            EXPECT_EQ(gradient_static::StripLeft(strip, 5, width), gradient_static::StripRight(strip - 1, 5, width));
    }
    EXPECT_EQ(gradient_static::StripLeft(100, 0, 400), 156);  // 100 × 400 / 255 = 156.86
}

class StaticControl : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        // The controller gets its model before the bar exists, so the permission can be asked for
        // from the start.
        controller.SetEditModel(&model);
        control = std::make_unique<CFdtStaticControl>(12, view.get(), &controller);
        control->Create();
    }
    void TearDown() override
    {
        // The bar goes before the base's TearDown runs; the view it points to is still alive here
        // and goes only with the fixture.
        control.reset();
        CountedControls::TearDown();
    }
    // The colour at (x, y) as the bar paints itself.
    COLORREF PaintedAt(int x, int y)
    {
        const HDC dc = CreateCompatibleDC(nullptr);
        const HBITMAP bitmap = CreateCompatibleBitmap(dc, 400, 20);
        const HGDIOBJ former = SelectObject(dc, bitmap);
        // WM_PRINT makes the bar draw into the given context at once, without waiting for a paint
        // message; PRF_CLIENT asks for the client area.
        SendMessageW(control->GetWindow(), WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        const COLORREF color = GetPixel(dc, x, y);
        // A bitmap cannot be deleted while it is selected into a context, so the former one goes
        // back first. The pixel has to be read before this.
        SelectObject(dc, former);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return color;
    }

    // Members are destroyed in reverse order, so the model and the controller outlive whatever
    // holds a plain pointer to them.
    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtStaticControl> control;
};

TEST_F(StaticControl, IsABarOf400By20WithTheLabel)
{
    control->SetLabelText(L"Alarm settings");
    int width = 0;
    int height = 0;
    control->GetSize(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 20);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetWindow()), L"Alarm settings");
    EXPECT_EQ(control->GetTypeName(), L"FdtStaticControl");
    control->Move(3, 40);
    int x = 0;
    int y = 0;
    control->GetPosition(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 40);
}

TEST_F(StaticControl, PaintsTheGradientFromDarkToLightGreen)
{
    // Strip 0 covers x 0..1 of 400, the last strip x 398..400; the text starts 10 pixels in.
    EXPECT_EQ(PaintedAt(0, 1), RGB(32, 151, 64));
    EXPECT_EQ(PaintedAt(399, 1), RGB(139, 199, 89));
    EXPECT_EQ(control->GetGradient().GetAlignment(), 0);
    // Depends on the PaintedAt calls above: without a paint there is no font yet.
    EXPECT_NE(control->GetGradient().GetBoldFont(), nullptr) << "made at the first paint";
}

TEST_F(StaticControl, IsEnabledExactlyWhenEditingIsAllowed)
{
    // Two changes, off to on and on to off, so a bar that only ever enables or only ever disables
    // fails.
    for (bool allowed : {false, true, false}) {
        model.editAllowed = allowed;
        control->ApplyEnabled();
        EXPECT_EQ(IsWindowEnabled(control->GetWindow()) != FALSE, allowed);
    }
}

TEST_F(StaticControl, AnUpdateChangesNothing)
{
    control->SetLabelText(L"Heading");
    // The update does carry a label. The static text control takes its text from that attribute;
    // the heading must ignore it.
    control->Update(Element(L"<ControlData label='Other'/>"));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetWindow()), L"Heading");
}

}  // namespace
}  // namespace uicontrolstest
