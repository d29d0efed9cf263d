/*
 * Copies a language text into a fixed byte buffer; whether the key is known is reported even when
 * nothing is written.
 */
#include "DeviceModel/methods/BuiltInGetDictionaryString.h"

#include <cstring>

#include "dtm/runtime/text/LanguageSupport.h"

bool CBuiltInGetDictionaryString::Fill(char* buffer, std::int32_t length) const
{
    const _bstr_t key = m_key.c_str();
    const bool known = GetLanguageSupport()->HasText(key);
    if (!buffer || length < 1) return known;
    const std::string text = GetLanguageText(key).utf8();
    // "aäö" takes 5 bytes. With length 5 the count starts at 4, inside the last character, and
    // steps back to 3, leaving "aä".
    std::size_t count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(length - 1));
    // Never end inside a character: continuation bytes are 10xxxxxx.
    while (count > 0 && count < text.size() && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    std::memcpy(buffer, text.data(), count);
    return known;
}
