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

struct GrowCase {
    int width;
    int textWidth;
    int grown;
};

class LabelButtonGrowth : public ::testing::TestWithParam<GrowCase> {};

TEST_P(LabelButtonGrowth, InStepsOf75UntilTheTextFitsWithRoom)
{
    const GrowCase& c = GetParam();
    EXPECT_EQ(CFdtLabelButtonControl::GrownWidth(c.width, c.textWidth), c.grown) << c.textWidth;
}

INSTANTIATE_TEST_SUITE_P(Widths, LabelButtonGrowth,
                         ::testing::Values(GrowCase{150, 0, 150}, GrowCase{150, 115, 150}, GrowCase{150, 116, 225},
                                           GrowCase{150, 200, 300}, GrowCase{150, 231, 375}));

class LabelButton : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
    }
    void TearDown() override
    {
        button.reset();
        made.reset();
        CountedControls::TearDown();
    }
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
    const int textWidth = button->MeasureTextWidth(longText, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    button->SetButtonText(longText);
    EXPECT_EQ(ButtonWidth(), CFdtLabelButtonControl::GrownWidth(150, textWidth));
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
    auto* control = dynamic_cast<CFdtLabelButtonControl*>(made.get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Loop test");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->m_hWnd), L"Start");
    SendMessage(control->m_hWnd, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(control->m_hWnd));
    ASSERT_EQ(model.actions, std::vector<int>{-1}) << "without an action id";
    EXPECT_EQ(model.sent.back().tag, L"LoopTest");
}

TEST_F(LabelButton, FollowsTheEnabledAttribute)
{
    button = std::make_unique<CFdtLabelButtonControl>(2, view.get(), &controller);
    button->Create();
    for (const auto& [enabled, expected] : {std::pair{L"0", false}, std::pair{L"1", true}}) {
        button->Update(Element(std::wstring(L"<ControlData enabled='") + enabled + L"'/>"));
        EXPECT_EQ(IsWindowEnabled(button->m_hWnd) != FALSE, expected);
    }
}

TEST_F(LabelButton, AnIconThatDoesNotLoadLeavesNoImage)
{
    button = std::make_unique<CFdtLabelButtonControl>(2, view.get(), &controller);
    button->Create();
    button->SetIcon(L"no-such-icon.ico");
    EXPECT_EQ(button->GetIconBitmap(), nullptr);
}

}  // namespace
}  // namespace uicontrolstest
