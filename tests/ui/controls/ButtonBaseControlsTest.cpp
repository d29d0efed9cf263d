// The two button parameter controls (button, label button) as buttons of the shared button base:
// the default-button look while focused, Enter as a click through a view that reflects the
// click back, and a dialog's own button taken over and given back.
#include <gtest/gtest.h>

#include "platform/atl/WindowImpl.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UserInterface.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtButtonControl.h"
#include "ui/controls/FdtLabelButtonControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// The owner view's window as a view has it: it reflects its children's notifications.
class ReflectingHost : public CWindowImpl<ReflectingHost> {
public:
    BEGIN_MSG_MAP(ReflectingHost)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

template <class Button>
class ButtonBaseControls : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        MoveWindow(parent, 0, 0, 500, 100, TRUE);
        RECT all{0, 0, 500, 100};
        host.Create(parent, all, nullptr, WS_CHILD | WS_VISIBLE);
        view = std::make_unique<RecordingView>(host.m_hWnd);
        controller.SetEditModel(&model);
    }
    void TearDown() override
    {
        button.reset();
        if (host.m_hWnd) host.DestroyWindow();
        CountedControls::TearDown();
    }
    Button& Make()
    {
        button = std::make_unique<Button>(3, view.get(), &controller);
        button->Create();
        button->SetActionId(31);
        button->SetTag(L"SelfTest");
        return *button;
    }
    DWORD TypeBits() const { return static_cast<DWORD>(GetWindowLongPtrW(button->m_hWnd, GWL_STYLE)) & BS_TYPEMASK; }

    FakeEditModel model;
    CUIController controller;
    ReflectingHost host;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<Button> button;
};

using ButtonKinds = testing::Types<CFdtButtonControl, CFdtLabelButtonControl>;
TYPED_TEST_SUITE(ButtonBaseControls, ButtonKinds);

TYPED_TEST(ButtonBaseControls, LooksLikeTheDefaultButtonOnlyWhileItHasTheFocus)
{
    TypeParam& control = this->Make();
    EXPECT_EQ(this->TypeBits(), static_cast<DWORD>(BS_PUSHBUTTON));
    SetFocus(control.m_hWnd);
    EXPECT_EQ(this->TypeBits(), static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(SendMessageW(control.m_hWnd, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SetFocus(this->host.m_hWnd);
    EXPECT_EQ(this->TypeBits(), static_cast<DWORD>(BS_PUSHBUTTON));
    // The look a person sees: the focused button drawn as the default one, above one that is not.
    TypeParam other(9, this->view.get(), &this->controller);
    other.Create();
    other.Move(0, 40);
    for (TypeParam* each : {&control, &other})
        each->Update(Element(L"<ControlData label='Self test' buttonText='Start'/>"));
    SetFocus(control.m_hWnd);
    quillon::test::PumpPending();
    const std::string name = control.GetTypeName() == L"FdtButtonControl" ? "button" : "label-button";
    EXPECT_TRUE(quillon::ui::SaveWindowImage(this->parent, QUILLON_UI_PICTURE_DIR "/focused-" + name + ".png"));
}

TYPED_TEST(ButtonBaseControls, EnterOnTheFocusedButtonSendsItsActionOnce)
{
    TypeParam& control = this->Make();
    SetFocus(control.m_hWnd);
    ASSERT_TRUE(quillon::ui::SimulateKey(control.m_hWnd, VK_RETURN));
    EXPECT_TRUE(quillon::test::PumpUntil([&] { return !this->model.actions.empty(); }));
    quillon::test::PumpPending();
    EXPECT_EQ(this->model.actions, std::vector<int>{31});
    EXPECT_EQ(this->model.sent.back().tag, L"SelfTest");
    ASSERT_TRUE(quillon::ui::SimulateKey(control.m_hWnd, 'A', L'a'));  // another key is no click
    quillon::test::PumpPending();
    EXPECT_EQ(this->model.actions.size(), 1u);
}

// A dialog's button driven by the control: its clicks and focus go through the control, the
// control never destroys it, and it gets its own procedure back when the control goes.
TYPED_TEST(ButtonBaseControls, AnAttachedButtonIsDrivenAndGivenBack)
{
    const HWND dialogButton = CreateWindowExW(0, WC_BUTTON, L"Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 24,
                                              this->host.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(dialogButton, nullptr);
    const auto procedure = GetWindowLongPtrW(dialogButton, GWLP_WNDPROC);
    {
        TypeParam control(4, this->view.get(), &this->controller);
        control.SetActionId(8);
        control.Attach(dialogButton);
        EXPECT_TRUE(control.IsAttached());
        EXPECT_EQ(control.m_hWnd, dialogButton);
        EXPECT_NE(GetWindowLongPtrW(dialogButton, GWLP_WNDPROC), procedure);
        control.Create();  // an attached control makes no window of its own
        EXPECT_EQ(control.m_hWnd, dialogButton);
        SendMessage(this->host.m_hWnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(dialogButton));
        EXPECT_EQ(this->model.actions, std::vector<int>{8});
        SetFocus(dialogButton);
        EXPECT_EQ(GetWindowLongPtrW(dialogButton, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        SetFocus(this->host.m_hWnd);
        control.DestroyWindows();
        EXPECT_TRUE(IsWindow(dialogButton));
    }
    EXPECT_TRUE(IsWindow(dialogButton));
    EXPECT_EQ(GetWindowLongPtrW(dialogButton, GWLP_WNDPROC), procedure);
    DestroyWindow(dialogButton);
}

// The dialog destroys its button first: the control lets go of it on the way.
TYPED_TEST(ButtonBaseControls, AnAttachedButtonDestroyedByItsDialogLeavesTheControlWithout)
{
    const HWND dialogButton = CreateWindowExW(0, WC_BUTTON, L"Go", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24,
                                              this->host.m_hWnd, nullptr, nullptr, nullptr);
    TypeParam control(4, this->view.get(), &this->controller);
    control.Attach(dialogButton);
    DestroyWindow(dialogButton);
    EXPECT_EQ(control.m_hWnd, nullptr);
    control.Attach(nullptr);  // no window: only the flag
    EXPECT_EQ(control.m_hWnd, nullptr);
    EXPECT_TRUE(control.IsAttached());
}

}  // namespace
}  // namespace uicontrolstest
