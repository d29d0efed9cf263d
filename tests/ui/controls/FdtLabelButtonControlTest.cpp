// The label button: it grows with its text, sends its action with its tag, and follows the
// enabled state; through the factory it takes its layout's button text and action id.
#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/CustomControlFactory.h"
#include "ui/controls/FdtControlFactory.h"
#include "ui/controls/FdtLabelButtonControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// One growth step: the button's width before, the measured width of its text, and the width
// GrownWidth must return for the two, in pixels.
struct GrowCase {
    int width;
    int textWidth;
    int grown;
};

class LabelButtonGrowth : public ::testing::TestWithParam<GrowCase> {};

// GrownWidth is called on the class with plain numbers, so this table needs no window. The text
// width is streamed into a failure, since it is what tells most of the rows apart.
TEST_P(LabelButtonGrowth, InStepsOf75UntilTheTextFitsWithRoom)
{
    const GrowCase& c = GetParam();
    EXPECT_EQ(CFdtLabelButtonControl::GrownWidth(c.width, c.textWidth), c.grown) << c.textWidth;
}

// A text of 115 still fits in 150, while 116 takes one step to 225. 200 takes two steps to 300,
// and 231 takes three to 375 although 300 would leave 69 free. The room asked for therefore grows
// with the text; a fixed margin would not give these results.
INSTANTIATE_TEST_SUITE_P(Widths, LabelButtonGrowth,
                         ::testing::Values(GrowCase{150, 0, 150}, GrowCase{150, 115, 150}, GrowCase{150, 116, 225},
                                           GrowCase{150, 200, 300}, GrowCase{150, 231, 375}));

// Gives each test a recording view and a controller that passes events to the fake model. A test
// fills either `button`, built directly, or `made`, built by the factory.
class LabelButton : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        // The base goes first because the view is constructed on its `parent` window.
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
    }
    void TearDown() override
    {
        // Both controls hold pointers to the view and the controller, so they are destroyed here,
        // while those members and the base fixture's parent still exist.
        button.reset();
        made.reset();
        CountedControls::TearDown();
    }
    // Needs a created button. The rectangle is in screen coordinates, but the difference of its
    // edges is the width wherever the button stands.
    int ButtonWidth() const
    {
        RECT rect{};
        GetWindowRect(button->m_hWnd, &rect);
        return rect.right - rect.left;
    }

    FakeEditModel model;
    CUIController controller;
    CCustomControlFactory custom;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtLabelButtonControl> button;
    std::unique_ptr<IFdtControl> made;
};

