/*
 * Converts bytes to hexadecimal text and back; a single character that DigitValue answers with -1
 * makes FromHexText drop the whole text, so partly read bytes are not returned.
 */
#include "frame/HexText.h"

namespace frame {

namespace {
int DigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}
}  // namespace

std::wstring ToHexText(sim::ByteView bytes)
{
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

std::optional<sim::Bytes> FromHexText(std::wstring_view text)
{
    // Empty text passes and gives an empty array, not nullopt.
    if (text.size() % 2 != 0) return std::nullopt;
    sim::Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = DigitValue(text[i]);
        const int low = DigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "3F" gives 3 << 4 | 15, which is 63.
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

}  // namespace frame
