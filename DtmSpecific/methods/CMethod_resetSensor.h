// Resets the sensor.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

// Runs one straight sequence of pages around a single command; the 135 limits the length of its
// dictionary texts.
class CMethod_resetSensor : public CDeviceMethod {
public:
    CMethod_resetSensor(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 135)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
