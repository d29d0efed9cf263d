// The LED control with its label at the left and the lamps to the right of the state icon.
#pragma once

#include "ui/controls/FdtLedControlBase.h"

class CFdtLEDControl : public CFdtLedControlBase {
public:
    CFdtLEDControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                   bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);

    void Create() override;
    std::wstring GetTypeName() const override { return L"FdtLEDControl"; }
    void GetSize(int& width, int& height) const override;
};
