// The identity the connected device must report in its answer to command 0: the expanded
// device type code and the device revision this content describes.
#pragma once

#include "DeviceModel/model/IInitializer.h"

class IDeviceModel;

class CDeviceModelServicesInitializer : public IInitializer {
public:
    // Not owned.
    explicit CDeviceModelServicesInitializer(IDeviceModel* model) : m_model(model) {}

    // A model without a HART identification service gets no identity, silently.
    void Initialize() override;

private:
    IDeviceModel* m_model;
};
