// The Latin-1 texts of HART devices: each byte the character of its code. A field ends at its
// first zero byte, and 0xFF fills a field that its text does not; neither is ever a character of
// the text. The DTM's text parameters and the frame's report of the device read texts so.
#pragma once

#include <cstdint>
#include <span>
#include <string>

std::wstring Latin1Text(std::span<const std::uint8_t> bytes);
// Whether the character comes back from Latin1Text as it went in: 0x01 to 0xFE.
bool IsLatin1TextCharacter(wchar_t c);
