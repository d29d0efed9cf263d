// Sets the actions of one of the three alarms.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_AlarmFunctionEdit : public CDeviceMethod {
public:
    CMethod_AlarmFunctionEdit(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 135)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
