// Hands out the descriptor of a parameter by its id, fetched from the DTM on first request and
// refreshed on every later one.
#pragma once

#include <cstdint>

class IParameterDescription;

class IDirectParameterAccess {
public:
    virtual ~IDirectParameterAccess() = default;
    // The descriptor stays the access's; null for a parameter the DTM cannot describe.
    virtual IParameterDescription* GetParameterDescription(std::int32_t dataSet, std::uint32_t parameterId) = 0;
};
