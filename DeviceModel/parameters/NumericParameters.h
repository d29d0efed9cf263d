// The typed numeric parameters: 8, 16, 24 and 32-bit unsigned and signed integers, float and
// double. They differ only in their wrapper, value-type code, type limits and the way a
// rounded raw value is narrowed into their width.
#pragma once

#include <limits>
#include <cmath>
#include <stdexcept>

#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/NumericValueWrappers.h"
#include "DeviceModel/parameters/ValueTypes.h"

// The type limits are those of the stored form (for float and double the largest finite
// magnitudes).
template <class V, class W, std::int32_t Code>
struct NumericTraits {
    using Value = V;
    using Wrapper = W;
    using Storage = typename W::StorageType;
    static constexpr std::int32_t kCode = Code;
    // Integer limits come from the storage form, not from V, since 24-bit values travel in 32-bit
    // types: Int24 starts at -8388608. Floating storage forms define no kMin, so the branch must
    // be resolved at compile time. For them lowest() is needed, as min() would be the smallest
    // positive normal number.
    static constexpr double kMinimum = [] {
        if constexpr (std::is_floating_point_v<V>) {
            return static_cast<double>(std::numeric_limits<V>::lowest());
        } else {
            return static_cast<double>(Storage::kMin);
        }
    }();
    // For UInt24 this is 16777215, where the limits of its 32-bit V would give 4294967295.
    static constexpr double kMaximum = [] {
        if constexpr (std::is_floating_point_v<V>) {
            return static_cast<double>(std::numeric_limits<V>::max());
        } else {
            return static_cast<double>(Storage::kMax);
        }
    }();
};

// Writes a value with the wrapper setter of the value's own width.
void SetWrapperValue(CValueWrapper& wrapper, std::uint8_t value);
void SetWrapperValue(CValueWrapper& wrapper, std::uint16_t value);
// Also serves UInt24, whose Value is 32 bits wide; the wrapper itself refuses what does not fit
// three bytes.
void SetWrapperValue(CValueWrapper& wrapper, std::uint32_t value);
void SetWrapperValue(CValueWrapper& wrapper, std::int8_t value);
void SetWrapperValue(CValueWrapper& wrapper, std::int16_t value);
void SetWrapperValue(CValueWrapper& wrapper, std::int32_t value);
void SetWrapperValue(CValueWrapper& wrapper, float value);
void SetWrapperValue(CValueWrapper& wrapper, double value);
// Throws the std::range_error of a value that the stored type cannot hold.
[[noreturn]] void RefuseRawValue(double minimum, double maximum);

// Binds the shared numeric logic to one stored form. SetFromEngineeringValue ends in StoreRaw,
// which rounds and checks the number for the width and hands it to SetValue. SetValue called
// directly does not consult the parameter's ranges; Validate reports such a value afterwards.
template <class Traits>
class TNumericParameter : public CNumericParameter {
public:
    using Value = typename Traits::Value;

    // Another valueType keeps the width and wrapper but changes what CNumericParameter decides by
    // code, such as the choice of formatter and the treatment as an index.
    TNumericParameter(std::wstring name, IVirtualMemory* store, std::int32_t id, std::int32_t valueType = Traits::kCode)
        : CNumericParameter(std::move(name), store, id)
    {
        SetValueType(valueType);
        SetValueWrapper(std::make_unique<typename Traits::Wrapper>(valueType, id, store));
    }

    // Writes with the wrapper setter of the class's width; a value the width cannot hold is
    // refused with std::range_error.
    void SetValue(Value value) { SetWrapperValue(*GetValueWrapper(), value); }
    Value GetValue() const
    {
        // The cast is unchecked and holds only while the wrapper installed by the constructor, or
        // one of the same class, is in place.
        return static_cast<const typename Traits::Wrapper*>(GetValueWrapper())->Read();
    }

    double GetTypeMinimum() const override { return Traits::kMinimum; }
    double GetTypeMaximum() const override { return Traits::kMaximum; }

