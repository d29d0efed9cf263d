// A text control that shows the caption of an enumerated value instead of its number: the
// ControlData's choices name the value's caption (empty when no choice has the value).
#pragma once

#include "ui/controls/FdtTextControl.h"

class CFdtEnumTextControl : public CFdtTextControl {
public:
    using CFdtTextControl::CFdtTextControl;

    // The text control's update, then the caption in place of the number it wrote.
    void Update(XmlNode controlData) override;
};
