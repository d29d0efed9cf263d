// The list of parameters an observe control shows, and the document it asks for.
#pragma once

#include <cstdint>
#include <string>

class IObserveService {
public:
    virtual ~IObserveService() = default;

    virtual void AddObservedParameter(std::int32_t parameterId) = 0;
    virtual void RemoveObservedParameter(std::int32_t parameterId) = 0;
    // The ObserveUIParams document; empty when it cannot be built.
    virtual std::wstring GetObserveUIParams() = 0;
};
