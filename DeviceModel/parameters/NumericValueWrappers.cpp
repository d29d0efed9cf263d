/*
 * Moves stored numbers between a buffer and a 64-bit pattern, and supplies their texts and
 * refusals for the wrapper templates. Sign and floating-point meaning are left to the wrapper: its
 * Read interprets the pattern, and its Set builds one and checks integer limits before writing.
 */
#include "DeviceModel/parameters/NumericValueWrappers.h"

#include <stdexcept>

#include "DeviceModel/parameters/ParameterTexts.h"
#include "dtm/runtime/text/Conversions.h"

namespace NumericStorage {

std::uint64_t ReadBits(const CBinaryBuffer& buffer, std::uint32_t size, std::uint32_t offset)
{
    switch (size) {
    case 1:
        return buffer.ReadUInt8(offset);
    case 2:
        return buffer.ReadUInt16(offset);
    case 3:
        // The bits carry no sign extension: an Int24 of -1 arrives as 0xFFFFFF and is widened by
        // the wrapper's Read.
        return buffer.ReadUInt24(offset);
    case 4:
        return buffer.ReadUInt32(offset);
    default:
        // Any other size is handled as a double. Copying the bytes keeps its bit pattern, where a
        // cast would convert the number.
        std::uint64_t bits;
        const double value = buffer.ReadDouble(offset);
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
}

void WriteBits(CBinaryBuffer& buffer, std::uint64_t bits, std::uint32_t size, std::uint32_t offset)
{
    switch (size) {
    case 1:
        buffer.WriteUInt8At(static_cast<std::uint8_t>(bits), offset);
        break;
    case 2:
        buffer.WriteUInt16At(static_cast<std::uint16_t>(bits), offset);
        break;
    case 3:
        // A negative Int24 arrives as a full 32-bit pattern; the mask cuts -1 from 0xFFFFFFFF to
        // 0xFFFFFF.
        buffer.WriteUInt24At(static_cast<std::uint32_t>(bits) & 0xFFFFFFu, offset);
        break;
    case 4:
        buffer.WriteUInt32At(static_cast<std::uint32_t>(bits), offset);
        break;
    default:
        double value;
        std::memcpy(&value, &bits, sizeof value);
        buffer.WriteDoubleAt(value, offset);
        break;
    }
}

std::wstring UnsignedText(std::uint32_t value)
{
    return CConversions::to_string(static_cast<unsigned int>(value)).str();
}

std::wstring SignedText(std::int32_t value)
{
    return CConversions::to_string(static_cast<int>(value)).str();
}

std::wstring FloatingText(double value)
{
    return CConversions::to_string(value).str();
}

void RefuseValue(long long minimum, long long maximum, std::uint32_t size)
{
    // The signed three-byte form has a fixed text that does not state its limits.
    if (size == 3 && minimum < 0) {
        throw std::range_error("Int32 used for Int24Parameters is bigger than INT24_MAX");
    }
    const std::wstring text =
        ParameterTexts::kOutOfRange.Format({static_cast<double>(minimum), static_cast<double>(maximum)});
    throw std::range_error(WideToUtf8(text));
}

}  // namespace NumericStorage
