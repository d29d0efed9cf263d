/*
 * Writes numeric and date controls into a layout document by one shared path: both public methods
 * pass their element name to AddValueControl, which has the base writer create the control and
 * then sets the attributes the two kinds share.
 */
#include "DeviceModel/ui/DeviceModelUILayoutDescription.h"

void CDeviceModelUILayoutDescription::AddValueControl(const _bstr_t& elementName, unsigned long controlId,
                                                      const _bstr_t& tag, const _bstr_t& label, bool showInstanceIcon)
{
    // The attributes go onto the node AddControl returns, so the control must exist first; the
    // icon flag is written as the text 1 or 0.
    XmlNode control = AddControl(elementName, controlId, label);
    control.setAttribute(L"tag", tag);
    control.setAttribute(L"showInstanceDatasetIcon", showInstanceIcon ? L"1" : L"0");
}

void CDeviceModelUILayoutDescription::AddNumericControl(unsigned long controlId, const _bstr_t& tag,
                                                        const _bstr_t& label, bool showInstanceIcon)
{
    AddValueControl(L"FdtNumericControl", controlId, tag, label, showInstanceIcon);
}

void CDeviceModelUILayoutDescription::AddDatePickerControl(unsigned long controlId, const _bstr_t& tag,
                                                           const _bstr_t& label, bool showInstanceIcon)
{
    AddValueControl(L"FdtDatePickerControl", controlId, tag, label, showInstanceIcon);
}
