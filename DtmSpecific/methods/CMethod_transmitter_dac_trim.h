// Trims the analog output's zero and gain against a reference meter.
#pragma once

#include "DtmSpecific/methods/DeviceMethod.h"

class CMethod_transmitter_dac_trim : public CDeviceMethod {
public:
    CMethod_transmitter_dac_trim(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name)
        : CDeviceMethod(environment, id, name, 60)
    {
    }

    std::wstring ExecuteBody(const std::wstring& input, IMethod* callingMethod) override;

private:
    enum class Step { Done, Busy };
    // One pass from fixing 4 mA to the end of the gain trim.
    Step RunTrim();
    // Fixes the output at the current of a trim point; a busy device restarts the trim.
    Step FixCurrent(float milliamps);
    // Trims at one point until the user agrees that the output matches the meter.
    Step TrimPoint(std::int32_t command, float milliamps);
};
