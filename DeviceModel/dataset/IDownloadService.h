// The whole-data-set download as the device content sees it: the list of parameters it writes
// from the offline data set to the device, in order.
#pragma once

#include <cstdint>

class IDownloadService {
public:
    virtual ~IDownloadService() = default;

    // Appended at the end, also when the id is listed already.
    virtual void AddParameter(std::int32_t parameterId) = 0;
};
