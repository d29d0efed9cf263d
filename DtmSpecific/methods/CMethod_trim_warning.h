// Tells the user that a trim was not completed.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_trim_warning : public CDeviceMethod {
public:
    CMethod_trim_warning(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 90)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
