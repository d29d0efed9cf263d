// Resets the configuration-changed flag of the device.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_clear_config_chg_flag : public CDeviceMethod {
public:
    CMethod_clear_config_chg_flag(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 135)
    {
    }

    // The body ignores both arguments and returns an empty string, so a calling method learns
    // nothing from the result.
    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
