// Shows a floating-point value as a progress bar between a minimum and a maximum, with the
// value (in bold), the minimum and the maximum written beside it with their unit. It takes no
// input. A value outside its range shows the failed-check icon with the DTM's text for
// "FdtFloatBarControl_Value_Out_Of_Range".
#pragma once

#include <optional>
#include <string>

#include "ui/controls/FdtControlBase.h"

class CFdtFloatBarControl : public CFdtControlBase {
public:
    CFdtFloatBarControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                        bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    ~CFdtFloatBarControl() override;

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override { SetWindowTextIfWindow(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtFloatBarControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override {}

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    void SetVertical(bool vertical) { m_vertical = vertical; }
    bool IsVertical() const { return m_vertical; }
    // Minimum ≤ value ≤ maximum; false when any of the three texts does not parse.
    bool IsValueInRange() const;
    void UpdateStateIcon();

    // The bar position 0..100 for the value between the bounds, truncated; an empty bar (0)
    // when the range is empty (minimum = maximum) or any number is not a number.
    static int BarPosition(double value, double minimum, double maximum);

    HWND GetBar() const { return m_bar; }
    HWND GetValueWindow() const { return m_valueText; }
    HWND GetMinimumWindow() const { return m_minText; }
    HWND GetMaximumWindow() const { return m_maxText; }
    HWND GetLabelWindow() const { return m_label; }
    HWND GetStateIconWindow() const { return m_stateIcon; }
    int GetBarPosition() const;

private:
    void UpdateTexts(const XmlNode& controlData);
    void UpdateBar();
    void ShowAll(bool show);
    RECT GetBoundingRect() const;

    HWND m_stateIcon = nullptr;
    HWND m_label = nullptr;
    HWND m_valueText = nullptr;
    HWND m_bar = nullptr;
    HWND m_minText = nullptr;
    HWND m_maxText = nullptr;
    HFONT m_boldFont = nullptr;
    std::wstring m_value;
    std::wstring m_min;
    std::wstring m_max;
    bool m_vertical = false;
    int m_margin = 5;
    unsigned char m_eventsBlocked = 0;
};
