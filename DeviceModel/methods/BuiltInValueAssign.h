// Assigns a number to a numeric parameter of the method's store.
#pragma once

#include <cstdint>

#include "DeviceModel/methods/BuiltInBasicBase.h"

class IVirtualMemory;

class CBuiltInValueAssign : public CBuiltInBasicBase {
public:
    CBuiltInValueAssign(IVirtualMemory* store, std::int32_t parameterId, double value)
        : m_store(store), m_parameterId(parameterId), m_value(value)
    {
    }

    // Result 1 when written. Integers take the value truncated toward zero; a value that the
    // parameter's type cannot hold or its ranges refuse, a missing or non-numeric parameter
    // leave the store as it was with result 0.
    void Execute() override;

private:
    IVirtualMemory* m_store;
    std::int32_t m_parameterId;
    double m_value;
};
