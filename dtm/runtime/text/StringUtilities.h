// Comparison, trimming, searching and cutting of wide texts, and the stream form of a text.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/Stream.h"

class CStringUtilities {
public:
    virtual ~CStringUtilities() = default;

    // Equal length and equal code units; with ignoreCase the C library's wide
    // case-insensitive compare. A null and an empty text are equal.
    static bool Compare(const _bstr_t& a, const _bstr_t& b, bool ignoreCase);
    static _bstr_t ToLower(const _bstr_t& text);

    // Blanks are tab, line feed, carriage return and space.
    static _bstr_t TrimLeft(const _bstr_t& text);
    static _bstr_t TrimRight(const _bstr_t& text);
    static _bstr_t Trim(const _bstr_t& text);

    // The searching and cutting operations read a text up to its first NUL.
    static _bstr_t AfterLast(const _bstr_t& text, const _bstr_t& characters);
    static _bstr_t BeforeFirst(const _bstr_t& text, const _bstr_t& characters);
    // Empty when the text is shorter than start + count.
    static _bstr_t Mid(const _bstr_t& text, unsigned int start, unsigned int count);
    // An empty search text matches at position 0.
    static _bstr_t ReplaceFirst(const _bstr_t& text, const _bstr_t& search, const _bstr_t& replacement);
    static bool Contains(const _bstr_t& text, const _bstr_t& part);
    static bool StartsWith(const _bstr_t& text, const _bstr_t& prefix);
    static bool EndsWith(const _bstr_t& text, const _bstr_t& suffix);

    // Stream form: a 32-bit little-endian byte count, then the UTF-16LE code units without
    // terminator. Both throw std::invalid_argument for a null stream and std::runtime_error
    // when the stream fails. Reading also fails on a short read and on a byte count beyond the
    // bytes left in the stream or beyond maxBytes; nothing is allocated before that check.
    static void WriteToStream(const _bstr_t& text, IStream* stream);
    static _bstr_t ReadFromStream(IStream* stream, ULONG maxBytes = 0xFFFFFFFFu);

    // UTF-16LE bytes of a text (surrogate pairs above U+FFFF) and back; an odd last byte is
    // ignored, an unpaired surrogate is kept as it is.
    static std::string ToUtf16LE(std::wstring_view text);
    static std::wstring FromUtf16LE(std::string_view bytes);
};
