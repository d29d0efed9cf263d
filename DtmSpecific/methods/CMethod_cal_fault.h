// Tells the user of a calibration fault.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_cal_fault : public CDeviceMethod {
public:
    // The caller chooses id and name, while the base gets the fixed 60, where the alarm methods
    // pass 135.
    CMethod_cal_fault(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
