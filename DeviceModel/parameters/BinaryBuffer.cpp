/*
 * Manages one malloc block with a length and a capacity, and passes typed values through it as
 * unsigned integers of a given width. Writes run through Encode, Write and EnsureSize, reads
 * through Read and Decode, so number layout is settled in Encode and Decode alone. The length
 * never exceeds the capacity, the block is null only while the capacity is 0, and the bytes
 * between length and capacity are kept zero. Growing may move the block, so a pointer taken from
 * GetData must be fetched again after any call that can grow or clear the buffer.
 */
#include "DeviceModel/parameters/BinaryBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "dtm/runtime/text/Conversions.h"

namespace {

// Derives from std::bad_alloc so that handlers for that type catch it, and returns a literal so
// that reporting it needs no memory.
class BufferAllocationError : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "No memory at CBinaryBuffer::EnsureSize"; }
};

// The limits of a 24-bit two's complement number, -8388608 to 8388607, and of an unsigned one,
// 16777215.
constexpr std::int32_t kInt24Max = 0x7FFFFF;
constexpr std::int32_t kInt24Min = -0x800000;
constexpr std::uint32_t kUInt24Max = 0xFFFFFF;

// The end of a span of n bytes at offset, refused when it does not fit the 32-bit length.
std::uint32_t EndOf(std::uint32_t offset, std::uint32_t n)
{
    // Added in 64 bits because 32 bits would wrap: offset 0xFFFFFFFF plus 2 would become 1 and
    // pass for a small buffer.
    const std::uint64_t end = std::uint64_t{offset} + n;
    if (end > UINT32_MAX) {
        throw BufferAllocationError();
    }
    return static_cast<std::uint32_t>(end);
}

// Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1. The
// result can then be stored like an integer of the same width.
template <class T>
std::uint64_t BitsOf(T value)
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    if constexpr (sizeof(T) == 4) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    } else {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
}

template <class T>
T FromBits(std::uint64_t bits)
{
    T value;
    if constexpr (sizeof(T) == 4) {
        // Narrowed before the copy so that the low 32 bits are taken whatever the byte order of
        // the machine.
        const auto narrow = static_cast<std::uint32_t>(bits);
        std::memcpy(&value, &narrow, sizeof value);
    } else {
        std::memcpy(&value, &bits, sizeof value);
    }
    return value;
}

void CheckUInt24(std::uint32_t value, const char* tooLarge)
{
    if (value > kUInt24Max) {
        throw std::range_error(tooLarge);
    }
}

void CheckInt24(std::int32_t value, const char* tooLarge, const char* tooSmall)
{
    if (value > kInt24Max) {
        throw std::range_error(tooLarge);
    }
    if (value < kInt24Min) {
        throw std::range_error(tooSmall);
    }
}

}  // namespace

CBinaryBuffer::CBinaryBuffer(std::uint32_t size)
{
    EnsureSize(size);
}

CBinaryBuffer::CBinaryBuffer(const CBinaryBuffer& other)
{
    Assign(other);
}

CBinaryBuffer& CBinaryBuffer::operator=(const CBinaryBuffer& other)
{
    Assign(other);
    return *this;
}

CBinaryBuffer::~CBinaryBuffer()
{
    std::free(bytes_);
}

void CBinaryBuffer::Assign(const CBinaryBuffer& other)
{
    if (&other == this) {
        return;
    }
    // The new block is allocated and filled before Clear frees the old one, so a failed allocation
    // leaves this buffer unchanged.
    std::uint8_t* copy = nullptr;
    if (other.capacity_ != 0) {
        copy = static_cast<std::uint8_t*>(std::malloc(other.capacity_));
        if (copy == nullptr) {
            throw BufferAllocationError();
        }
        std::memcpy(copy, other.bytes_, other.capacity_);
    }
    Clear();
    bytes_ = copy;
    capacity_ = other.capacity_;
    length_ = other.length_;
    byteOrder_ = other.byteOrder_;
}

