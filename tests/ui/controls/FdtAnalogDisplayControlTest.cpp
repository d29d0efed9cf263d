// The analog display: precision from the edit format, values on the gauge, a value that is not
// a number, the validator's state icon, hiding and the unit's width.
#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/EditFormat.h"
#include "ui/controls/FdtAnalogDisplayControl.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// One format text and what parsing it should give. In rows with recognised false the other numbers
// are placeholders, because the test returns before it compares them.
struct FormatCase {
    const wchar_t* format;
    bool recognised;
    int kind;
    int width;      // -1: none
    int precision;  // -1: none
};

class EditFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EditFormats, GiveKindAndWidths)
{
    const FormatCase& c = GetParam();
    const auto parsed = ParseEditFormat(c.format);
    ASSERT_EQ(parsed.has_value(), c.recognised) << c.format;
    // Past the ASSERT an empty result is the expected one, and there is nothing to dereference.
    if (!parsed) return;
    EXPECT_EQ(parsed->kind, c.kind);
    // Width and precision are optional, and -1 stands for a missing one: "%8.3f" gives 8 and 3,
    // "%5d" gives 5 and -1, "%.2f" gives -1 and 2.
    EXPECT_EQ(parsed->width ? static_cast<int>(*parsed->width) : -1, c.width);
    EXPECT_EQ(parsed->precision ? static_cast<int>(*parsed->precision) : -1, c.precision);
}

INSTANTIATE_TEST_SUITE_P(Formats, EditFormats,
                         ::testing::Values(FormatCase{L"%8.3f", true, EditFormatKind::Floating, 8, 3},
                                           FormatCase{L"%.2f", true, EditFormatKind::Floating, -1, 2},
                                           FormatCase{L"%f", true, EditFormatKind::Floating, -1, -1},
                                           FormatCase{L"%5d", true, EditFormatKind::Decimal, 5, -1},
                                           FormatCase{L"%d", true, EditFormatKind::Decimal, -1, -1},
                                           FormatCase{L"%4X", true, EditFormatKind::Hexadecimal, 4, -1},
                                           FormatCase{L"%x", true, EditFormatKind::Hexadecimal, -1, -1},
                                           // Matched whole and case-sensitively.
                                           FormatCase{L"%.2F", false, 0, -1, -1}, FormatCase{L" %d", false, 0, -1, -1},
                                           FormatCase{L"%.2fx", false, 0, -1, -1},
                                           FormatCase{L"%s", false, 0, -1, -1}));

class AnalogDisplay : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        control = std::make_unique<CFdtAnalogDisplayControl>(6, view.get(), &controller);
        // Construction and window creation are separate steps; the tests read the gauge, label,
        // unit and icon windows, so Create has to run here.
        control->Create();
    }
    void TearDown() override
    {
        // The control holds raw pointers to the view and the controller, so it is released
        // explicitly before the base takes its own things down.
        control.reset();
        CountedControls::TearDown();
    }
    // The attributes go into the ControlData tag and inner between the tags, which is where the
    // tests put a Validator element.
    void Update(const std::wstring& attributes, const std::wstring& inner = L"")
    {
        control->Update(Element(L"<ControlData " + attributes + L">" + inner + L"</ControlData>"));
    }

    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtAnalogDisplayControl> control;
};

// A precision, once set, stays until a floating format with its own precision replaces it; other
// formats leave it alone.
TEST_F(AnalogDisplay, PrecisionComesFromAFloatingEditFormatOnly)
{
    struct Step {
        const wchar_t* format;
        int precision;
    };
    EXPECT_EQ(control->GetPrecision(), 0);
    // All steps run on one control, so each expectation depends on the steps before it. "%6.2f"
    // sets 2; "%d" is no floating format and "%8f" names no precision, so 2 remains; "%.3f" sets
    // 3, which the unrecognised and the empty text leave standing.
    for (const Step& step : {Step{L"%d", 0}, Step{L"%X", 0}, Step{L"%6.2f", 2}, Step{L"%d", 2}, Step{L"%8f", 2},
                             Step{L"%.3f", 3}, Step{L"whatever", 3}, Step{L"", 3}}) {
        Update(std::wstring(L"value='1' editFormat='") + step.format + L"'");
        EXPECT_EQ(control->GetPrecision(), step.precision) << step.format;
    }
    // The last step's value 1 is shown with the remaining precision of 3.
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetGauge()), L"1.000") << "the gauge shows the decimals";
}

