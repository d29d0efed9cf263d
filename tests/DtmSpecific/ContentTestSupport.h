// A device store filled as the device model fills it: the standard HART parameters, then the
// Quillon's content.
#pragma once

#include <memory>

#include "DeviceModel/parameters/VirtualMemory.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"

struct ContentStore {
    // With names: the online store, whose names enter the lookup.
    explicit ContentStore(bool withNames = true);

    FakeCommonServices services;
    CVirtualMemory store;
};
