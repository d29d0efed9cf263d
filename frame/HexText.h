// Byte arrays as the hexadecimal text of the FDT documents' byteArray attributes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/HartCoding.h"

namespace frame {

// Two upper-case digits per byte, nothing between them.
std::wstring ToHexText(sim::ByteView bytes);
// Pairs of hexadecimal digits of either case; none for an odd count or any other character.
std::optional<sim::Bytes> FromHexText(std::wstring_view text);

}  // namespace frame