TEST_F(LabelButton, GrowsWithItsTextAndKeepsItsLeftEdge)
{
    button = std::make_unique<CFdtLabelButtonControl>(2, view.get(), &controller);
    button->Create();
    RECT before{};
    GetWindowRect(button->m_hWnd, &before);
    button->SetButtonText(L"Go");
    EXPECT_EQ(ButtonWidth(), 150);
    const std::wstring longText(60, L'W');
    // The expected width is worked out from the measured text, because the pixel width of sixty
    // W's depends on the font of the machine running the test.
    const int textWidth = button->MeasureTextWidth(longText, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    button->SetButtonText(longText);
    EXPECT_EQ(ButtonWidth(), CFdtLabelButtonControl::GrownWidth(150, textWidth));
    // Rules out a measurement so small that the line above would hold without any growth.
    EXPECT_GT(ButtonWidth(), 150);
    RECT after{};
    GetWindowRect(button->m_hWnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(button->m_hWnd), longText);
}

TEST_F(LabelButton, AClickSendsTheActionWithTheTag)
{
    made = CFdtControlFactory::Instance().CreateControl(
        Element(L"<FdtLabelButtonControl label='Loop test' tag='LoopTest' buttonText='Start'/>"), view.get(),
        &controller, &custom);
    // The factory returns the interface, so the cast also proves which class the layout element's
    // name produced.
    auto* control = dynamic_cast<CFdtLabelButtonControl*>(made.get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Loop test");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->m_hWnd), L"Start");
    // Sends the reflected form of WM_COMMAND straight to the button, as its owner would. The
    // notification code goes in the high word of wParam, and the control id in the low word is
    // left 0.
    SendMessage(control->m_hWnd, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(control->m_hWnd));
    ASSERT_EQ(model.actions, std::vector<int>{-1}) << "without an action id";
    EXPECT_EQ(model.sent.back().tag, L"LoopTest");
}

TEST_F(LabelButton, FollowsTheEnabledAttribute)
{
    button = std::make_unique<CFdtLabelButtonControl>(2, view.get(), &controller);
    button->Create();
    // Disabling comes first, so the second pass has to enable the button again and cannot succeed
    // by leaving it alone.
    for (const auto& [enabled, expected] : {std::pair{L"0", false}, std::pair{L"1", true}}) {
        button->Update(Element(std::wstring(L"<ControlData enabled='") + enabled + L"'/>"));
        EXPECT_EQ(IsWindowEnabled(button->m_hWnd) != FALSE, expected);
    }
}

// Every attribute the controls share reaches the button's base: a ControlData that carries them
// all, then one that carries none (a tooltip and a help context id absent keep theirs).
TEST_F(LabelButton, AnUpdateReadsEveryCommonAttribute)
{
    button = std::make_unique<CFdtLabelButtonControl>(2, view.get(), &controller);
    button->Create();
    button->Update(
        Element(L"<ControlData available='0' semanticError='Refused' refreshing='1' modified='1' "
                L"helpContextID='42' tooltip='Starts the loop test'/>"));
    EXPECT_FALSE(button->IsAvailable());
    EXPECT_TRUE(button->HasSemanticError());
    EXPECT_EQ(button->GetSemanticErrorText(), L"Refused");
    EXPECT_TRUE(button->IsRefreshing());
    EXPECT_TRUE(button->IsModified());
    EXPECT_EQ(button->GetHelpContextId(), 42u);
    EXPECT_EQ(view->tooltips[button->m_hWnd], L"Starts the loop test");
    // With the attributes absent, the flags return to their defaults: available, and no error,
    // refreshing or modified mark.
    button->Update(Element(L"<ControlData/>"));
    EXPECT_TRUE(button->IsAvailable());
    EXPECT_FALSE(button->HasSemanticError());
    EXPECT_FALSE(button->IsRefreshing());
    EXPECT_FALSE(button->IsModified());
    EXPECT_EQ(button->GetHelpContextId(), 42u);
    EXPECT_EQ(view->tooltips[button->m_hWnd], L"Starts the loop test");
}

// An update that cannot be read ends quietly, the factory's from the layout element included:
// the button keeps what it was given before.
TEST_F(LabelButton, AnUpdateThatCannotBeReadEndsQuietly)
{
    made = CFdtControlFactory::Instance().CreateControl(
        Element(L"<FdtLabelButtonControl label='Loop test' tag='LoopTest' buttonText='Start' enabled='maybe'/>"),
        view.get(), &controller, &custom);
    auto* control = dynamic_cast<CFdtLabelButtonControl*>(made.get());
    ASSERT_NE(control, nullptr);
    // The layout's button text arrives even though the `enabled` value in the same element cannot
    // be read.
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->m_hWnd), L"Start");
    EXPECT_NO_THROW(control->Update(XmlNode()));
    // The label and button text here are readable, yet neither may show: the bad `enabled` beside
    // them keeps both from being applied.
    EXPECT_NO_THROW(control->Update(Element(L"<ControlData enabled='maybe' label='Other' buttonText='Stop'/>")));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Loop test");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->m_hWnd), L"Start");
}

// A failed load must end in a null bitmap and not in an exception, so callers can test
// GetIconBitmap for null.
TEST_F(LabelButton, AnIconThatDoesNotLoadLeavesNoImage)
{
    button = std::make_unique<CFdtLabelButtonControl>(2, view.get(), &controller);
    button->Create();
    button->SetIcon(L"no-such-icon.ico");
    EXPECT_EQ(button->GetIconBitmap(), nullptr);
}

}  // namespace
}  // namespace uicontrolstest
