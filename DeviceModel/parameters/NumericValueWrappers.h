// The value wrappers of the numeric widths, shared by the numeric, index, enumeration and
// bit-enumeration parameters.
//
// Each wrapper supports exactly the accessors of its row below; the others throw
// std::exception like the base. A setter converts its argument to the stored type, refuses a
// value the stored type cannot hold (std::range_error; nothing is written), skips a value equal
// to the stored one and otherwise writes the current buffer and reports the change to the store.
//
//   wrapper      getters                                   setters
//   UInt8        Int32 UInt8 UInt16 UInt32 Double          Int8 UInt8 UInt32
//   UInt16       UInt16 UInt32 Double                      Int8 UInt8 UInt16 UInt32
//   UInt24/32    UInt32 Double                             Int8 UInt8 UInt16 UInt32
//   Int8         Int8 Int16 Int32 Double                   Int8 Int32
//   Int16        Int16 Int32 Double                        Int8 UInt8 Int16 Int32
//   Int24        Int32 Double                              Int8 Int16 Int32
//   Int32        Int32 Double                              Int8 UInt8 Int16 UInt16 Int32
//   Float        Float Double                              Int8 UInt8 Int16 Float
//   Double       Double                                    Int8 UInt8 Int16 Float Double
#pragma once

#include <cstring>
#include <limits>

#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/ValueWrapper.h"

namespace WrapperSlot {
enum : std::uint32_t {
    GetInt16 = 1u << 0,
    GetInt32 = 1u << 1,
    GetInt8 = 1u << 2,
    GetUInt16 = 1u << 3,
    GetUInt32 = 1u << 4,
    GetUInt8 = 1u << 5,
    GetDouble = 1u << 6,
    GetFloat = 1u << 7,
    SetFloat = 1u << 8,
    SetDouble = 1u << 9,
    SetInt16 = 1u << 10,
    SetInt32 = 1u << 11,
    SetInt8 = 1u << 12,
    SetUInt16 = 1u << 13,
    SetUInt32 = 1u << 14,
    SetUInt8 = 1u << 15,
};
}

// How one stored numeric form sits in a buffer.
template <class T, std::uint32_t Size, long long Min, long long Max>
struct IntegerStorage {
    using Type = T;
    static constexpr std::uint32_t kSize = Size;
    static constexpr long long kMin = Min;
    static constexpr long long kMax = Max;
    static constexpr bool kSigned = Min < 0;
};

using UInt8Storage = IntegerStorage<std::uint8_t, 1, 0, 0xFF>;
using UInt16Storage = IntegerStorage<std::uint16_t, 2, 0, 0xFFFF>;
using UInt24Storage = IntegerStorage<std::uint32_t, 3, 0, 0xFFFFFF>;
using UInt32Storage = IntegerStorage<std::uint32_t, 4, 0, 0xFFFFFFFFll>;
using Int8Storage = IntegerStorage<std::int8_t, 1, -0x80, 0x7F>;
using Int16Storage = IntegerStorage<std::int16_t, 2, -0x8000, 0x7FFF>;
using Int24Storage = IntegerStorage<std::int32_t, 3, -0x800000, 0x7FFFFF>;
using Int32Storage = IntegerStorage<std::int32_t, 4, -0x80000000ll, 0x7FFFFFFF>;

struct FloatStorage {
    using Type = float;
    static constexpr std::uint32_t kSize = 4;
};
struct DoubleStorage {
    using Type = double;
    static constexpr std::uint32_t kSize = 8;
};

// Reading, writing and the text of each stored form, and the refusal of a value out of range.
namespace NumericStorage {
std::uint64_t ReadBits(const CBinaryBuffer& buffer, std::uint32_t size, std::uint32_t offset);
void WriteBits(CBinaryBuffer& buffer, std::uint64_t bits, std::uint32_t size, std::uint32_t offset);
std::wstring UnsignedText(std::uint32_t value);
std::wstring SignedText(std::int32_t value);
std::wstring FloatingText(double value);
// Throws std::range_error with the out-of-range text for the limits of a stored form.
[[noreturn]] void RefuseValue(long long minimum, long long maximum, std::uint32_t size);
}  // namespace NumericStorage

