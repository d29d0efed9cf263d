// Shows a parameter's value on the layer's analog gauge, with its label, state icon and unit.
// It takes no input: value, edit format (its number of decimals reaches the gauge), validator,
// label, unit, tooltip and visibility come from the DTM's ControlData.
#pragma once

#include <memory>
#include <string>

#include "ui/controls/EditFormat.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/edit/IValidator.h"

class CFdtAnalogDisplayControl : public CFdtControlBase {
public:
    CFdtAnalogDisplayControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                             bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    ~CFdtAnalogDisplayControl() override;

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override { SetWindowTextIfWindow(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtAnalogDisplay"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override {}

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    void SetUnitText(const std::wstring& text);
    void SetValidator(std::unique_ptr<IValidator> validator) { m_validator = std::move(validator); }
    void Show(bool visible);
    bool Validate();
    void UpdateStateIcon();
    std::wstring GetValidationText() const { return m_validationText; }

    HWND GetGauge() const { return m_gauge; }
    HWND GetLabelWindow() const { return m_label; }
    HWND GetUnitWindow() const { return m_unit; }
    HWND GetStateIconWindow() const { return m_stateIcon; }
    unsigned char GetPrecision() const { return m_precision; }
    int GetEditFormatKind() const { return m_editFormatKind; }
    // The value the gauge shows.
    double GetGaugeValue() const;

private:
    void SetValue(const std::wstring& text);
    void ApplyHelpContextId();
    void ApplyEditFormat(const std::wstring& format);
    void PlaceGauge();
    RECT GetBoundingRect() const;

    HWND m_stateIcon = nullptr;
    HWND m_label = nullptr;
    HWND m_unit = nullptr;
    HWND m_gauge = nullptr;
    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validationText;
    std::wstring m_value;
    int m_editFormatKind = EditFormatKind::None;
    unsigned m_width = 0;
    std::wstring m_inputPattern;
    unsigned char m_precision = 0;
    int m_gaugeToUnitGap = 10;
    unsigned char m_eventsBlocked = 0;
};
