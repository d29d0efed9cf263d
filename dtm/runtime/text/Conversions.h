// Texts to numbers and back, and hexadecimal byte strings.
//
// The number parsers take the whole text: an empty text throws std::invalid_argument
// "Input is empty", characters left after the number throw std::runtime_error
// "Input format is not valid", a value outside the target type throws std::runtime_error
// "Value is out of range". The long forms keep 32-bit ranges whatever the size of `long`.
#pragma once

#include <memory>

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"

class CConversions {
public:
    virtual ~CConversions() = default;

    static _bstr_t to_string(bool value);          // "1" / "0"
    static _bstr_t to_string(VARIANT_BOOL value);  // "VARIANT_TRUE" for -1, else "VARIANT_FALSE"
    static _bstr_t to_string(long value);
    static _bstr_t to_string(unsigned long value);
    static _bstr_t to_string(int value);
    static _bstr_t to_string(unsigned int value);
    static _bstr_t to_string(double value);  // 17 significant digits: round-trips every double
    static _bstr_t to_string(signed char value);
    static _bstr_t to_string(unsigned char value);

    static VARIANT_BOOL to_variant_bool(bool value);
    static bool from_variant_bool(VARIANT_BOOL value);  // true only for VARIANT_TRUE

    // "1" and "true" are true; "0", "false" and the empty text are false; case-sensitive.
    static bool to_bool(const _bstr_t& text);

    static LONG to_long(const wchar_t* text, int base = 10);
    static LONG to_long(const _bstr_t& text, int base = 10);
    static int to_int(const wchar_t* text, int base = 10);
    static int to_int(const _bstr_t& text, int base = 10);
    // A minus sign, also after leading blanks, is refused.
    static ULONG to_unsigned_long(const wchar_t* text, int base = 10);
    static ULONG to_unsigned_long(const _bstr_t& text, int base = 10);
    static unsigned int to_unsigned_int(const wchar_t* text, int base = 10);
    static unsigned int to_unsigned_int(const _bstr_t& text, int base = 10);
    static USHORT to_unsigned_short(const wchar_t* text, int base = 10);
    static USHORT to_unsigned_short(const _bstr_t& text, int base = 10);
    static BYTE to_byte(const wchar_t* text, int base = 10);
    static BYTE to_byte(const _bstr_t& text, int base = 10);
    static double to_double(const wchar_t* text);
    static double to_double(const _bstr_t& text);

    // Upper-case, two digits per byte. Null bytes with length 0 give the empty text; a
    // pointer and a length that disagree throw std::invalid_argument.
    static _bstr_t to_hex_string(const BYTE* bytes, ULONG length);
    // Pairs of hexadecimal digits to bytes; null with length 0 for an empty text. An odd count
    // throws std::invalid_argument, any character other than a hex digit std::runtime_error.
    static std::unique_ptr<BYTE[]> to_byte_array(const _bstr_t& text, ULONG& length, bool ignoreSpaces);
    static _bstr_t remove_spaces(const _bstr_t& text);  // removes the space character (32) only
};
