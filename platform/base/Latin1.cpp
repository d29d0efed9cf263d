/*
 * Maps each byte to the character of the same code, dropping 0xFF wherever it stands: 41 FF 42 00
 * 43 gives "AB".
 */
#include "platform/base/Latin1.h"

namespace {
constexpr std::uint8_t kEnd = 0x00;
constexpr std::uint8_t kFill = 0xFF;
}  // namespace

std::wstring Latin1Text(std::span<const std::uint8_t> bytes)
{
    std::wstring text;
    for (const std::uint8_t byte : bytes) {
        if (byte == kEnd) break;
        if (byte != kFill) text += static_cast<wchar_t>(byte);
    }
    return text;
}

bool IsLatin1TextCharacter(wchar_t c)
{
    const auto code = static_cast<std::uint32_t>(c);
    return code != kEnd && code < kFill;
}
