// How HART puts values on the wire: numbers most significant byte first, IEEE 754 single
// floats, packed ASCII (four 6-bit characters in three bytes) and three-byte dates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// The bit pattern HART uses for a value that is not available.
constexpr std::uint32_t kHartNaN = 0x7FA00000;

// Appends the low `width` bytes of value, most significant first.
void AppendUnsigned(Bytes& out, std::uint32_t value, std::size_t width);
// Reads all bytes of the view (at most 4) as one big-endian number.
std::uint32_t ReadUnsigned(ByteView bytes);

Bytes EncodeFloat(float value);
float DecodeFloat(ByteView bytes);
float HartNaN();

// Packs text into characters/4*3 bytes: lower case becomes upper case, characters without a
// packed form become '?', and the text is cut or padded with spaces to `characters`.
Bytes PackAscii(std::string_view text, std::size_t characters);
std::string UnpackAscii(ByteView bytes);

// Day of month, month and full year; on the wire the year is sent minus 1900.
struct HartDate {
    int day = 1;
    int month = 1;
    int year = 1900;
    bool operator==(const HartDate&) const = default;
};
Bytes EncodeDate(const HartDate& date);
HartDate DecodeDate(ByteView bytes);
// A calendar date between 1900 and 2155.
bool IsValidDate(const HartDate& date);

}  // namespace sim
