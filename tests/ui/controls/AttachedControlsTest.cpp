// The image and IP-address controls over windows of a dialog: the control drives them while it
// has them, never destroys them, and gives them their own procedures back when it goes.
#include <gtest/gtest.h>

#include "platform/base/Utf8.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/IpAddress.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/EditFieldFixture.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtIPAddressControl.h"
#include "ui/controls/FdtImageControl.h"
#include "ui/controls/FdtLabelButtonControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// The controls under test are locals of the test bodies, so they go before the model, controller
// and view they point to. The windows stand for a dialog's own: they are children of the fixture's
// parent, made without the control's help.
class AttachedControls : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        MoveWindow(parent, 0, 0, 500, 100, TRUE);
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
    }
    // Every window sits at y 0 with height 24, so a test picks only x and width. Nothing here owns
    // the returned handle: the test destroys it, or it goes with its parent.
    HWND DialogWindow(const wchar_t* className, DWORD style, int x, int width)
    {
        return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, x, 0, width, 24, parent, nullptr,
                               nullptr, nullptr);
    }
    // Read before an attach and again after the control has gone, this value shows whether the
    // window got its own procedure back.
    static LONG_PTR ProcedureOf(HWND window) { return GetWindowLongPtrW(window, GWLP_WNDPROC); }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
};

TEST_F(AttachedControls, AnImageDrivesTheDialogsPictureAndGivesItBack)
{
    const HWND picture = DialogWindow(WC_STATIC, SS_BITMAP | SS_NOTIFY, 0, 32);
    const LONG_PTR procedure = ProcedureOf(picture);
    {
        CFdtImageControl image(6, view.get(), &controller);
        image.SetActionId(12);
        image.Attach(picture);
        EXPECT_TRUE(image.IsAttached());
        EXPECT_EQ(image.m_hWnd, picture);
        EXPECT_NE(ProcedureOf(picture), procedure);
        image.Create();  // an attached control makes no window of its own
        EXPECT_EQ(image.m_hWnd, picture);
        // The message is sent straight to the picture and handled before the call returns, so the
        // action is recorded by the next line. Releasing the button is enough to count as a click.
        SendMessage(picture, WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(model.actions, std::vector<int>{12});
        image.Update(Element(L"<ControlData enabled='0'/>"));
        EXPECT_FALSE(IsWindowEnabled(picture));
        image.DestroyWindows();
        EXPECT_TRUE(IsWindow(picture));
    }
    EXPECT_TRUE(IsWindow(picture));
    EXPECT_EQ(ProcedureOf(picture), procedure);

    // This control stands outside a block so that it is still alive when its window is destroyed.
    // It also shows that a picture once given back can be attached again.
    CFdtImageControl image(6, view.get(), &controller);
    image.Attach(picture);
    DestroyWindow(picture);  // the dialog goes first
    EXPECT_EQ(image.m_hWnd, nullptr);
}

TEST_F(AttachedControls, AnIPAddressDrivesTheDialogsWindowsAndGivesThemBack)
{
    const HWND label = DialogWindow(WC_STATIC, 0, 0, 100);
    const HWND icon = DialogWindow(WC_STATIC, SS_ICON, 110, 16);
    const HWND address = DialogWindow(WC_IPADDRESSW, WS_TABSTOP, 140, 150);
    // The first child of the address window is the edit field the control reports as field 0, so
    // the paste and the Enter key below go to the part that holds 10.
    const HWND field = GetWindow(address, GW_CHILD);
    ASSERT_NE(field, nullptr);
    // Address window and edit field are checked separately, because both have to come back with
    // the procedure they had before the attach.
    const LONG_PTR addressProcedure = ProcedureOf(address);
    const LONG_PTR fieldProcedure = ProcedureOf(field);
    {
        CFdtIPAddressControl control(5, view.get(), &controller);
        control.SetTag(L"Gateway");
        control.AttachWindows(label, icon, address);
        EXPECT_TRUE(control.IsAttached());
        EXPECT_EQ(control.GetLabelWindow(), label);
        EXPECT_EQ(control.GetStateIconWindow(), icon);
        EXPECT_EQ(control.GetField(0), field);
        control.Create();  // an attached control makes no window of its own
        EXPECT_EQ(control.m_hWnd, address);

        control.Update(Element(L"<ControlData label='Gateway' value='10.0.0.1' modified='1'/>"));
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(label), L"Gateway");
        EXPECT_EQ(control.GetAddressText(), L"10.0.0.1");
        EXPECT_EQ(control.GetStateKind(), FdtControlState::Modified);
        PutOnClipboard(L"99");
        SendMessage(field, WM_PASTE, 0, 0);
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(field), L"10");
        // Releasing Enter in one field sends the whole address, not just that field's part. The
        // size is asserted first because the next lines index into the list.
        SendMessage(field, WM_KEYUP, VK_RETURN, 0);
        ASSERT_EQ(model.sent.size(), 1u);
        EXPECT_EQ(model.sent[0].text, L"10.0.0.1");
        EXPECT_EQ(model.sent[0].tag, L"Gateway");
        control.DestroyWindows();
    }
    for (HWND window : {label, icon, address, field}) EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(ProcedureOf(address), addressProcedure);
    EXPECT_EQ(ProcedureOf(field), fieldProcedure);

    CFdtIPAddressControl control(5, view.get(), &controller);
    control.AttachWindows(label, icon, address);
    // Destroying the address window takes its child fields with it, so field 0 must become null
    // together with the main handle. Icon and label are destroyed afterwards, with the control
    // still alive.
    DestroyWindow(address);  // the dialog goes first: the control lets go of the window and fields
    EXPECT_EQ(control.m_hWnd, nullptr);
    EXPECT_EQ(control.GetField(0), nullptr);
    DestroyWindow(icon);
    DestroyWindow(label);
}

