/*
 * Lays out an LED control under a caption line, with the state icon and lamps below it. The
 * caption font is shared by the caption window and the separator's layout, so it is made before
 * both and deleted after the windows are gone.
 */
#include "ui/controls/FdtLEDControl2.h"

CFdtLEDControl2::CFdtLEDControl2(int controlId, IApplicationView* ownerView, IUIController* controller,
                                 bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtLedControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_controlWidth = 400;
    m_controlHeight = 20;
}

CFdtLEDControl2::~CFdtLEDControl2()
{
    DestroyWindows();
    if (m_captionFont) ::DeleteObject(m_captionFont);
}

void CFdtLEDControl2::Create()
{
    // The font outlives DestroyWindows, so a second Create uses it again instead of leaking one.
    if (!m_captionFont) m_captionFont = CreateCaptionFont();
    m_window = CreateCaptionWindow(GetParentWindow(), m_controlWidth, m_controlHeight, m_captionFont);
    CreateStateIcon(0, 20);
    LayoutLeds();
}

void CFdtLEDControl2::DestroyWindows()
{
    m_separator.Destroy();
    CFdtLedControlBase::DestroyWindows();
}

void CFdtLEDControl2::GetSize(int& width, int& height) const
{
    width = height = 0;
    if (!m_window) return;
    width = m_gapBeforeStateIcon + m_gapAfterStateIcon + 16 + LampsWidth();
    // Three lamps give 3 * 25 + 15 = 90 pixels.
    height = 25 * static_cast<int>(GetLeds().size()) + 15;
}

void CFdtLEDControl2::SetAvailableWidth(int width)
{
    // The base class goes first, because LayoutCaptionLine reads the width back through
    // GetAvailableWidth.
    CFdtLedControlBase::SetAvailableWidth(width);
    LayoutCaptionLine();
}

void CFdtLEDControl2::LayoutCaptionLine()
{
    m_separator.LayoutAfterCaption(m_window, m_captionFont, GetAvailableWidth(), m_controlWidth);
}
