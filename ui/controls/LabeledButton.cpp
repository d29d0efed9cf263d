/*
 * Keeps a button and a static placeholder in step so that the label stays readable in both states.
 * CreateWithPlaceholder makes the two windows and subclasses the button, ShowEnabled swaps which
 * of them displays the label, and DestroyWindows takes both down. The text is held in m_label
 * because the button's own text is emptied while it is disabled.
 */
#include "ui/controls/LabeledButton.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Gdi.h"

namespace {

constexpr DWORD kPlaceholderStyle = WS_CHILD | WS_CLIPCHILDREN | SS_NOTIFY;

void SetDefaultFont(HWND window)
{
    ::SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

}  // namespace

CLabeledButton::~CLabeledButton() { DestroyWindows(); }

bool CLabeledButton::CreateWithPlaceholder(HWND parent, RECT button, DWORD style, RECT placeholder,
                                           const std::wstring& label)
{
    // A second call replaces the earlier pair of windows.
    DestroyWindows();
    m_label = label;
    const HWND window =
        CreateWindowExW(0, L"BUTTON", label.c_str(), style, button.left, button.top, button.right - button.left,
                        button.bottom - button.top, parent, nullptr, nullptr, nullptr);
    if (!window) return false;
    SetDefaultFont(window);
    SubclassWindow(window);
    m_placeholder = CreateWindowExW(0, L"STATIC", label.c_str(), kPlaceholderStyle, placeholder.left, placeholder.top,
                                    placeholder.right - placeholder.left, placeholder.bottom - placeholder.top, parent,
                                    nullptr, nullptr, nullptr);
    // A placeholder that could not be created is tolerated: the call still succeeds, and later
    // uses test the handle.
    if (m_placeholder) SetDefaultFont(m_placeholder);
    return true;
}

void CLabeledButton::DestroyWindows()
{
    // The parent may already have destroyed its children, hence the IsWindow tests.
    if (::IsWindow(m_placeholder)) ::DestroyWindow(m_placeholder);
    m_placeholder = nullptr;
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // Unsubclassing clears m_hWnd, so the handle is copied first for DestroyWindow.
        const HWND window = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(window);
    }
}

bool CLabeledButton::IsChecked() const
{
    return m_hWnd && ::SendMessage(m_hWnd, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED);
}

void CLabeledButton::SetChecked(bool checked)
{
    if (m_hWnd) ::SendMessage(m_hWnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CLabeledButton::IsShownEnabled() const
{
    // The placeholder's own style, not whether its parents are shown.
    const bool placeholderShown = m_placeholder && (::GetWindowLongW(m_placeholder, GWL_STYLE) & WS_VISIBLE);
    return m_hWnd && ::IsWindowEnabled(m_hWnd) && !placeholderShown;
}

void CLabeledButton::ShowEnabled(bool enable)
{
    // A repeated call with the same state stops here and leaves texts and focus alone.
    if (!m_hWnd || IsShownEnabled() == enable) return;
    if (enable) {
        ::SetWindowTextW(m_hWnd, m_label.c_str());
        if (m_placeholder) ::SetWindowTextW(m_placeholder, m_label.c_str());
        ::EnableWindow(m_hWnd, TRUE);
        if (m_placeholder) ::ShowWindow(m_placeholder, SW_HIDE);
        return;
    }
    // Asked before the button is disabled. A disabled window takes no keyboard input, so the focus
    // it had goes to the parent.
    const bool hadFocus = ::GetFocus() == m_hWnd;
    ::EnableWindow(m_hWnd, FALSE);
    ::SetWindowTextW(m_hWnd, L"");
    if (m_placeholder) ::ShowWindow(m_placeholder, SW_SHOW);
    if (hadFocus) ::SetFocus(::GetParent(m_hWnd));
}

LRESULT CLabeledButton::OnReflectedClick(WORD, WORD, HWND, BOOL&)
{
    OnClicked();
    return 0;
}