// The dialog's label and icon tell their clicks as the control's own windows do, and an address
// field the dialog disabled stays disabled through the DTM's updates.
TEST_F(AttachedControls, AnIPAddressTakesTheDialogsStylesAsItsOwn)
{
    // Each round makes its own three windows and destroys them at the end, so the disabled state
    // of one round cannot reach the next.
    for (const bool dialogEnables : {true, false}) {
        SCOPED_TRACE(dialogEnables ? "enabled field" : "disabled field");
        const HWND label = DialogWindow(WC_STATIC, 0, 0, 100);
        const HWND icon = DialogWindow(WC_STATIC, SS_ICON, 110, 16);
        const HWND address = DialogWindow(WC_IPADDRESSW, WS_TABSTOP, 140, 150);
        // This has to come before the attach, because the control is expected to report the state
        // it finds the window in then.
        EnableWindow(address, dialogEnables ? TRUE : FALSE);
        {
            CFdtIPAddressControl control(5, view.get(), &controller);
            control.AttachWindows(label, icon, address);
            // Neither static was created with SS_NOTIFY, so the bit can only come from the attach.
            // Without it a static sends its parent no click notifications.
            for (HWND window : {label, icon}) EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & SS_NOTIFY, 0);
            EXPECT_EQ(control.IsDisabledByLayout(), !dialogEnables);
            // With enabled='1' the window ends up as the dialog left it: enabled in the first
            // round, still disabled in the second. With enabled='0' it is disabled in both.
            control.Update(Element(L"<ControlData value='10.0.0.1' enabled='1'/>"));
            EXPECT_EQ(IsWindowEnabled(address) != FALSE, dialogEnables);
            control.Update(Element(L"<ControlData value='10.0.0.1' enabled='0'/>"));
            EXPECT_FALSE(IsWindowEnabled(address));
        }
        for (HWND window : {address, icon, label}) DestroyWindow(window);
    }
}

TEST_F(AttachedControls, ALabelButtonDrivesTheDialogsButtonAndMakesNoWindowOfItsOwn)
{
    const HWND button = DialogWindow(WC_BUTTON, BS_PUSHBUTTON, 0, 80);
    // The count covers all USER objects of the process and is taken once the dialog's button
    // exists, so a label or button made by Attach or Create would raise it.
    const int windowsBefore = static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
    {
        CFdtLabelButtonControl control(4, view.get(), &controller);
        control.SetTag(L"LoopTest");
        control.Attach(button);
        control.Create();
        EXPECT_EQ(control.m_hWnd, button);
        EXPECT_EQ(control.GetLabelWindow(), nullptr);
        EXPECT_EQ(static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)), windowsBefore);
        // This is the reflected form of the click, sent to the button itself, so the test needs no
        // parent that reflects. No action id was set, hence the -1 that arrives.
        SendMessage(button, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        EXPECT_EQ(model.actions, std::vector<int>{-1});
        control.DestroyWindows();
    }
    EXPECT_TRUE(IsWindow(button));
    DestroyWindow(button);
}

}  // namespace
}  // namespace uicontrolstest
