// Resets a device variable's sensor trim to the factory trim.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_device_variable_trim_reset : public CDeviceMethod {
public:
    CMethod_device_variable_trim_reset(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 100)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