void CBinaryBuffer::Clear()
{
    std::free(bytes_);
    bytes_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

bool CBinaryBuffer::IsEqual(const CBinaryBuffer& other) const
{
    // An empty buffer may have a null block, which memcmp must not be given. Byte order and
    // capacity do not count in the comparison.
    return length_ == other.length_ && (length_ == 0 || std::memcmp(bytes_, other.bytes_, length_) == 0);
}

void CBinaryBuffer::Set(const std::uint8_t* bytes, std::uint32_t n)
{
    if (bytes == nullptr || n == 0) {
        Clear();
        return;
    }
    EnsureSize(n);
    std::memcpy(bytes_, bytes, n);
    // Wipes what a longer former content left behind, so that the bytes past the new length are
    // zero again.
    std::memset(bytes_ + n, 0, capacity_ - n);
    length_ = n;
}

std::uint32_t CBinaryBuffer::Write(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t offset)
{
    // With nothing to write the offset is ignored, so even one beyond the length does not extend
    // the buffer.
    if (n == 0) {
        return length_;
    }
    const std::uint32_t end = EndOf(offset, n);
    EnsureSize(std::max(length_, end));
    // Fills the gap before the new bytes: with length 2, one byte written at offset 5 zeroes
    // offsets 2 to 4 and makes the length 6.
    if (offset > length_) {
        std::memset(bytes_ + length_, 0, offset - length_);
    }
    std::memmove(bytes_ + offset, bytes, n);
    length_ = std::max(length_, end);
    return length_;
}

std::uint32_t CBinaryBuffer::Read(std::uint8_t* destination, std::uint32_t n, std::uint32_t offset) const
{
    if (offset >= length_) {
        throw std::runtime_error("Invalid index at CBinaryBuffer::Read");
    }
    // The sum is formed in 64 bits so that a large n cannot wrap. With length 10, offset 8 and n =
    // 4, the end is cut from 12 to 10 and 2 bytes are copied.
    const std::uint32_t count = std::min<std::uint64_t>(std::uint64_t{offset} + n, length_) - offset;
    std::memcpy(destination, bytes_ + offset, count);
    return count;
}

void CBinaryBuffer::Truncate(std::uint32_t length)
{
    if (length < length_) {
        // The bytes given up are zeroed here because EnsureSize does not clear them when a later
        // write fits the present capacity.
        std::memset(bytes_ + length, 0, length_ - length);
        length_ = length;
    }
}

void CBinaryBuffer::EnsureSize(std::uint32_t size)
{
    if (size <= capacity_) {
        return;
    }
    // When realloc fails the old block is still valid, so the result goes to a local first;
    // storing it in bytes_ at once would lose that block.
    auto* grown = static_cast<std::uint8_t*>(bytes_ == nullptr ? std::malloc(size) : std::realloc(bytes_, size));
    if (grown == nullptr) {
        throw BufferAllocationError();
    }
    bytes_ = grown;
    std::memset(bytes_ + length_, 0, size - length_);
    capacity_ = size;
}

std::wstring CBinaryBuffer::ToHexString() const
{
    if (length_ == 0) {
        return {};
    }
    return CConversions::to_hex_string(bytes_, length_).str();
}

void CBinaryBuffer::FromHexString(const std::wstring& text, bool ignoreSpaces)
{
    ULONG length = 0;
    auto bytes = CConversions::to_byte_array(_bstr_t(text), length, ignoreSpaces);
    Set(bytes.get(), length);
}

void CBinaryBuffer::ReverseBytes(std::uint8_t* bytes, std::uint32_t n)
{
    if (n > 1) {
        std::reverse(bytes, bytes + n);
    }
}

// Shifting makes the layout independent of the machine: 0x1234 with width 2 gives 34 12, or 12 34
// in byte order 1. Bits above the width are dropped. The width must not exceed 8, the size of the
// callers' arrays.
void CBinaryBuffer::Encode(std::uint64_t value, std::uint32_t width, std::uint8_t* out) const
{
    for (std::uint32_t i = 0; i < width; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    if (byteOrder_ == 1) {
        ReverseBytes(out, width);
    }
}

std::uint64_t CBinaryBuffer::Decode(std::uint32_t width, std::uint32_t offset) const
{
    // Read may deliver fewer bytes than asked for, and these zeros stand in for the rest. A 4-byte
    // read that finds only 7F gives 0x7F, but 0x7F000000 in byte order 1, because the reversal
    // covers the filled-up bytes too.
    std::uint8_t bytes[8] = {};
    Read(bytes, width, offset);
    if (byteOrder_ == 1) {
        ReverseBytes(bytes, width);
    }
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return value;
}

std::uint32_t CBinaryBuffer::AppendValue(std::uint64_t value, std::uint32_t width)
{
    std::uint8_t bytes[8];
    Encode(value, width, bytes);
    // Taken before Write, which moves the length past the new value.
    const std::uint32_t offset = length_;
    Write(bytes, width, offset);
    return offset;
}

// Overwrites the bytes at offset, and lengthens the buffer when the value ends beyond the present
// length.
void CBinaryBuffer::WriteValueAt(std::uint64_t value, std::uint32_t width, std::uint32_t offset)
{
    std::uint8_t bytes[8];
    Encode(value, width, bytes);
    Write(bytes, width, offset);
}

std::uint32_t CBinaryBuffer::Append(const std::uint8_t* bytes, std::uint32_t n)
{
    const std::uint32_t offset = length_;
    Write(bytes, n, offset);
    // The whole span is reversed as if it were one value, and in the buffer, so the caller's bytes
    // stay as they are.
    if (byteOrder_ == 1 && n != 0) {
        ReverseBytes(bytes_ + offset, n);
    }
    return offset;
}

std::uint32_t CBinaryBuffer::AppendUInt8(std::uint8_t value) { return AppendValue(value, 1); }
// Signed values first become unsigned ones of their own width, so the sign does not spread over
// the 64 bits: -1 is passed on as 0xFF.
std::uint32_t CBinaryBuffer::AppendInt8(std::int8_t value) { return AppendValue(static_cast<std::uint8_t>(value), 1); }
std::uint32_t CBinaryBuffer::AppendUInt16(std::uint16_t value) { return AppendValue(value, 2); }
std::uint32_t CBinaryBuffer::AppendInt16(std::int16_t value) { return AppendValue(static_cast<std::uint16_t>(value), 2); }

std::uint32_t CBinaryBuffer::AppendUInt24(std::uint32_t value)
{
    // Checked before anything is written, so a refused value leaves the buffer unchanged.
    CheckUInt24(value, "Value is too large for an UInt24");
    return AppendValue(value, 3);
}

std::uint32_t CBinaryBuffer::AppendInt24(std::int32_t value)
{
    CheckInt24(value, "Value is too large for an Int24", "Value is too small for an Int24");
    // Encode leaves out the top byte: -2 is 0xFFFFFFFE and is stored as FE FF FF in byte order 0.
    // Within the checked range that byte only repeats the sign, so nothing is lost.
    return AppendValue(static_cast<std::uint32_t>(value), 3);
}

std::uint32_t CBinaryBuffer::AppendUInt32(std::uint32_t value) { return AppendValue(value, 4); }
std::uint32_t CBinaryBuffer::AppendInt32(std::int32_t value) { return AppendValue(static_cast<std::uint32_t>(value), 4); }
std::uint32_t CBinaryBuffer::AppendFloat(float value) { return AppendValue(BitsOf(value), 4); }
std::uint32_t CBinaryBuffer::AppendDouble(double value) { return AppendValue(BitsOf(value), 8); }

void CBinaryBuffer::WriteUInt8At(std::uint8_t value, std::uint32_t offset) { WriteValueAt(value, 1, offset); }
void CBinaryBuffer::WriteInt8At(std::int8_t value, std::uint32_t offset) { WriteValueAt(static_cast<std::uint8_t>(value), 1, offset); }
void CBinaryBuffer::WriteUInt16At(std::uint16_t value, std::uint32_t offset) { WriteValueAt(value, 2, offset); }
void CBinaryBuffer::WriteInt16At(std::int16_t value, std::uint32_t offset) { WriteValueAt(static_cast<std::uint16_t>(value), 2, offset); }

void CBinaryBuffer::WriteUInt24At(std::uint32_t value, std::uint32_t offset)
{
    CheckUInt24(value, "Value is too large for UInt24");
    WriteValueAt(value, 3, offset);
}

void CBinaryBuffer::WriteInt24At(std::int32_t value, std::uint32_t offset)
{
    // Only the message texts differ from those of AppendInt24; the accepted range is the same.
    CheckInt24(value, "Value is too large for Int24", "Value is too small for Int24");
    WriteValueAt(static_cast<std::uint32_t>(value), 3, offset);
}

void CBinaryBuffer::WriteUInt32At(std::uint32_t value, std::uint32_t offset) { WriteValueAt(value, 4, offset); }
void CBinaryBuffer::WriteInt32At(std::int32_t value, std::uint32_t offset) { WriteValueAt(static_cast<std::uint32_t>(value), 4, offset); }
void CBinaryBuffer::WriteFloatAt(float value, std::uint32_t offset) { WriteValueAt(BitsOf(value), 4, offset); }
void CBinaryBuffer::WriteDoubleAt(double value, std::uint32_t offset) { WriteValueAt(BitsOf(value), 8, offset); }

std::uint8_t CBinaryBuffer::ReadUInt8(std::uint32_t offset) const { return static_cast<std::uint8_t>(Decode(1, offset)); }
std::int8_t CBinaryBuffer::ReadInt8(std::uint32_t offset) const { return static_cast<std::int8_t>(Decode(1, offset)); }
std::uint16_t CBinaryBuffer::ReadUInt16(std::uint32_t offset) const { return static_cast<std::uint16_t>(Decode(2, offset)); }
std::int16_t CBinaryBuffer::ReadInt16(std::uint32_t offset) const { return static_cast<std::int16_t>(Decode(2, offset)); }
std::uint32_t CBinaryBuffer::ReadUInt24(std::uint32_t offset) const { return static_cast<std::uint32_t>(Decode(3, offset)); }

std::int32_t CBinaryBuffer::ReadInt24(std::uint32_t offset) const
{
    const auto raw = static_cast<std::int32_t>(Decode(3, offset));
    // Restores the sign that three bytes cannot carry into 32 bits: FE FF FF decodes to 16777214,
    // and subtracting 16777216 gives -2.
    return raw > kInt24Max ? raw - 0x1000000 : raw;
}

std::uint32_t CBinaryBuffer::ReadUInt32(std::uint32_t offset) const { return static_cast<std::uint32_t>(Decode(4, offset)); }
std::int32_t CBinaryBuffer::ReadInt32(std::uint32_t offset) const { return static_cast<std::int32_t>(Decode(4, offset)); }
float CBinaryBuffer::ReadFloat(std::uint32_t offset) const { return FromBits<float>(Decode(4, offset)); }
// The bits are decoded as an 8-byte integer first, so byte order 1 applies to floating-point
// values as well.
double CBinaryBuffer::ReadDouble(std::uint32_t offset) const { return FromBits<double>(Decode(8, offset)); }
