// A listener told of every value change of the parameters it registered on (the device DTM
// core, which keeps the tag and the polling address in step). Neither call may throw.
#pragma once

#include <cstdint>

class IParameterObserver {
public:
    virtual ~IParameterObserver() = default;

    // After a value was written.
    virtual void OnParameterWritten(std::int32_t parameterId, std::int32_t storeId) = 0;
    // After a value was received from the device.
    virtual void OnParameterReceived(std::int32_t parameterId, std::int32_t storeId) = 0;
};
