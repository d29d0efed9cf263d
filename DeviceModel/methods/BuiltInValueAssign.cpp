#include "DeviceModel/methods/BuiltInValueAssign.h"

#include <cmath>

#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/NumericParameters.h"

namespace {

// Writes the value, already checked against the type, with the setter of the type's width.
void Write(CValueWrapper& wrapper, std::int32_t valueType, double value)
{
    switch (valueType) {
    case EUInt8: case EIndex8: SetWrapperValue(wrapper, static_cast<std::uint8_t>(value)); break;
    case EUInt16: case EIndex16: SetWrapperValue(wrapper, static_cast<std::uint16_t>(value)); break;
    case EUInt24: case EIndex24: case EUInt32: case EIndex32:
        SetWrapperValue(wrapper, static_cast<std::uint32_t>(value));
        break;
    case EInt8: SetWrapperValue(wrapper, static_cast<std::int8_t>(value)); break;
    case EInt16: SetWrapperValue(wrapper, static_cast<std::int16_t>(value)); break;
    case EInt24: case EInt32: SetWrapperValue(wrapper, static_cast<std::int32_t>(value)); break;
    case EFloat: SetWrapperValue(wrapper, static_cast<float>(value)); break;
    case EDouble: SetWrapperValue(wrapper, value); break;
    default: throw std::range_error("not a numeric value type");
    }
}

}  // namespace

void CBuiltInValueAssign::Execute()
{
    SetResult(0);
    try {
        // A null pointer is no exception: the catch below could not stop its use.
        auto* numeric =
            m_store ? dynamic_cast<CNumericParameter*>(m_store->GetNumericParameter(m_parameterId)) : nullptr;
        if (!numeric || !numeric->GetValueWrapper()) return;
        const std::int32_t type = numeric->GetValueType();
        const double value = type == EFloat || type == EDouble ? m_value : std::trunc(m_value);
        // Refused rather than cut: the method learns that its value did not fit.
        if (!(value >= numeric->GetTypeMinimum() && value <= numeric->GetTypeMaximum())) return;
        if (!numeric->IsInRange(value)) return;
        Write(*numeric->GetValueWrapper(), type, value);
        SetResult(1);
    } catch (...) {
        // A missing parameter or one of another kind: the result says so.
    }
}
