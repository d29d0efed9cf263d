// Sets the set point of one of the three alarms.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_SetpointEdit : public CDeviceMethod {
public:
    CMethod_SetpointEdit(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 135)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
