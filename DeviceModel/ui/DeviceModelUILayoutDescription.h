// The device model's layout writer: the framework writer with the value-entry controls that
// the method pages need for numbers and dates.
#pragma once

#include "dtm/functions/UILayoutDescription.h"

class CDeviceModelUILayoutDescription : public CUILayoutDescription {
public:
    using CUILayoutDescription::CUILayoutDescription;

    void AddNumericControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label, bool showInstanceIcon);
    void AddDatePickerControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label,
                              bool showInstanceIcon);

private:
    void AddValueControl(const _bstr_t& elementName, unsigned long controlId, const _bstr_t& tag,
                         const _bstr_t& label, bool showInstanceIcon);
};
