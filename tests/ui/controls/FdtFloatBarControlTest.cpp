// The float bar: its position and state icon for values around a 4..20 mA range, an empty bar
// for an empty range or a value that is not a number, texts with their unit, and its layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/ProgressBar.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/FdtFloatBarControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PositionCase {
    double value;
    double minimum;
    double maximum;
    int position;
};

class FloatBarPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(FloatBarPosition, IsTheTruncatedShareOfTheRange)
{
    const PositionCase& c = GetParam();
    EXPECT_EQ(CFdtFloatBarControl::BarPosition(c.value, c.minimum, c.maximum), c.position)
        << c.value << " in " << c.minimum << ".." << c.maximum;
}

INSTANTIATE_TEST_SUITE_P(Values, FloatBarPosition,
                         ::testing::Values(PositionCase{12, 4, 20, 50}, PositionCase{4, 4, 20, 0},
                                           PositionCase{20, 4, 20, 100}, PositionCase{3, 4, 20, 0},
                                           PositionCase{25, 4, 20, 100}, PositionCase{12.999, 0, 100, 12},
                                           // An empty range or a value that is not a number draws an empty bar.
                                           PositionCase{5, 5, 5, 0}, PositionCase{kNaN, 4, 20, 0},
                                           PositionCase{12, kNaN, 20, 0}, PositionCase{12, 4, kNaN, 0}));

class FloatBar : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
    }
    void TearDown() override
    {
        control.reset();
        CountedControls::TearDown();
    }
    void Make(bool vertical)
    {
        control = std::make_unique<CFdtFloatBarControl>(3, view.get(), &controller);
        control->SetVertical(vertical);
        control->Create();
    }
    std::wstring TooltipOfIcon() const
    {
        const auto found = view->tooltips.find(control->GetStateIconWindow());
        return found == view->tooltips.end() ? L"" : found->second;
    }

    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtFloatBarControl> control;
};

struct UpdateCase {
    const wchar_t* value;
    int position;
    int stateKind;
    bool outOfRange;
};

TEST_F(FloatBar, LoopCurrentBetween4And20mA)
{
    Make(false);
    const UpdateCase cases[] = {
        {L"12", 50, FdtControlState::None, false},
        {L"3", 0, FdtControlState::SemanticError, true},
        {L"25", 100, FdtControlState::SemanticError, true},
        {L"4", 0, FdtControlState::None, false},
        {L"nan", 0, FdtControlState::SemanticError, true},
        {L"12.5", 53, FdtControlState::None, false},
        // A value that does not parse leaves the bar where it was.
        {L"twelve", 53, FdtControlState::SemanticError, true},
    };
    for (const UpdateCase& c : cases) {
        control->Update(Element(std::wstring(L"<ControlData unit='mA' min='4' max='20' value='") + c.value + L"'/>"));
        EXPECT_EQ(control->GetBarPosition(), c.position) << c.value;
        EXPECT_EQ(control->GetStateKind(), c.stateKind) << c.value;
        EXPECT_EQ(control->IsValueInRange(), !c.outOfRange) << c.value;
        if (c.outOfRange) {
            EXPECT_EQ(TooltipOfIcon(), L"##FdtFloatBarControl_Value_Out_Of_Range") << c.value;
        }
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetValueWindow()), std::wstring(c.value) + L"mA");
    }
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetMinimumWindow()), L"4mA");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetMaximumWindow()), L"20mA");
}

TEST_F(FloatBar, AnEmptyRangeDrawsAnEmptyBar)
{
    Make(false);
    control->Update(Element(L"<ControlData min='0' max='100' value='70'/>"));
    ASSERT_EQ(control->GetBarPosition(), 70);
    control->Update(Element(L"<ControlData min='5' max='5' value='5'/>"));
    EXPECT_EQ(control->GetBarPosition(), 0);
    EXPECT_TRUE(control->IsValueInRange());
}

