// Conversions at the edges (UTF-8 is the narrow encoding everywhere).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Each byte that starts no character of UTF-8 (an overlong form, a surrogate, a code point beyond
// U+10FFFF, a sequence cut short, a byte that leads nothing) becomes U+FFFD, one for each byte.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// The offset of the first byte of `text` that the wide texts cannot carry back unchanged: a NUL,
// which ends a name at the system, or a byte of no UTF-8 character; npos when there is none.
std::size_t FirstUntextualByte(std::string_view text);
