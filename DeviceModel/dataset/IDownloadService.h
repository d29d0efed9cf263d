// The whole-data-set download: the listed parameters of the offline store written to the device.
#pragma once

#include "DeviceModel/dataset/ITransferService.h"

class IDownloadService : public ITransferService {
public:
    // True when the run completed; aborted tells a run stopped by Abort from a failed one.
    virtual bool PerformDownloadToDevice(bool& aborted) = 0;
};
