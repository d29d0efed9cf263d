// The whole-data-set upload as the device content sees it: the list of parameters it reads
// from the device into the offline data set, in order.
#pragma once

#include <cstdint>

class IUploadService {
public:
    virtual ~IUploadService() = default;

    // Appended at the end, also when the id is listed already.
    virtual void AddParameter(std::int32_t parameterId) = 0;
};
