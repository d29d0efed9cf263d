// Loop test: fixes the output current at a level the user chooses, until the user ends.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_transmitter_loop_test : public CDeviceMethod {
public:
    CMethod_transmitter_loop_test(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;
};
