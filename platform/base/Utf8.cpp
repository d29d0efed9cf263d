#include "platform/base/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace {

// A code point that UTF-8 cannot carry (a surrogate or beyond Unicode) becomes U+FFFD.
std::uint32_t Encodable(wchar_t wc)
{
    const std::uint32_t cp = static_cast<std::uint32_t>(wc);
    return cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp;
}

std::size_t Utf8Length(std::uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// The length of the character of UTF-8 at the start of `text` and its code point; 0 when the
// first byte starts none. A form longer than the code point needs is none: read as a character,
// "C0 AF" would be a "/" that no check of the bytes saw.
std::size_t DecodeOne(std::string_view text, std::uint32_t& cp)
{
    const unsigned char c = static_cast<unsigned char>(text[0]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || n > text.size()) return 0;
    cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (Utf8Length(cp) != n || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

// Both conversions size their result first and write it in place: they run for every path, XPath
// and document that crosses between the platform's wide texts and UTF-8.
std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring out(text.size(), L'\0');
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0xFFFD;
        const std::size_t n = DecodeOne(text.substr(i), cp);
        out[length++] = static_cast<wchar_t>(n == 0 ? 0xFFFD : cp);
        i += n == 0 ? 1 : n;
    }
    out.resize(length);
    return out;
}

std::size_t FirstUntextualByte(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t n = DecodeOne(text.substr(i), cp);
        if (n == 0 || cp == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::string WideToUtf8(std::wstring_view text)
{
    // Paths, names and keys are mostly ASCII: one byte per character, copied in one pass.
    if (std::all_of(text.begin(), text.end(), [](wchar_t wc) { return wc >= 0 && wc < 0x80; })) {
        std::string out(text.size(), '\0');
        std::transform(text.begin(), text.end(), out.begin(), [](wchar_t wc) { return static_cast<char>(wc); });
        return out;
    }
    std::size_t size = 0;
    for (wchar_t wc : text) size += Utf8Length(Encodable(wc));
    std::string out(size, '\0');
    char* at = out.data();
    for (wchar_t wc : text) {
        const std::uint32_t cp = Encodable(wc);
        switch (Utf8Length(cp)) {
        case 1: *at++ = static_cast<char>(cp); break;
        case 2:
            *at++ = static_cast<char>(0xC0 | (cp >> 6));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
            break;
        case 3:
            *at++ = static_cast<char>(0xE0 | (cp >> 12));
            *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
            break;
        default:
            *at++ = static_cast<char>(0xF0 | (cp >> 18));
            *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
            break;
        }
    }
    return out;
}
