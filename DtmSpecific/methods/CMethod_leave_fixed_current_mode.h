// Returns the loop from a fixed output current, asking the device until it agrees.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_leave_fixed_current_mode : public CDeviceMethod {
public:
    CMethod_leave_fixed_current_mode(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
