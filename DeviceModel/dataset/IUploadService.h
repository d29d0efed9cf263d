// The whole-data-set upload: the listed parameters read from the device into the offline store.
#pragma once

#include "DeviceModel/dataset/ITransferService.h"

class IUploadService : public ITransferService {
public:
    // True when the run completed; aborted tells a run stopped by Abort from a failed one.
    virtual bool PerformUploadFromDevice(bool& aborted) = 0;
};
