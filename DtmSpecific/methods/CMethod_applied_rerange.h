// Re-ranges the loop from process inputs applied to the sensor.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_applied_rerange : public CDeviceMethod {
public:
    CMethod_applied_rerange(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;

private:
    // Reads the applied input until the user sets it as the range value or leaves.
    void ApplyInput(const wchar_t* applyKey, const wchar_t* choicesKey, std::int32_t setCommand);
};
