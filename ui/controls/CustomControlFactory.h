// Builds the control kinds beyond the ten standard ones: gauges, LEDs, numeric fields, a date
// picker, bit and enumeration-text displays, a custom combo box, a float bar, label buttons
// and a static value display. The edit model owns one and lends it to the controller, which
// the view builder passes on to every CFdtControlFactory::CreateControl.
#pragma once

#include "ui/shell/IUIController.h"

class CCustomControlFactory : public ICustomFdtControlFactory {
public:
    // The control, or null for a name this factory does not know. A custom dialog control is
    // refused (null) while no dialog class exists to host.
    std::unique_ptr<IFdtControl> Create(XmlNode element, IApplicationView* ownerView,
                                        IUIController* controller) override;
};
