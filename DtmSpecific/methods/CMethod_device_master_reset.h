// Resets the device as after a power-up, then tells whether it came back well.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_device_master_reset : public CDeviceMethod {
public:
    CMethod_device_master_reset(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
