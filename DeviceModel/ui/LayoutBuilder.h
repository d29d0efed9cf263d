// Places the value-entry control that fits a parameter's value type on a page.
#pragma once

#include "platform/com/Bstr.h"

class CDeviceModelUILayoutDescription;
class CParameterBase;

class CLayoutBuilder {
public:
    CLayoutBuilder() = default;
    virtual ~CLayoutBuilder() = default;

    // Nothing for a parameter that is not primitive or whose type has no control (times, bit and
    // octet strings, 64-bit numbers). The tag is the parameter id; an empty label takes the
    // translation of the parameter's label key. The instance-dataset icon is never shown.
    void AddParameterControl(CParameterBase& parameter, CDeviceModelUILayoutDescription& writer,
                             unsigned long controlId, const _bstr_t& label, bool showInstanceIcon);
};
