// A parameter's choices as a drop-down list in a row with label, state icon and unit. A choice
// the user picks goes to the edit model at once as a combo-box set event.
#pragma once

#include "ui/controls/ComboBoxRow.h"

class CFdtComboBoxControl : public CComboBoxRowT<CFdtComboBoxControl> {
public:
    CFdtComboBoxControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                        bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false)
        : CComboBoxRowT(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
    {
    }

    std::wstring GetTypeName() const override { return L"FdtComboBoxControl"; }
    void Update(XmlNode controlData) override;
    // A combo box the layout disabled stays disabled.
    void ApplyEnabled() override;

    BEGIN_MSG_MAP(CFdtComboBoxControl)
    MESSAGE_HANDLER(WM_AWAITS_VALUE, OnAwaitsValue)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    REFLECTED_COMMAND_CODE_HANDLER(CBN_SELCHANGE, OnSelChange)
    REFLECTED_COMMAND_CODE_HANDLER(CBN_DROPDOWN, OnDropDown)
    END_MSG_MAP()

private:
    LRESULT OnSelChange(WORD, WORD, HWND, BOOL&);
    // Enter on the closed list: the choice went with its selection; a method page is answered.
    LRESULT OnKeyUp(UINT, WPARAM key, LPARAM, BOOL& handled);
};
