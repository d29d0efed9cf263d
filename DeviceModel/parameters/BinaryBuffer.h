// The growable byte array in which the values of a parameter store live.
//
// Numbers are stored least significant byte first (byte order 0). Byte order 1, which only a
// copy of such a buffer can carry, reverses every typed value on its way in and out.
// Growth is exact: stores are filled once, at start-up, so appends need no spare capacity.
#pragma once

#include <cstdint>
#include <string>

class CBinaryBuffer {
public:
    CBinaryBuffer() = default;
    // Empty, with the given capacity reserved.
    explicit CBinaryBuffer(std::uint32_t size);
    CBinaryBuffer(const CBinaryBuffer& other);
    CBinaryBuffer& operator=(const CBinaryBuffer& other);
    virtual ~CBinaryBuffer();

    // Takes the other's capacity, length, byte order and all capacity bytes.
    void Assign(const CBinaryBuffer& other);
    void Clear();

    const std::uint8_t* GetData() const { return bytes_; }
    std::uint8_t* GetData() { return bytes_; }
    std::uint32_t GetLength() const { return length_; }
    std::uint32_t GetCapacity() const { return capacity_; }
    std::int32_t GetByteOrder() const { return byteOrder_; }

    // Same length and same bytes over that length.
    bool IsEqual(const CBinaryBuffer& other) const;
    bool IsDifferent(const CBinaryBuffer& other) const { return !IsEqual(other); }

    // Replaces the contents; null bytes or n = 0 clear the buffer.
    void Set(const std::uint8_t* bytes, std::uint32_t n);
    // Copies n bytes to offset; an offset beyond the length first extends the buffer with
    // zeros. Returns the new length.
    std::uint32_t Write(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t offset);
    // Copies the bytes from offset up to at most n, stopping at the end; returns the count.
    // An offset at or past the end throws std::runtime_error.
    std::uint32_t Read(std::uint8_t* destination, std::uint32_t n, std::uint32_t offset) const;
    // Gives up the bytes from length on (zeroed; the capacity stays).
    void Truncate(std::uint32_t length);
    // Reserves size bytes (never shrinks); new bytes are zero. Throws std::bad_alloc and keeps
    // the buffer as it was when memory runs out.
    void EnsureSize(std::uint32_t size);

    // Two upper-case hex digits per byte, nothing between them.
    std::wstring ToHexString() const;
    // Replaces the contents with the bytes of the hex text; bad text throws before anything
    // changes, an empty text empties the buffer.
    void FromHexString(const std::wstring& text, bool ignoreSpaces = false);

    // Appends return the offset of the value (the length before the call).
    std::uint32_t Append(const std::uint8_t* bytes, std::uint32_t n);
    std::uint32_t AppendUInt8(std::uint8_t value);
    std::uint32_t AppendInt8(std::int8_t value);
    std::uint32_t AppendUInt16(std::uint16_t value);
    std::uint32_t AppendInt16(std::int16_t value);
    // Values outside the 24-bit ranges throw std::range_error.
    std::uint32_t AppendUInt24(std::uint32_t value);
    std::uint32_t AppendInt24(std::int32_t value);
    std::uint32_t AppendUInt32(std::uint32_t value);
    std::uint32_t AppendInt32(std::int32_t value);
    std::uint32_t AppendFloat(float value);
    std::uint32_t AppendDouble(double value);

    void WriteUInt8At(std::uint8_t value, std::uint32_t offset);
    void WriteInt8At(std::int8_t value, std::uint32_t offset);
    void WriteUInt16At(std::uint16_t value, std::uint32_t offset);
    void WriteInt16At(std::int16_t value, std::uint32_t offset);
    void WriteUInt24At(std::uint32_t value, std::uint32_t offset);
    void WriteInt24At(std::int32_t value, std::uint32_t offset);
    void WriteUInt32At(std::uint32_t value, std::uint32_t offset);
    void WriteInt32At(std::int32_t value, std::uint32_t offset);
    void WriteFloatAt(float value, std::uint32_t offset);
    void WriteDoubleAt(double value, std::uint32_t offset);

    // A value that runs past the end reads its missing bytes as zero.
    std::uint8_t ReadUInt8(std::uint32_t offset) const;
    std::int8_t ReadInt8(std::uint32_t offset) const;
    std::uint16_t ReadUInt16(std::uint32_t offset) const;
    std::int16_t ReadInt16(std::uint32_t offset) const;
    std::uint32_t ReadUInt24(std::uint32_t offset) const;
    std::int32_t ReadInt24(std::uint32_t offset) const;
    std::uint32_t ReadUInt32(std::uint32_t offset) const;
    std::int32_t ReadInt32(std::uint32_t offset) const;
    float ReadFloat(std::uint32_t offset) const;
    double ReadDouble(std::uint32_t offset) const;

    static void ReverseBytes(std::uint8_t* bytes, std::uint32_t n);

private:
    // Little-endian bytes of an unsigned value of width bytes, in the buffer's byte order.
    void Encode(std::uint64_t value, std::uint32_t width, std::uint8_t* out) const;
    std::uint64_t Decode(std::uint32_t width, std::uint32_t offset) const;
    std::uint32_t AppendValue(std::uint64_t value, std::uint32_t width);
    void WriteValueAt(std::uint64_t value, std::uint32_t width, std::uint32_t offset);

    std::uint8_t* bytes_ = nullptr;
    std::uint32_t length_ = 0;
    std::uint32_t capacity_ = 0;
    std::int32_t byteOrder_ = 0;
};
