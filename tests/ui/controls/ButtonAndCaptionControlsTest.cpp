// The button's action event and enabled state, and the caption's etched line after its text.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtButtonControl.h"
#include "ui/controls/FdtCaptionControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// A test makes only the control it needs, and the other pointer stays null.
class ButtonAndCaption : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
    }
    void TearDown() override
    {
        // Releasing the controls here, not with the members, means that none is left when the base
        // class tears down. Resetting a null pointer does nothing.
        button.reset();
        caption.reset();
        CountedControls::TearDown();
    }
    RECT InParent(HWND window) const
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        // The rectangle is passed as two points, so both corners go from screen to client
        // coordinates of the window's own parent.
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtButtonControl> button;
    std::unique_ptr<CFdtCaptionControl> caption;
};

TEST_F(ButtonAndCaption, AButtonClickSendsItsActionAndTag)
{
    button = std::make_unique<CFdtButtonControl>(1, view.get(), &controller);
    button->Create();
    button->SetActionId(17);
    button->SetTag(L"SelfTest");
    button->Update(Element(L"<FdtButtonControl label='Self test' tooltip='Starts the self test'/>"));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(button->m_hWnd), L"Self test");
    EXPECT_EQ(view->tooltips[button->m_hWnd], L"Starts the self test");
    // The reflected click goes directly to the button, as a view would pass it back, so no
    // reflecting parent is needed.
    SendMessage(button->m_hWnd, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button->m_hWnd));
    ASSERT_EQ(model.actions, std::vector<int>{17});
    EXPECT_EQ(model.sent.back().tag, L"SelfTest");

    struct Case {
        const wchar_t* enabled;
        bool expected;
    };
    // The order matters: the case without the attribute follows the one that disabled the button,
    // so it shows that a missing attribute enables it again and does not keep the last state.
    for (const Case& c : {Case{L"enabled='true'", true}, Case{L"enabled='0'", false}, Case{L"", true}}) {
        button->Update(Element(std::wstring(L"<ControlData ") + c.enabled + L"/>"));
        EXPECT_EQ(IsWindowEnabled(button->m_hWnd) != FALSE, c.expected) << WideToUtf8(c.enabled);
    }
    // An empty node is an error for the button's update, not an update without attributes.
    EXPECT_THROW(button->Update(XmlNode()), _com_error);
}

TEST_F(ButtonAndCaption, TheCaptionsLineStartsAfterItsTextAndReachesTheOfferedWidth)
{
    caption = std::make_unique<CFdtCaptionControl>(2, view.get(), &controller);
    caption->Create();
    // The caption spans 400 from its creation, before it has any text or an offered width.
    EXPECT_EQ(InParent(caption->GetWindow()).right, 400);
    EXPECT_EQ(caption->GetSeparatorWindow(), nullptr) << "the line is laid out with the caption's text";
    caption->SetLabelText(L"Alarm settings");
    ASSERT_NE(caption->GetSeparatorWindow(), nullptr);
    const RECT line = InParent(caption->GetSeparatorWindow());
    EXPECT_EQ(line.right - line.left, 0) << "no width offered yet";
    // With a width of zero the line's left edge marks where the text ends. It is kept to show that
    // a wider offer moves only the right edge.
    const LONG textEnd = line.left;
    EXPECT_GT(textEnd, 0);
    caption->SetAvailableWidth(600);
    EXPECT_EQ(caption->GetControlWidth(), 600);
    EXPECT_EQ(InParent(caption->GetSeparatorWindow()).right, 600);
    EXPECT_EQ(InParent(caption->GetSeparatorWindow()).left, textEnd);
    // After 600, an offer of 300 leaves the control at 600 wide and pulls only the line's right
    // end back to 300.
    caption->SetAvailableWidth(300);  // never shrinks; the line ends where offered
    EXPECT_EQ(caption->GetControlWidth(), 600);
    EXPECT_EQ(InParent(caption->GetSeparatorWindow()).right, 300);
    // With no text before it, the line starts at the caption's left edge.
    caption->Update(Element(L"<ControlData label=''/>"));
    EXPECT_EQ(InParent(caption->GetSeparatorWindow()).left, 0);
}

}  // namespace
}  // namespace uicontrolstest
