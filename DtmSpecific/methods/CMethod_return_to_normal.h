// The usual abort method: the loop may go back to automatic control.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_return_to_normal : public CDeviceMethod {
public:
    CMethod_return_to_normal(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
