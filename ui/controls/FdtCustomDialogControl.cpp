/*
 * Gives a dialog owned by the controller a place in a view's layout. Calls that touch the dialog
 * ask the controller for it again by id, so one that is registered late or removed is noticed at
 * the next call, and a missing one makes the call do nothing or return zeros. OnLaidOut records
 * where the dialog stands after layout; PlaceHostedDialog later puts it back there, shifted by the
 * view's scroll offset.
 */
#include "ui/controls/FdtCustomDialogControl.h"

#include "ui/shell/IApplicationView.h"
#include "ui/shell/IHostedDialog.h"
#include "ui/shell/IUIController.h"

CFdtCustomDialogControl::CFdtCustomDialogControl(unsigned int controlId, IApplicationView* ownerView,
                                                 IUIController* controller, unsigned int dialogId)
    : m_controller(controller), m_ownerView(ownerView), m_controlId(controlId), m_dialogId(dialogId)
{
    if (IHostedDialog* dialog = Dialog()) dialog->AttachToView(ownerView);
}

IHostedDialog* CFdtCustomDialogControl::Dialog() const
{
    return m_controller ? m_controller->GetDialog(static_cast<int>(m_dialogId)) : nullptr;
}

HWND CFdtCustomDialogControl::DialogWindow() const
{
    IHostedDialog* dialog = Dialog();
    return dialog ? dialog->GetWindow() : nullptr;
}

void CFdtCustomDialogControl::Create()
{
    IHostedDialog* dialog = Dialog();
    if (!dialog) return;
    dialog->Show();
    if (const HWND window = dialog->GetWindow()) ::ShowWindow(window, SW_SHOW);
}

void CFdtCustomDialogControl::DestroyWindows()
{
    if (IHostedDialog* dialog = Dialog()) dialog->Hide();
}

void CFdtCustomDialogControl::PlaceHostedDialog()
{
    const HWND window = DialogWindow();
    if (!window) return;
    // Scrolling does not change the stored place: with m_storedX 100 and offset.x 30 the dialog
    // goes to x 70. Until OnLaidOut has run, the stored place is 0, 0.
    POINT offset{};
    if (m_ownerView) m_ownerView->GetScrollOffset(offset);
    int width = 0;
    int height = 0;
    GetSize(width, height);
    ::MoveWindow(window, m_storedX - offset.x, m_storedY - offset.y, width, height, TRUE);
}

void CFdtCustomDialogControl::SetHostView(IApplicationView* view)
{
    if (IHostedDialog* dialog = Dialog()) dialog->AttachToView(view);
}

void CFdtCustomDialogControl::SetHostedDialogParent(HWND parent)
{
    if (IHostedDialog* dialog = Dialog()) dialog->SetParentWindow(parent);
}

void CFdtCustomDialogControl::GetSize(int& width, int& height) const
{
    width = height = 0;
    RECT rect{};
    if (const HWND window = DialogWindow(); window && ::GetWindowRect(window, &rect)) {
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
    }
}

void CFdtCustomDialogControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    const HWND window = DialogWindow();
    RECT rect{};
    if (!window || !::GetWindowRect(window, &rect)) return;
    // GetWindowRect answers in screen coordinates, while Move hands its x and y to MoveWindow,
    // which places a child relative to its parent. Without an owner window the screen coordinates
    // are returned unconverted.
    POINT corner{rect.left, rect.top};
    if (m_ownerView && m_ownerView->GetWindow()) ::ScreenToClient(m_ownerView->GetWindow(), &corner);
    x = corner.x;
    y = corner.y;
}

void CFdtCustomDialogControl::Move(int x, int y)
{
    const HWND window = DialogWindow();
    RECT rect{};
    if (!window || !::GetWindowRect(window, &rect)) return;
    ::MoveWindow(window, x, y, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CFdtCustomDialogControl::OnLaidOut() { GetPosition(m_storedX, m_storedY); }

void CFdtCustomDialogControl::OnViewDeactivated()
{
    if (IHostedDialog* dialog = Dialog()) dialog->Hide();
}

void CFdtCustomDialogControl::OnViewActivated()
{
    if (IHostedDialog* dialog = Dialog()) dialog->Show();
}
