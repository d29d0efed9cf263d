// Takes the gas applied to the sensor as its zero.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_zero_trim : public CDeviceMethod {
public:
    CMethod_zero_trim(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
