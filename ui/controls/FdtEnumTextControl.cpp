#include "ui/controls/FdtEnumTextControl.h"

#include "ui/controls/BlockEvents.h"
#include "ui/edit/EnumParameterDescriptor.h"

void CFdtEnumTextControl::Update(XmlNode controlData)
{
    CFdtTextControl::Update(controlData);
    // The caption replaces only a number the update wrote: what the user types stays.
    if (!controlData || !IsValueSet()) return;
    try {
        CBlockEvents block(EventsBlockedFlag());
        const CEnumParameterDescriptor descriptor(0, 0, nullptr, controlData.xml());
        ShowValue(descriptor.GetCurrentChoice());
        UpdateStateIcon();
    } catch (...) {
        // A value that is not a number stays shown as it came.
    }
}
