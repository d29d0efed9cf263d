// The LED control with a bold caption line across the top, an etched line after the caption's
// text to the width the layout offers, and the state icon and lamps below.
#pragma once

#include "ui/controls/FdtLedControlBase.h"
#include "ui/controls/Separator.h"

class CFdtLEDControl2 : public CFdtLedControlBase {
public:
    CFdtLEDControl2(int controlId, IApplicationView* ownerView, IUIController* controller,
                    bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    ~CFdtLEDControl2() override;

    void Create() override;
    void DestroyWindows() override;
    std::wstring GetTypeName() const override { return L"FdtLEDControl2"; }
    void GetSize(int& width, int& height) const override;
    void SetAvailableWidth(int width) override;

    HWND GetSeparatorWindow() const { return m_separator.m_hWnd; }
    int GetControlWidth() const { return m_controlWidth; }

protected:
    void OnHeadingChanged() override { LayoutCaptionLine(); }

private:
    void LayoutCaptionLine();

    HFONT m_captionFont = nullptr;
    CSeparator m_separator;
};