TEST_F(AnalogDisplay, ValuesReachTheGaugeAndANonNumberEndsTheUpdate)
{
    Update(L"value='41.5' label='Gas' unit='%LEL'");
    EXPECT_DOUBLE_EQ(control->GetGaugeValue(), 41.5);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Gas");
    // The value is not a number, and that stops the update before the label and the format are
    // applied: the label stays "Gas" and the precision stays 0 instead of 2.
    Update(L"value='abc' label='Other' editFormat='%.2f'");
    EXPECT_DOUBLE_EQ(control->GetGaugeValue(), 41.5);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Gas");
    EXPECT_EQ(control->GetPrecision(), 0);
}

TEST_F(AnalogDisplay, AValueOutsideTheValidatorShowsIcon30WithTheRangeText)
{
    // Unbound, the provider answers with the built-in English texts.
    CTextProvider texts;
    // The controller outlives this local object, so the pointer is taken back at the end of the
    // test. The checks in between are EXPECTs, which do not leave the function when they fail.
    controller.SetTextProvider(&texts);
    const std::wstring validator = L"<Validator type='numericRange_double' min='0' max='100'/>";
    // 120 lies above the maximum of 100 and 50 lies inside the range, so the same validator first
    // sets the error state and then clears it.
    Update(L"value='120'", validator);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Numeric value must be within 0 and 100");
    Update(L"value='50'", validator);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::None);
    // Asked with contains, because operator[] would itself add an empty entry for the window. The
    // tooltip has to be removed, not just emptied.
    EXPECT_FALSE(view->tooltips.contains(control->GetStateIconWindow()));
    controller.SetTextProvider(nullptr);
}

TEST_F(AnalogDisplay, TheStateIconCarriesTheHelpContextId)
{
    // Windows answers 0 for a window without a help context id, so this is the state before an
    // update has set one.
    EXPECT_EQ(GetWindowContextHelpId(control->GetStateIconWindow()), 0u);
    Update(L"value='1' helpContextID='4711'");
    EXPECT_EQ(GetWindowContextHelpId(control->GetStateIconWindow()), 4711u);
    Update(L"value='2'");  // absent: the id stays
    EXPECT_EQ(GetWindowContextHelpId(control->GetStateIconWindow()), 4711u);
}

TEST_F(AnalogDisplay, AnEmptyOrMissingControlDataEndsTheUpdateQuietly)
{
    Update(L"value='41.5' label='Gas'");
    // An empty node and an element without attributes are two different cases. Neither may throw,
    // and both leave the value and the label of the first update in place.
    EXPECT_NO_THROW(control->Update(XmlNode()));
    EXPECT_NO_THROW(control->Update(Element(L"<ControlData/>")));
    EXPECT_DOUBLE_EQ(control->GetGaugeValue(), 41.5);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Gas");
}

TEST_F(AnalogDisplay, HidesAllItsWindows)
{
    // One attribute on the ControlData has to reach all four windows; the value is there so that
    // the update is otherwise an ordinary one.
    Update(L"value='1' visible='0'");
    for (HWND window :
         {control->GetGauge(), control->GetLabelWindow(), control->GetUnitWindow(), control->GetStateIconWindow()})
        EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(AnalogDisplay, AWideUnitWidensItsWindow)
{
    const std::wstring unit = L"parts per million by volume";
    Update(L"value='1' unit='" + unit + L"'");
    // GetWindowRect answers in screen coordinates, which does no harm here because only the
    // difference between right and left is used.
    RECT rect{};
    GetWindowRect(control->GetUnitWindow(), &rect);
    // The unit window is the measured text plus 10 pixels: a text of 140 pixels needs a window of
    // 150. The font must be the one the control measures with; as a stock object it does not have
    // to be deleted.
    EXPECT_EQ(rect.right - rect.left,
              control->MeasureTextWidth(unit, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) + 10);
    EXPECT_EQ(control->GetTypeName(), L"FdtAnalogDisplay");
}

}  // namespace
}  // namespace uicontrolstest
