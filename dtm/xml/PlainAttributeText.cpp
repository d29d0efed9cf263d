/*
 * Scans the text once and answers false at the first character that would need escaping or
 * replacing; an empty text is plain.
 */
#include "dtm/xml/PlainAttributeText.h"

bool IsPlainAttributeText(std::wstring_view text)
{
    for (const wchar_t c : text) {
        const auto u = static_cast<char32_t>(c);
        if (u < 0x20 || c == L'&' || c == L'<' || c == L'>' || c == L'"') return false;
        const bool xmlChar = u <= 0xD7FF || (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
        if (!xmlChar) return false;
    }
    return true;
}
