// Sets the averaging interval of the gas reading to 1, 8 or 24.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_selectAvgInterval : public CDeviceMethod {
public:
    CMethod_selectAvgInterval(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 135)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
