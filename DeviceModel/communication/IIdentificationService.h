// Whether the device at the other end of the channel is the device type this DTM serves.
#pragma once

#include <string>

class IIdentificationService {
public:
    virtual ~IIdentificationService() = default;

    // Never throws; on false GetErrorText tells why.
    virtual bool IsExpectedDeviceTypeConnected() = 0;
    // The error text the last check left, in the current language.
    virtual std::wstring GetErrorText() = 0;
};
