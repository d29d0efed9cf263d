/*
 * Converts between C++ values and wire bytes. AppendUnsigned and ReadUnsigned fix the byte order,
 * and the float and packed ASCII functions build on them, while dates are handled byte by byte.
 * The decoders check little, so callers must supply enough bytes: four for a float, three for a
 * date.
 */
#include "sim/HartCoding.h"

#include <algorithm>
#include <bit>
#include <chrono>

namespace sim {

void AppendUnsigned(Bytes& out, std::uint32_t value, std::size_t width)
{
    // The decrement inside the test lets an unsigned index stop after 0. Width must not exceed 4,
    // since a shift by 32 bits is undefined.
    for (std::size_t i = width; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t ReadUnsigned(ByteView bytes)
{
    // A short view gives a smaller number and an empty one 0; bytes after the fourth are ignored.
    std::uint32_t value = 0;
    for (std::uint8_t b : bytes.first(std::min<std::size_t>(bytes.size(), 4))) value = (value << 8) | b;
    return value;
}

Bytes EncodeFloat(float value)
{
    Bytes out;
    AppendUnsigned(out, std::bit_cast<std::uint32_t>(value), 4);
    return out;
}

float DecodeFloat(ByteView bytes) { return std::bit_cast<float>(ReadUnsigned(bytes.first(4))); }

float HartNaN() { return std::bit_cast<float>(kHartNaN); }

namespace {
// The 64 characters of packed ASCII are those from 0x20 to 0x5F; a code keeps the low six bits.
std::uint8_t PackedCode(char c)
{
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Bytes above 0x7F become '?' whether char is signed (negative, below 0x20) or unsigned (above
    // 0x5F).
    if (c < 0x20 || c > 0x5F) c = '?';
    return static_cast<std::uint8_t>(c & 0x3F);
}

char UnpackedChar(std::uint8_t code) { return static_cast<char>(code < 0x20 ? code + 0x40 : code); }
}  // namespace

Bytes PackAscii(std::string_view text, std::size_t characters)
{
    Bytes out;
    for (std::size_t i = 0; i < characters; i += 4) {
        std::uint32_t group = 0;
        // "ABCD" has the codes 1, 2, 3, 4 and packs to 04 20 C4.
        for (std::size_t k = i; k < i + 4; ++k) group = (group << 6) | PackedCode(k < text.size() ? text[k] : ' ');
        AppendUnsigned(out, group, 3);
    }
    return out;
}

std::string UnpackAscii(ByteView bytes)
{
    std::string text;
    // One or two leftover bytes are dropped; padding spaces stay in the text.
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t group = ReadUnsigned(bytes.subspan(i, 3));
        for (int shift = 18; shift >= 0; shift -= 6) text.push_back(UnpackedChar((group >> shift) & 0x3F));
    }
    return text;
}

Bytes EncodeDate(const HartDate& date)
{
    // 2024 is sent as 124. Years outside 1900 to 2155 would wrap, so check with IsValidDate first.
    return {static_cast<std::uint8_t>(date.day), static_cast<std::uint8_t>(date.month),
            static_cast<std::uint8_t>(date.year - 1900)};
}

HartDate DecodeDate(ByteView bytes) { return {bytes[0], bytes[1], bytes[2] + 1900}; }

bool IsValidDate(const HartDate& date)
{
    if (date.year < 1900 || date.year > 2155) return false;
    using namespace std::chrono;
    return year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)},
                          day{static_cast<unsigned>(date.day)}}
        .ok();
}

}  // namespace sim
