// Text to number and back for everything the controls show, check or send: attribute values,
// edit fields, validator bounds. No state. A parse either answers its value or throws:
//   std::invalid_argument "Input is empty"         null or empty text
//   std::runtime_error    "Input format is not valid"  not a number of the expected form
//   std::runtime_error    "Value is out of range"     the number does not fit the result
// A null text and an empty one are alike. "long" here is 32 bits whatever the size of long,
// so that a text is accepted or refused the same way on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// --- formatting (the C library's wide print, never fails)
std::wstring BoolToString(bool value);  // "1" / "0"
std::wstring IntToString(std::int32_t value);
std::wstring UIntToString(std::uint32_t value);
std::wstring Int64ToString(std::int64_t value);
std::wstring UInt64ToString(std::uint64_t value);
// A double through a printf-style format holding exactly one floating conversion ("%g",
// "%.2f", "x = %8.3e V"); anything else (no conversion, two, a width from the arguments, an
// integer conversion) gives the text of "%g", so that a format from a document can never
// make the print read what is not there. Always with '.' as decimal separator.
std::wstring DoubleToString(double value, std::wstring_view format = L"%g");

// --- parsing; base as for strtol: 0 selects by prefix (0x hexadecimal, 0 octal), 2 to 36 fix it
// "1" and "true" are true; "0", "false" and the empty text false; any other text throws.
bool StringToBool(const wchar_t* text);
bool StringToBool(std::wstring_view text);
std::int32_t StringToLong(const wchar_t* text, int base);
std::int32_t StringToLong(std::wstring_view text, int base);
std::int32_t StringToInt(const wchar_t* text, int base);
std::int32_t StringToInt(std::wstring_view text, int base);
// A minus sign, also after leading white space, is a format error.
std::uint32_t StringToULong(const wchar_t* text, int base);
std::uint32_t StringToULong(std::wstring_view text, int base);
std::uint32_t StringToUInt(const wchar_t* text, int base);
std::uint32_t StringToUInt(std::wstring_view text, int base);
std::uint8_t StringToByte(const wchar_t* text, int base);
std::uint8_t StringToByte(std::wstring_view text, int base);
// '.' is the only decimal separator, whatever the process's locale.
double StringToDouble(const wchar_t* text);
double StringToDouble(std::wstring_view text);
// Decimal only, blanks, tabs and line ends around the digits ignored, one sign; "+" and "-"
// alone are 0; a value outside the type is a format error (not a range error).
std::int64_t StringToInt64(const wchar_t* text);
std::int64_t StringToInt64(std::wstring_view text);
std::uint64_t StringToUInt64(const wchar_t* text);
std::uint64_t StringToUInt64(std::wstring_view text);
