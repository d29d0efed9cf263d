/*
 * Picks the wrapper setter by the argument's type, words the refusal of raw values and counts a
 * 16-bit parameter up.
 */
#include "DeviceModel/parameters/NumericParameters.h"

#include "DeviceModel/parameters/ParameterTexts.h"

void SetWrapperValue(CValueWrapper& wrapper, std::uint8_t value) { wrapper.SetUInt8(value); }
void SetWrapperValue(CValueWrapper& wrapper, std::uint16_t value) { wrapper.SetUInt16(value); }
void SetWrapperValue(CValueWrapper& wrapper, std::uint32_t value) { wrapper.SetUInt32(value); }
void SetWrapperValue(CValueWrapper& wrapper, std::int8_t value) { wrapper.SetInt8(value); }
void SetWrapperValue(CValueWrapper& wrapper, std::int16_t value) { wrapper.SetInt16(value); }
void SetWrapperValue(CValueWrapper& wrapper, std::int32_t value) { wrapper.SetInt32(value); }
void SetWrapperValue(CValueWrapper& wrapper, float value) { wrapper.SetFloat(value); }
void SetWrapperValue(CValueWrapper& wrapper, double value) { wrapper.SetDouble(value); }

void RefuseRawValue(double minimum, double maximum)
{
    // These limits are raw; SetFromEngineeringValue catches the exception and shows scaled ones
    // instead.
    throw std::range_error(WideToUtf8(ParameterTexts::kOutOfRange.Format({minimum, maximum})));
}

void CInt16Parameter::Increment()
{
    // The sum is formed in unsigned arithmetic: -1 reads as 65535, becomes 65536 and narrows to 0.
    SetValue(static_cast<std::int16_t>(static_cast<std::uint16_t>(GetValue()) + 1u));
}