template <class Storage, std::uint32_t Slots>
class TNumericValueWrapper : public CValueWrapper {
public:
    using Type = typename Storage::Type;
    using StorageType = Storage;

    TNumericValueWrapper(std::int32_t valueType, std::int32_t parameterId, IVirtualMemory* store)
        : CValueWrapper(valueType, parameterId, store, Storage::kSize)
    {
    }

    std::uint32_t GetSize() const override { return Storage::kSize; }

    std::wstring GetText() const override
    {
        if constexpr (std::is_floating_point_v<Type>) {
            return NumericStorage::FloatingText(Read());
        } else if constexpr (Storage::kSigned) {
            return NumericStorage::SignedText(Read());
        } else {
            return NumericStorage::UnsignedText(Read());
        }
    }

    std::int16_t GetInt16() const override { return Get<std::int16_t, WrapperSlot::GetInt16>(); }
    std::int32_t GetInt32() const override { return Get<std::int32_t, WrapperSlot::GetInt32>(); }
    std::int8_t GetInt8() const override { return Get<std::int8_t, WrapperSlot::GetInt8>(); }
    std::uint16_t GetUInt16() const override { return Get<std::uint16_t, WrapperSlot::GetUInt16>(); }
    std::uint32_t GetUInt32() const override { return Get<std::uint32_t, WrapperSlot::GetUInt32>(); }
    std::uint8_t GetUInt8() const override { return Get<std::uint8_t, WrapperSlot::GetUInt8>(); }
    double GetDouble() const override { return Get<double, WrapperSlot::GetDouble>(); }
    float GetFloat() const override { return Get<float, WrapperSlot::GetFloat>(); }

    void SetFloat(float value) override { Set<WrapperSlot::SetFloat>(value); }
    void SetDouble(double value) override { Set<WrapperSlot::SetDouble>(value); }
    void SetInt16(std::int16_t value) override { Set<WrapperSlot::SetInt16>(value); }
    void SetInt32(std::int32_t value) override { Set<WrapperSlot::SetInt32>(value); }
    void SetInt8(std::int8_t value) override { Set<WrapperSlot::SetInt8>(value); }
    void SetUInt16(std::uint16_t value) override { Set<WrapperSlot::SetUInt16>(value); }
    void SetUInt32(std::uint32_t value) override { Set<WrapperSlot::SetUInt32>(value); }
    void SetUInt8(std::uint8_t value) override { Set<WrapperSlot::SetUInt8>(value); }

    // The stored value, read from the current buffer.
    Type Read() const
    {
        const std::uint64_t bits = NumericStorage::ReadBits(CurrentBuffer(), Storage::kSize, GetOffset());
        if constexpr (std::is_floating_point_v<Type>) {
            Type value;
            if constexpr (sizeof(Type) == 4) {
                const auto narrow = static_cast<std::uint32_t>(bits);
                std::memcpy(&value, &narrow, sizeof value);
            } else {
                std::memcpy(&value, &bits, sizeof value);
            }
            return value;
        } else if constexpr (Storage::kSigned) {
            // Sign-extend from the stored width.
            const unsigned shift = 64 - 8 * Storage::kSize;
            return static_cast<Type>(static_cast<std::int64_t>(bits << shift) >> shift);
        } else {
            return static_cast<Type>(bits);
        }
    }

private:
    template <class R, std::uint32_t Slot>
    R Get() const
    {
        if constexpr ((Slots & Slot) != 0) {
            return static_cast<R>(Read());
        } else {
            Unsupported();
        }
    }

