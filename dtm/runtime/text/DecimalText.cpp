/*
 * Formats in a stack buffer; the longest value, -9223372036854775808, takes 20 of its 24
 * characters.
 */
#include "dtm/runtime/text/DecimalText.h"

#include <charconv>

std::wstring DecimalText(long long value)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    return std::wstring(digits, end.ptr);
}
