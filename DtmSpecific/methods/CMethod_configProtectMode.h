// Sets the device's protection mode.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_configProtectMode : public CDeviceMethod {
public:
    CMethod_configProtectMode(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 135)
    {
    }

    // Unlike the alarm methods, the body does not add return_to_normal; a refused mode exits
    // before the write command is sent.
    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
