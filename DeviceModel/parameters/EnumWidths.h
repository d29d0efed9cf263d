// What the enumeration and bit-enumeration widths differ in: their wrapper, the mask that
// narrows a listed value and how a text is read. Values are written through the wrappers'
// 32-bit setter, which refuses what the width cannot hold.
#pragma once

#include "DeviceModel/parameters/NumericValueWrappers.h"
#include "DeviceModel/parameters/ValueTypes.h"

namespace EnumWidths {
// Base-10 readers of the widths (the errors of the conversions).
std::uint32_t ReadByte(const std::wstring& text);
std::uint32_t ReadUnsignedShort(const std::wstring& text);
std::uint32_t ReadUnsignedLong(const std::wstring& text);
}  // namespace EnumWidths

template <class W, std::uint32_t Mask, std::uint32_t (*Reader)(const std::wstring&)>
struct EnumWidth {
    using Wrapper = W;
    static constexpr std::uint32_t kMask = Mask;
    static std::uint32_t Read(const std::wstring& text) { return Reader(text); }
};

using EnumWidth8 = EnumWidth<CUInt8ValueWrapper, 0xFFu, EnumWidths::ReadByte>;
using EnumWidth16 = EnumWidth<CUInt16ValueWrapper, 0xFFFFu, EnumWidths::ReadUnsignedShort>;
using EnumWidth24 = EnumWidth<CUInt24ValueWrapper, 0xFFFFFFFFu, EnumWidths::ReadUnsignedLong>;
using EnumWidth32 = EnumWidth<CUInt32ValueWrapper, 0xFFFFFFFFu, EnumWidths::ReadUnsignedLong>;
