// The custom dialog control: it places the controller's dialog in the view and follows the
// view; without a registered dialog it is an empty, disabled place.
#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/FdtCustomDialogControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// Stands in for a hosted dialog with a real child window of 120 by 60, created hidden. Show and
// Hide only note the call and leave the window alone, so a change of visibility must come from
// elsewhere.
class RecordingDialog : public IHostedDialog {
public:
    explicit RecordingDialog(HWND parent)
        : window_(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 120, 60, parent, nullptr, nullptr, nullptr))
    {
    }
    // The window belongs to this object, so the object has to go before the parent window does.
    ~RecordingDialog() override { DestroyWindow(window_); }
    HWND GetWindow() const override { return window_; }
    void Show() override { calls.push_back(L"Show"); }
    void Hide() override { calls.push_back(L"Hide"); }
    void AttachToView(IApplicationView* view) override { attached = view; }
    void SetParentWindow(HWND parent) override { this->parent = parent; }
    bool IsActive() const override { return true; }
    void Deactivate() override {}
    void OnUpdateUI(int, const std::wstring&) override {}

    std::vector<std::wstring> calls;
    IApplicationView* attached = nullptr;
    HWND parent = nullptr;

private:
    HWND window_;
};

class CustomDialogControl : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
    }
    void TearDown() override
    {
        // Assigning a fresh controller frees the old one while the parent window still exists, so
        // each dialog can destroy its own window properly.
        controller = std::make_unique<CUIController>();  // its dialogs go with it
        CountedControls::TearDown();
    }
    RecordingDialog* Register(int id)
    {
        std::unique_ptr<IHostedDialog> made = std::make_unique<RecordingDialog>(parent);
        // The pointer is taken before the dialog is handed to the controller. It stays valid until
        // the controller is replaced in teardown.
        auto* dialog = static_cast<RecordingDialog*>(made.get());
        controller->AddDialog(id, made);
        return dialog;
    }

    std::unique_ptr<CUIController> controller = std::make_unique<CUIController>();
    std::unique_ptr<RecordingView> view;
};

TEST_F(CustomDialogControl, PlacesTheControllersDialogAndFollowsTheView)
{
    RecordingDialog* dialog = Register(7);
    CFdtCustomDialogControl control(7, view.get(), controller.get(), 7);
    // The view is attached by the constructor already, before Create is called.
    EXPECT_EQ(dialog->attached, view.get());
    control.Create();
    // Tests the style bit and not IsWindowVisible, which would depend on the parent too.
    EXPECT_TRUE(GetWindowLongW(dialog->GetWindow(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(control.HasHostedDialog());
    EXPECT_TRUE(control.IsEnabled());
    EXPECT_EQ(control.GetControlId(), 7);
    EXPECT_EQ(control.GetTypeName(), L"FdtCustomDialogControl");

    int width = 0;
    int height = 0;
    control.GetSize(width, height);
    // The control takes its size from the dialog's window.
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 60);
    control.Move(30, 40);
    control.OnLaidOut();
    int x = 0;
    int y = 0;
    control.GetPosition(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    // Placing the dialog again must not shift it from where the move put it.
    control.PlaceHostedDialog();
    control.GetPosition(x, y);
    EXPECT_EQ(y, 40);

    control.OnViewDeactivated();
    control.OnViewActivated();
    control.DestroyWindows();
    // The first Show comes before the view is deactivated. Deactivating, activating and destroying
    // the windows then add one call each, in that order.
    EXPECT_EQ(dialog->calls, (std::vector<std::wstring>{L"Show", L"Hide", L"Show", L"Hide"}));
    // The control still passes a new parent on after its windows are destroyed, since the
    // controller keeps the dialog alive.
    control.SetHostedDialogParent(parent);
    EXPECT_EQ(dialog->parent, parent);
}

TEST_F(CustomDialogControl, WithoutARegisteredDialogItIsAnEmptyDisabledPlace)
{
    // No dialog is registered under 8, so each call below has to do nothing without failing.
    CFdtCustomDialogControl control(8, view.get(), controller.get(), 8);
    control.Create();
    control.Move(10, 10);
    control.OnLaidOut();
    control.PlaceHostedDialog();
    control.SetHostView(view.get());
    control.SetHostedDialogParent(parent);
    control.OnViewActivated();
    control.OnViewDeactivated();
    control.DestroyWindows();
    // Starts at -1 so that the zeros prove GetSize wrote both values.
    int width = -1;
    int height = -1;
    control.GetSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(control.IsEnabled());
    // A null controller is accepted as well and gives the same disabled control.
    CFdtCustomDialogControl withoutController(9, view.get(), nullptr, 9);
    withoutController.Create();
    EXPECT_FALSE(withoutController.IsEnabled());
}

}  // namespace
}  // namespace uicontrolstest
