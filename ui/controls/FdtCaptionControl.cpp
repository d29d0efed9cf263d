/*
 * Shows a caption window and a separator line that depends on the caption's text, font and place
 * and on the available width. Whatever changes one of these here, a new text, an update, a new
 * width or a move, ends in LayoutSeparator.
 */
#include "ui/controls/FdtCaptionControl.h"

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"

CFdtCaptionControl::CFdtCaptionControl(int controlId, IApplicationView* ownerView, IUIController* controller)
    : CFdtControlBase(controlId, ownerView, controller)
{
    m_controlWidth = 400;
    m_controlHeight = 20;
}

CFdtCaptionControl::~CFdtCaptionControl()
{
    // The window goes first because it still uses the font deleted next.
    DestroyWindows();
    if (m_boldFont) ::DeleteObject(m_boldFont);
}

void CFdtCaptionControl::Create()
{
    // The font outlives DestroyWindows, so a repeated Create uses it again instead of making a
    // second one.
    if (!m_boldFont) m_boldFont = CreateCaptionFont();
    m_window = CreateCaptionWindow(GetParentWindow(), m_controlWidth, m_controlHeight, m_boldFont);
}

void CFdtCaptionControl::DestroyWindows()
{
    m_separator.Destroy();
    if (::IsWindow(m_window)) ::DestroyWindow(m_window);
    m_window = nullptr;
}

void CFdtCaptionControl::SetLabelText(const std::wstring& text)
{
    SetWindowTextIfWindow(m_window, text);
    LayoutSeparator();
}

void CFdtCaptionControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    UpdateLabelText(controlData, m_window);
    LayoutSeparator();
}

void CFdtCaptionControl::SetAvailableWidth(int width)
{
    CFdtControlBase::SetAvailableWidth(width);
    LayoutSeparator();
}

void CFdtCaptionControl::LayoutSeparator()
{
    // The font the window shows its text in, which the line must start after.
    const auto font = m_window ? reinterpret_cast<HFONT>(::SendMessage(m_window, WM_GETFONT, 0, 0)) : nullptr;
    m_separator.LayoutAfterCaption(m_window, font, GetAvailableWidth(), m_controlWidth);
}

void CFdtCaptionControl::GetSize(int& width, int& height) const
{
    RECT rect{};
    // Only the caption window counts; the separator is not part of the reported size.
    AddWindowRect(rect, m_window);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CFdtCaptionControl::GetPosition(int& x, int& y) const { GetWindowPosition(m_window, x, y); }

void CFdtCaptionControl::Move(int x, int y)
{
    int width = 0;
    int height = 0;
    GetSize(width, height);
    if (m_window) ::MoveWindow(m_window, x, y, width, height, TRUE);
    // The line is a window of its own and does not follow the caption by itself.
    LayoutSeparator();
}
