// The part of a user-interface function that names its ActiveX control.
#pragma once

#include "platform/com/Bstr.h"

class IFunctionActiveXInfo {
public:
    virtual ~IFunctionActiveXInfo() = default;
    virtual _bstr_t GetProgId() = 0;
};
