// A bit-enumerated parameter as one check box per bit entry in a single column. Ticking or
// clearing a box sets or clears the entry's bits and sends the new value to the edit model as a
// bit-enumeration set event. The value is an unsigned 32-bit pattern throughout: bit 31 is sent
// as the unsigned number it stands for. The control has no window of its own: its label, state
// icon and boxes are children of the owner view's window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/controls/BitEnumerator.h"
#include "ui/controls/FdtButtonGroupControl.h"
#include "ui/controls/LabeledButton.h"
#include "ui/edit/IValidator.h"

class CFdtBitEnumeratedControl;

class CBitEnumeratedCheckBox : public CLabeledButton {
public:
    CBitEnumeratedCheckBox(CFdtBitEnumeratedControl* owner, std::uint32_t mask) : m_owner(owner), m_mask(mask) {}
    std::uint32_t GetMask() const { return m_mask; }

protected:
    void OnClicked() override;

private:
    CFdtBitEnumeratedControl* m_owner;
    std::uint32_t m_mask;
};

class CFdtBitEnumeratedControl : public CFdtButtonGroupControl {
public:
    CFdtBitEnumeratedControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                             bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    ~CFdtBitEnumeratedControl() override;

    void Create() override;
    void DestroyWindows() override;
    std::wstring GetTypeName() const override { return L"FdtBitEnumeratedControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override;

    void SetBitEnumerators(const CBitEnumeratorList& list) { m_bitEnumerators.CopyFrom(list); }
    void SetValidator(std::unique_ptr<IValidator> validator) { m_validator = std::move(validator); }
    IValidator* GetValidator() const { return m_validator.get(); }
    void EnableCheckBoxes(bool enable);
    void OnBitClicked(std::uint32_t mask, bool checked);

    std::uint32_t GetValue() const { return m_value; }
    const std::vector<std::unique_ptr<CBitEnumeratedCheckBox>>& GetCheckBoxes() const { return m_boxes; }

private:
    void SetChecks();
    void ChooseStateIcon();
    // The validator's word on the current value: its message is kept while it refuses it.
    bool ValidateValue();
    std::vector<HWND> GetButtonWindows() const override;
    std::vector<HWND> GetOuterButtonWindows() const override;

    std::uint32_t m_value = 0;
    unsigned char m_eventsBlocked = 0;
    CBitEnumeratorList m_bitEnumerators;
    std::vector<std::unique_ptr<CBitEnumeratedCheckBox>> m_boxes;
    std::unique_ptr<IValidator> m_validator;
    bool m_valueRefused = false;  // the validator refuses the value shown
    std::wstring m_validationText;
    int m_itemSpacing = 10;
    int m_lineHeight = 16;
    int m_widestLabel = 0;
};