    bool Validate(std::wstring& message) override
    {
        if constexpr (std::is_floating_point_v<Value>) {
            const Value value = GetValue();
            // Runs before the base check because IsInRange accepts even NaN when there are no
            // ranges. A float must be finite; an infinite double goes on to the base class's range
            // test.
            const bool refused = std::is_same_v<Value, float> ? !std::isfinite(value) : std::isnan(value);
            if (refused) {
                message = GetOutOfRangeText();
                return false;
            }
        }
        return CNumericParameter::Validate(message);
    }

protected:
    void StoreRaw(double rawValue) override
    {
        if constexpr (std::is_floating_point_v<Value>) {
            // Must precede the cast, since converting a double beyond the float range is undefined
            // behaviour: 1e39 is refused for a float. One magnitude test covers both signs because
            // the limits are symmetric.
            if (!std::isfinite(rawValue) || std::fabs(rawValue) > Traits::kMaximum) {
                RefuseRawValue(Traits::kMinimum, Traits::kMaximum);
            }
            SetValue(static_cast<Value>(rawValue));
        } else {
            // Half away from zero.
            const double rounded = rawValue >= 0 ? std::floor(rawValue + 0.5) : std::ceil(rawValue - 0.5);
            // The limits apply after rounding: for UInt8, 255.4 becomes 255 and is stored, while
            // 255.5 becomes 256 and is refused. The negated form also refuses NaN, for which both
            // comparisons are false.
            if (!(rounded >= Traits::kMinimum && rounded <= Traits::kMaximum)) {
                RefuseRawValue(Traits::kMinimum, Traits::kMaximum);
            }
            // Each integer width fits in 64 bits, so after the check neither cast changes the
            // number.
            SetValue(static_cast<Value>(static_cast<long long>(rounded)));
        }
    }
};

using UInt8Traits = NumericTraits<std::uint8_t, CUInt8ValueWrapper, EUInt8>;
using UInt16Traits = NumericTraits<std::uint16_t, CUInt16ValueWrapper, EUInt16>;
using UInt24Traits = NumericTraits<std::uint32_t, CUInt24ValueWrapper, EUInt24>;
using UInt32Traits = NumericTraits<std::uint32_t, CUInt32ValueWrapper, EUInt32>;
using Int8Traits = NumericTraits<std::int8_t, CInt8ValueWrapper, EInt8>;
using Int16Traits = NumericTraits<std::int16_t, CInt16ValueWrapper, EInt16>;
using Int24Traits = NumericTraits<std::int32_t, CInt24ValueWrapper, EInt24>;
using Int32Traits = NumericTraits<std::int32_t, CInt32ValueWrapper, EInt32>;
using FloatTraits = NumericTraits<float, CFloatValueWrapper, EFloat>;
using DoubleTraits = NumericTraits<double, CDoubleValueWrapper, EDouble>;

class CUInt8Parameter : public TNumericParameter<UInt8Traits> {
public:
    using TNumericParameter::TNumericParameter;
};

class CUInt16Parameter : public TNumericParameter<UInt16Traits> {
public:
    using TNumericParameter::TNumericParameter;
};

// Values are 32 bits wide in code but three bytes in the buffer, so SetValue throws above
// 16777215.
class CUInt24Parameter : public TNumericParameter<UInt24Traits> {
public:
    using TNumericParameter::TNumericParameter;
};

class CUInt32Parameter : public TNumericParameter<UInt32Traits> {
public:
    using TNumericParameter::TNumericParameter;
};

class CInt8Parameter : public TNumericParameter<Int8Traits> {
public:
    using CInt8ValueWrapper = ::CInt8ValueWrapper;
    using TNumericParameter::TNumericParameter;
};

class CInt16Parameter : public TNumericParameter<Int16Traits> {
public:
    using CInt16ValueWrapper = ::CInt16ValueWrapper;
    using TNumericParameter::TNumericParameter;

    // Adds one in 16 bits: 32767 becomes -32768 (the device methods count with it).
    void Increment();
};

// SetValue takes a 32-bit argument but accepts only -8388608 to 8388607.
class CInt24Parameter : public TNumericParameter<Int24Traits> {
public:
    using CInt24ValueWrapper = ::CInt24ValueWrapper;
    using TNumericParameter::TNumericParameter;
};

class CInt32Parameter : public TNumericParameter<Int32Traits> {
public:
    using CInt32ValueWrapper = ::CInt32ValueWrapper;
    using TNumericParameter::TNumericParameter;
};

class CFloatParameter : public TNumericParameter<FloatTraits> {
public:
    using CFloatValueWrapper = ::CFloatValueWrapper;
    using TNumericParameter::TNumericParameter;
};

class CDoubleParameter : public TNumericParameter<DoubleTraits> {
public:
    using CDoubleValueWrapper = ::CDoubleValueWrapper;
    using TNumericParameter::TNumericParameter;
};