    template <std::uint32_t Slot, class A>
    void Set(A value)
    {
        if constexpr ((Slots & Slot) == 0) {
            Unsupported();
        } else {
            if constexpr (!std::is_floating_point_v<Type>) {
                static_assert(std::is_integral_v<A>);
                const auto wide = static_cast<long long>(value);
                if (wide < Storage::kMin || wide > Storage::kMax) {
                    NumericStorage::RefuseValue(Storage::kMin, Storage::kMax, Storage::kSize);
                }
            }
            const auto stored = static_cast<Type>(value);
            const Type current = Read();
            if (std::memcmp(&stored, &current, sizeof stored) == 0) {
                return;
            }
            std::uint64_t bits = 0;
            std::memcpy(&bits, &stored, sizeof stored);
            NumericStorage::WriteBits(CurrentBuffer(), bits, Storage::kSize, GetOffset());
            Changed();
        }
    }
};

namespace WrapperSlots {
using namespace WrapperSlot;
constexpr std::uint32_t kUInt8 = GetInt32 | GetUInt8 | GetUInt16 | GetUInt32 | GetDouble | SetInt8 | SetUInt8 | SetUInt32;
constexpr std::uint32_t kUInt16 = GetUInt16 | GetUInt32 | GetDouble | SetInt8 | SetUInt8 | SetUInt16 | SetUInt32;
constexpr std::uint32_t kUInt32 = GetUInt32 | GetDouble | SetInt8 | SetUInt8 | SetUInt16 | SetUInt32;
constexpr std::uint32_t kInt8 = GetInt8 | GetInt16 | GetInt32 | GetDouble | SetInt8 | SetInt32;
constexpr std::uint32_t kInt16 = GetInt16 | GetInt32 | GetDouble | SetInt8 | SetUInt8 | SetInt16 | SetInt32;
constexpr std::uint32_t kInt24 = GetInt32 | GetDouble | SetInt8 | SetInt16 | SetInt32;
constexpr std::uint32_t kInt32 = GetInt32 | GetDouble | SetInt8 | SetUInt8 | SetInt16 | SetUInt16 | SetInt32;
constexpr std::uint32_t kFloat = GetFloat | GetDouble | SetInt8 | SetUInt8 | SetInt16 | SetFloat;
constexpr std::uint32_t kDouble = GetDouble | SetInt8 | SetUInt8 | SetInt16 | SetFloat | SetDouble;
}  // namespace WrapperSlots

#define QUILLON_NUMERIC_WRAPPER(Name, Storage, Slots)            \
    class Name : public TNumericValueWrapper<Storage, Slots> {   \
    public:                                                      \
        using TNumericValueWrapper::TNumericValueWrapper;        \
    }

QUILLON_NUMERIC_WRAPPER(CUInt8ValueWrapper, UInt8Storage, WrapperSlots::kUInt8);
QUILLON_NUMERIC_WRAPPER(CUInt16ValueWrapper, UInt16Storage, WrapperSlots::kUInt16);
QUILLON_NUMERIC_WRAPPER(CUInt24ValueWrapper, UInt24Storage, WrapperSlots::kUInt32);
QUILLON_NUMERIC_WRAPPER(CUInt32ValueWrapper, UInt32Storage, WrapperSlots::kUInt32);
QUILLON_NUMERIC_WRAPPER(CInt8ValueWrapper, Int8Storage, WrapperSlots::kInt8);
QUILLON_NUMERIC_WRAPPER(CInt16ValueWrapper, Int16Storage, WrapperSlots::kInt16);
QUILLON_NUMERIC_WRAPPER(CInt24ValueWrapper, Int24Storage, WrapperSlots::kInt24);
QUILLON_NUMERIC_WRAPPER(CInt32ValueWrapper, Int32Storage, WrapperSlots::kInt32);
QUILLON_NUMERIC_WRAPPER(CFloatValueWrapper, FloatStorage, WrapperSlots::kFloat);
QUILLON_NUMERIC_WRAPPER(CDoubleValueWrapper, DoubleStorage, WrapperSlots::kDouble);

#undef QUILLON_NUMERIC_WRAPPER
