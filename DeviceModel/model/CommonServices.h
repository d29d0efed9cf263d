// The device model's common services: its logger and its name lookup, both owned.
#pragma once

#include <memory>

#include "DeviceModel/model/DeviceModelLogger.h"
#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/model/LookupService.h"

class CCommonServices : public ICommonServices {
public:
    // The logger first (its first entry announces it), then the name lookup.
    CCommonServices();
    // The logger goes first, then the name lookup.
    ~CCommonServices() override;

    IDeviceModelLogger* GetLogger() override { return logger_.get(); }
    INameLookup* GetNameLookup() override { return nameLookup_.get(); }

private:
    std::unique_ptr<CDeviceModelLogger> logger_;
    std::unique_ptr<CLookupService> nameLookup_;
};