TEST_F(FloatBar, MissingAttributesKeepTheTextsAndUnavailableShowsIcon29)
{
    Make(false);
    control->Update(Element(L"<ControlData unit='%' min='0' max='100' value='40'/>"));
    control->Update(Element(L"<ControlData available='0'/>"));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetValueWindow()), L"40%");
    EXPECT_EQ(control->GetBarPosition(), 40);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::NotAvailable);
}

// No node or an attribute that cannot be read ends the update quietly; what was shown stays.
TEST_F(FloatBar, AnUpdateThatCannotBeReadEndsQuietly)
{
    Make(false);
    control->Update(Element(L"<ControlData unit='%' min='0' max='100' value='40'/>"));
    EXPECT_NO_THROW(control->Update(XmlNode()));
    EXPECT_NO_THROW(control->Update(Element(L"<ControlData value='60' enabled='maybe' visible='0'/>")));
    EXPECT_EQ(control->GetBarPosition(), 60) << "the steps before the failure are applied";
    EXPECT_TRUE(IsWindowVisible(control->GetBar())) << "the ones after it are not";
}

// The attributes every control shares reach the bar's base as they reach the label button's: a
// ControlData that carries them all, then one that carries none (a help context id absent keeps
// its own). The bar keeps the modified flag as every control does; its icon has no modified state.
TEST_F(FloatBar, AnUpdateReadsEveryCommonAttribute)
{
    Make(false);
    control->Update(
        Element(L"<ControlData min='0' max='100' value='40' available='0' semanticError='Refused' refreshing='1' "
                L"modified='1' helpContextID='42' tooltip='The loop current'/>"));
    EXPECT_FALSE(control->IsAvailable());
    EXPECT_EQ(control->GetSemanticErrorText(), L"Refused");
    EXPECT_TRUE(control->IsRefreshing());
    EXPECT_TRUE(control->IsModified());
    EXPECT_EQ(control->GetHelpContextId(), 42u);
    EXPECT_EQ(view->tooltips[control->GetLabelWindow()], L"The loop current");
    control->Update(Element(L"<ControlData/>"));
    EXPECT_TRUE(control->IsAvailable());
    EXPECT_FALSE(control->HasSemanticError());
    EXPECT_FALSE(control->IsRefreshing());
    EXPECT_FALSE(control->IsModified());
    EXPECT_EQ(control->GetHelpContextId(), 42u);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::None) << "no modified state of its own";
}

TEST_F(FloatBar, HiddenWithAllItsWindows)
{
    Make(false);
    control->Update(Element(L"<ControlData min='0' max='1' value='1' visible='0'/>"));
    for (HWND window : {control->GetBar(), control->GetLabelWindow(), control->GetValueWindow(),
                        control->GetMinimumWindow(), control->GetMaximumWindow(), control->GetStateIconWindow()})
        EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(FloatBar, HorizontalAndVerticalLayouts)
{
    const int w = 160;  // the shared label width
    Make(false);
    int width = 0;
    int height = 0;
    control->GetSize(width, height);
    EXPECT_EQ(width, 21 + 2 * w + 5);
    EXPECT_EQ(height, 2 * (24 + 5) + 32);
    EXPECT_EQ(GetWindowLongW(control->GetBar(), GWL_STYLE) & PBS_VERTICAL, 0);
    control.reset();
    Make(true);
    control->GetSize(width, height);
    EXPECT_NE(GetWindowLongW(control->GetBar(), GWL_STYLE) & PBS_VERTICAL, 0);
    // The minimum text sits two font heights (8 points) above the bar's foot and is 32 high.
    EXPECT_EQ(height, 2 * (24 + 5) + w * 3 / 2 - 2 * 8 + 32);
    control->Move(10, 20);
    int x = 0;
    int y = 0;
    control->GetPosition(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

}  // namespace
}  // namespace uicontrolstest
