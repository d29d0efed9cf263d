// The language keys of the parameter model with their built-in English texts, used when the
// language table has no text for a key or its text does not fit the arguments.
#pragma once

#include <string>

#include "DeviceModel/parameters/TextFormat.h"
#include "platform/com/Bstr.h"

// A key paired with its fallback text. The constants below are fixed at compile time, yet the
// translation is looked up anew at each call, so the result follows the language table of that
// moment. Use Text() or Message() for texts without placeholders and Format() for templates, since
// the first two pass no arguments.
struct ParameterText {
    // Both pointers refer to string literals in the constants below, which live as long as the
    // program, so copying the struct is harmless and nothing has to be freed.
    const wchar_t* key;
    const wchar_t* english;

    // The translated text.
    std::wstring Text() const { return LanguageText(key, english); }
    // The translated text as an exception message.
    std::string Message() const { return WideToUtf8(Text()); }
    // The translated template formatted with the arguments.
    std::wstring Format(FormatArguments arguments) const { return FormatLanguageText(key, english, arguments); }
};

namespace ParameterTexts {
// Formatted with the parameter id.
inline constexpr ParameterText kIdDuplicate{L"PARAMETER_ID_DUPLICATE", L"The parameter id %d is used twice."};
// A template: its %d needs exactly one integer, the id. A translation has to use matching
// placeholders, otherwise the English text takes its place.
inline constexpr ParameterText kIdNotFound{L"PARAMETER_ID_NOT_FOUND", L"There is no parameter with the id %d."};
// Has no placeholder, so CParameters::UnknownStore can throw it through Message() directly.
inline constexpr ParameterText kUnknownStore{L"UNKNOWN_VIRTUAL_MEMORY", L"The parameter store is unknown."};
// Formatted with the minimum and the maximum.
inline constexpr ParameterText kOutOfRange{L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE",
                                           L"The value is out of range (%.15g to %.15g)."};
inline constexpr ParameterText kInvalidNumber{L"EDMERROR_INVALID_NUMBER_FORMAT", L"The text is not a valid number."};
// Formatted with the maximum length.
inline constexpr ParameterText kLengthExceeded{L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_EXCEEDED",
                                               L"The text must not be longer than %u characters."};
// Unlike the text for an exceeded length it names no number, so there is nothing to format.
inline constexpr ParameterText kLengthMismatch{L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_MISMATCH",
                                               L"The text does not have the required length."};
inline constexpr ParameterText kInvalidAscii{L"EDMERROR_INVALID_ASCII_STRING",
                                             L"The text contains characters that cannot be stored."};
// Blank (0x20) to underscore (0x5F) are 64 characters, exactly what 6 bits can tell apart.
// Lower-case letters lie above that range.
inline constexpr ParameterText kInvalidPackedAscii{L"EDMERROR_INVALID_PACKED_ASCII_STRING",
                                                   L"Only the characters from blank to underscore are allowed."};
// Four characters of 6 bits fill 24 bits, which is 3 whole bytes: 8 characters pack into 6 bytes,
// whereas 5 characters would need 30 bits and end inside a byte.
inline constexpr ParameterText kPackedAsciiLength{L"EDMERROR_INVALID_PACKED_ASCII_STRING_LENGTH",
                                                  L"The length of a packed ASCII text must be a multiple of 4."};
// The same rule seen from the packed side: 6 bytes unpack to 8 characters, but 4 bytes hold 32
// bits, which is no whole number of 6-bit characters.
inline constexpr ParameterText kPackedAsciiArrayLength{L"EDMERROR_INVALID_PACKED_ASCII_ARRAY_LENGTH",
                                                       L"The length of packed ASCII data must be a multiple of 3."};
// Each character of the text stands for one bit, so separators or blanks between groups are
// covered by this refusal too.
inline constexpr ParameterText kInvalidBitString{L"EDMERROR_INVALID_BIT_STRING_FORMAT",
                                                 L"Only the characters 0 and 1 are allowed."};
inline constexpr ParameterText kInvalidOctetString{L"FF_OCTET_PARAMETER_INVALID_FORMAT",
                                                   L"Only hexadecimal digits are allowed."};
// The one text for every refused date, whether its form or its day is wrong: it names both.
inline constexpr ParameterText kInvalidDate{
    L"DATEPARAMETER_INVALID_DATE_FORMAT",
    L"The date is not valid: give a calendar date from 1900-01-01 to 2155-12-31 in the form YYYY-MM-DD."};
// Names only the general limit of 1 to 31; whether a day exists in a given month, such as 30
// February, is the matter of the calendar date text above.
inline constexpr ParameterText kInvalidDay{L"DATETIME_PARAMETER_INVALID_FORMAT_DAYOFMONTH",
                                           L"The day must lie between 1 and 31."};
inline constexpr ParameterText kInvalidMonth{L"DATETIME_PARAMETER_INVALID_FORMAT_MONTH",
                                             L"The month must lie between 1 and 12."};
// The range spans 256 years, the number of values in one byte counted from 1900: 1900 + 255 =
// 2155.
inline constexpr ParameterText kInvalidYear{L"DATETIME_PARAMETER_INVALID_FORMAT_YEAR",
                                            L"The year must lie between 1900 and 2155."};
inline constexpr ParameterText kInvalidTime{L"TIMEPARAMETER_INVALID_TIME_FORMAT", L"The time is not valid."};
inline constexpr ParameterText kEnumEmpty{L"ENUMPARAMETER_EMPTY_STRING", L"A value must be given."};
// Kept apart from the text for an empty entry: here a value was given, but it is not in the list.
inline constexpr ParameterText kEnumNotDefined{L"ENUMPARAMETER_VALUE_NOT_DEFINED",
                                               L"The value is not one of the listed values."};
inline constexpr ParameterText kEnumInvalid{L"ENUMPARAMETER_INVALID_VALUE", L"The value is not valid."};
inline constexpr ParameterText kCollectionDuplicate{L"COLLECTION_DUPLICATE_PARAMETER",
                                                    L"The member or element is already defined."};
inline constexpr ParameterText kCollectionNotFound{L"COLLECTION_PARAMETER_NOT_FOUND",
                                                   L"The member or element does not exist."};
inline constexpr ParameterText kUnsupportedOperation{L"DATATYPE_UNSUPPORTED_OPERATION",
                                                     L"The operation is not supported by this parameter."};
inline constexpr ParameterText kTypeNotSupported{L"DATATYPE_NOT_SUPPORTED", L"The data type is not supported."};
}  // namespace ParameterTexts
