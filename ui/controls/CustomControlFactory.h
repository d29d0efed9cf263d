// Builds the control kinds beyond the ten standard ones: gauges, LEDs, numeric fields, a date
// picker, bit and enumeration-text displays, a custom combo box, a float bar, label buttons, a
// static value display and the custom dialog control that places a dialog the controller keeps.
// The edit model owns one and lends it to the controller, which the view builder passes on to
// every CFdtControlFactory::CreateControl.
#pragma once

#include "ui/shell/IUIController.h"

class CCustomControlFactory : public ICustomFdtControlFactory {
public:
    // The control, or null for a name this factory does not know. A custom dialog control whose
    // dialog the controller does not hold is an empty place without a window.
    std::unique_ptr<IFdtControl> Create(XmlNode element, IApplicationView* ownerView,
                                        IUIController* controller) override;
};
