// Makes the device squawk as often as the user asks, to find it in the field.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_makeItSquawk : public CDeviceMethod {
public:
    CMethod_makeItSquawk(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
