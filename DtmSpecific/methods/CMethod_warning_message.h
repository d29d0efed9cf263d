// Tells the user to take the loop out of automatic control.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_warning_message : public CDeviceMethod {
public:
    CMethod_warning_message(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 125)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
