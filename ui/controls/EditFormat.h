// The printf-like edit formats of numeric parameters ("%8.3f", "%d", "%4X"), read with the
// template library's patterns: the kind and the widths the format gives.
#pragma once

#include <optional>
#include <string>

namespace EditFormatKind {
constexpr int None = 0;
constexpr int Floating = 10;
constexpr int Decimal = 11;
constexpr int Hexadecimal = 14;
}  // namespace EditFormatKind

struct ParsedEditFormat {
    int kind = EditFormatKind::None;
    // The width of the whole (floating) or of the integer (decimal, hexadecimal) part; none
    // when the format gives none.
    std::optional<unsigned> width;
    // The number of decimals of a floating format; none when it gives none.
    std::optional<unsigned> precision;
};

// Matched whole, floating first, then decimal, then hexadecimal; nothing for any other text.
std::optional<ParsedEditFormat> ParseEditFormat(const std::wstring& format);
