/*
 * Creates one STATIC child in the view's window, gives it to a gradient object that subclasses it,
 * and takes both down again on destruction. Size and position are read from the live window at
 * each call, so nothing has to be kept in step after a move. Label text and enabled state act on
 * that same handle, so they show only after Create.
 */
#include "ui/controls/FdtStaticControl.h"

#include "ui/shell/IUIController.h"

namespace {

constexpr DWORD kStaticStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;  // left-aligned text (SS_LEFT, 0)

}  // namespace

CFdtStaticControl::CFdtStaticControl(int controlId, IApplicationView* ownerView, IUIController* controller)
    : CFdtControlBase(controlId, ownerView, controller)
{
    m_controlWidth = 400;
    m_controlHeight = 20;
}

CFdtStaticControl::~CFdtStaticControl() { DestroyWindows(); }

void CFdtStaticControl::Create()
{
    m_window = ::CreateWindowExW(0, L"STATIC", L"", kStaticStyle, 0, 0, m_controlWidth, m_controlHeight,
                                 GetParentWindow(), nullptr, nullptr, nullptr);
    if (!m_window) return;
    ::SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // The colours are set before the subclassing, so the gradient has them by its first paint.
    m_gradient.SetStartColor(kStartColor);
    m_gradient.SetEndColor(kEndColor);
    m_gradient.SubclassWindow(m_window);
}

void CFdtStaticControl::DestroyWindows()
{
    // The gradient lets go while the window still exists; the handle is destroyed only afterwards.
    if (m_gradient.m_hWnd) m_gradient.UnsubclassWindow(TRUE);
    if (::IsWindow(m_window)) ::DestroyWindow(m_window);
    m_window = nullptr;
}

void CFdtStaticControl::SetLabelText(const std::wstring& text) { SetWindowTextIfWindow(m_window, text); }

void CFdtStaticControl::ApplyEnabled()
{
    // Without a controller there is nobody to forbid editing, so the window is enabled.
    if (m_window) ::EnableWindow(m_window, !m_controller || m_controller->IsEditAllowed());
}

void CFdtStaticControl::GetSize(int& width, int& height) const
{
    RECT rect{};
    AddWindowRect(rect, m_window);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CFdtStaticControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!m_window) return;
    RECT rect{};
    ::GetWindowRect(m_window, &rect);
    ScreenToView(rect, x, y);
}

void CFdtStaticControl::Move(int x, int y)
{
    int width = 0;
    int height = 0;
    GetSize(width, height);
    if (m_window) ::MoveWindow(m_window, x, y, width, height, TRUE);
}
