/*
 * Creates the two common services and releases them in a fixed order.
 */
#include "DeviceModel/model/CommonServices.h"

CCommonServices::CCommonServices()
    : logger_(std::make_unique<CDeviceModelLogger>()), nameLookup_(std::make_unique<CLookupService>())
{
}

CCommonServices::~CCommonServices()
{
    // Reset by hand, since members would otherwise be destroyed in reverse order, name lookup
    // first.
    logger_.reset();
    nameLookup_.reset();
}
