// Runs the device's self test, then tells what it found.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_device_self_test : public CDeviceMethod {
public:
    CMethod_device_self_test(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
