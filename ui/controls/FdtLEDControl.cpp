/*
 * Lays out an LED control in one row: a label at the left, then the state icon, then the lamps,
 * which the base class places. Create makes the label and icon before LayoutLeds, and GetSize
 * works the extent out from the layout numbers instead of measuring windows.
 */
#include "ui/controls/FdtLEDControl.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;  // child, visible, clip children, notify

}  // namespace

CFdtLEDControl::CFdtLEDControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                               bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtLedControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_controlWidth = 20;
    m_controlHeight = 20;
}

void CFdtLEDControl::Create()
{
    m_window = ::CreateWindowExW(0, L"STATIC", L"", kLabelStyle, 0, 0, m_labelWidth, m_labelHeight, GetParentWindow(),
                                 nullptr, nullptr, nullptr);
    if (m_window)
        ::SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    CreateStateIcon(m_labelWidth + m_gapBeforeStateIcon, 0);
    LayoutLeds();
}

void CFdtLEDControl::GetSize(int& width, int& height) const
{
    width = height = 0;
    if (!m_window) return;
    // The 16 is the width of the state icon.
    width = m_labelWidth + m_gapBeforeStateIcon + m_gapAfterStateIcon + 16 + LampsWidth();
    // Each lamp takes a row of 25 pixels, so three lamps give a height of 75.
    height = 25 * static_cast<int>(GetLeds().size());
}
