/*
 * Drives a push button that it either creates itself or takes over through Attach; the attached
 * flag records which. Update carries tooltip, enabled state and caption from the XML to the
 * window, and a click goes the other way, through OnClicked to the controller as an action event.
 */
#include "ui/controls/FdtButtonControl.h"

#include "platform/com/ComError.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"

namespace {

constexpr DWORD kButtonStyle = 0x52010000;  // child, visible, clip children, tab stop

}  // namespace

CFdtButtonControl::CFdtButtonControl(int controlId, IApplicationView* ownerView, IUIController* controller)
    : CFdtControlBase(controlId, ownerView, controller)
{
    m_controlWidth = 180;
    m_controlHeight = 24;
}

void CFdtButtonControl::Create()
{
    if (IsAttached()) return;
    const HWND button =
        CAtlButtonBase::Create(GetParentWindow(), RECT{0, 0, m_controlWidth, m_controlHeight}, L"", kButtonStyle, 0, 0);
    if (button) ::SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), TRUE);
}

void CFdtButtonControl::DestroyWindows()
{
    // An attached button belongs to its dialog, so only a window made by Create is destroyed here.
    if (IsAttached() || !m_hWnd || !::IsWindow(m_hWnd)) return;
    ::DestroyWindow(m_hWnd);
}

void CFdtButtonControl::Attach(HWND button)
{
    // Set even when the handle turns out not to be a window, so a later Create makes no button of
    // its own.
    SetAttached(true);
    if (::IsWindow(button)) SubclassWindow(button);
}

LRESULT CFdtButtonControl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (IsAttached()) UnsubclassWindow();
    // Lets WM_DESTROY go on to further processing after this handler.
    handled = FALSE;
    return 0;
}

void CFdtButtonControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    UpdateTooltip(controlData, m_hWnd);
    ReadEnabled(controlData);
    // Without a label attribute the caption stays as it is.
    if (const auto label = ReadAttribute(controlData, L"./@label")) SetLabelText(*label);
    ApplyEnabled();
}

void CFdtButtonControl::ApplyEnabled()
{
    if (m_hWnd) ::EnableWindow(m_hWnd, IsEnabled());
}

void CFdtButtonControl::GetSize(int& width, int& height) const
{
    RECT rect{};
    AddWindowRect(rect, m_hWnd);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CFdtButtonControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!m_hWnd) return;
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    ScreenToView(rect, x, y);
}

void CFdtButtonControl::Move(int x, int y)
{
    int width = 0;
    int height = 0;
    // MoveWindow also sets the size, so the current one is read and passed back unchanged.
    GetSize(width, height);
    if (m_hWnd) ::MoveWindow(m_hWnd, x, y, width, height, TRUE);
}

LRESULT CFdtButtonControl::OnClicked(WORD, WORD, HWND, BOOL&)
{
    if (!m_controller) return 0;
    CActionEventImpl event(m_actionId);
    event.SetActionText(GetTag());
    m_controller->DispatchEvent(event);
    return 0;
}
