// What every object of the device model reaches: its logger and its name lookup.
#pragma once

#include "DeviceModel/model/IDeviceModelLogger.h"
#include "DeviceModel/model/INameLookup.h"

class ICommonServices {
public:
    virtual ~ICommonServices() = default;

    // Owned by the services; callers never delete them.
    virtual IDeviceModelLogger* GetLogger() = 0;
    virtual INameLookup* GetNameLookup() = 0;
};
