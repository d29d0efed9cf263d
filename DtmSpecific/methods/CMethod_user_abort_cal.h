// Stops a running calibration; the abort method of the sensor trim.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_user_abort_cal : public CDeviceMethod {
public:
    CMethod_user_abort_cal(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 135)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
