// Acknowledges the device's latched alarms.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_AlarmAck : public CDeviceMethod {
public:
    CMethod_AlarmAck(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 135)
    {
    }

    // Both arguments are unused, and the empty result carries no outcome: a refused command leaves
    // through FailureExit instead.
    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
