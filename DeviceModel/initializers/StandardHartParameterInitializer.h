// The three parameters that open every HART device store, before the device's own:
// polling_address (id 1), tag (id 2) and device_status (id 0), in that order, so that they take
// the first 8 bytes of the store's buffer.
#pragma once

#include "DeviceModel/model/ParameterInitializerBase.h"

class CStandardHartParameterInitializer : public CParameterInitializerBase {
public:
    using CParameterInitializerBase::CParameterInitializerBase;

    // Failures pass on: a store without its standard parameters is no HART store.
    void Initialize() override;
};
