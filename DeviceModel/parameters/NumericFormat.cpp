/*
 * Turns numbers held as double into display text, with or without a parameter's own printf-style
 * format. The functions taking a format choose the argument's type by the conversion letter found
 * in it, and fall back to the plain FormatInteger or FormatFloat text when FormatChecked gives no
 * result. Conversions to integer pass through TruncateToInt64, which keeps the casts defined for
 * every double.
 */
#include "DeviceModel/parameters/NumericFormat.h"

#include <cmath>
#include <cstdint>
#include <cwctype>

#include "DeviceModel/parameters/TextFormat.h"

namespace {

bool Contains(const std::wstring& format, wchar_t letter)
{
    // The search starts behind the leading percent sign; on an empty format it finds nothing.
    return format.find(letter, 1) != std::wstring::npos;
}

// A parameter's format is read by every thread that shows or traces its value: each reads a
// lowered copy and none writes the format.
std::wstring Lowered(const std::wstring& given)
{
    std::wstring format = given;
    for (wchar_t& c : format) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return format;
}

std::int32_t ToInt32(double value)
{
    // Keeps the low 32 bits instead of clamping: 4294967295.0 becomes -1, and so does 1e20, which
    // is first limited to INT64_MAX.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncateToInt64(value)));
}

std::uint32_t ToUInt32(double value)
{
    return static_cast<std::uint32_t>(TruncateToInt64(value));
}

// The format applied to the argument, or the fallback text when it does not fit.
void Apply(std::wstring& text, const std::wstring& format, CFormatArgument argument, const std::wstring& fallback)
{
    text = FormatChecked(format, {argument}).value_or(fallback);
}

std::wstring Integer(double value, bool isSigned)
{
    std::wstring text;
    FormatInteger(text, value, isSigned);
    return text;
}

std::wstring Float(double value)
{
    std::wstring text;
    FormatFloat(text, value);
    return text;
}

}  // namespace

long long TruncateToInt64(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // As a double this literal is 2 to the power 63, the first value that no longer fits, so >= is
    // needed.
    if (value >= 9223372036854775807.0) {
        return INT64_MAX;
    }
    if (value <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<long long>(value);
}

void FormatInteger(std::wstring& text, double value, bool isSigned)
{
    text = isSigned ? FormatChecked(L"%d", {ToInt32(value)}).value()
                    : FormatChecked(L"%u", {ToUInt32(value)}).value();
}

void FormatIntegerWithFormat(std::wstring& text, const std::wstring& given, double value, bool isSigned)
{
    if (given.empty()) {
        FormatInteger(text, value, isSigned);
        return;
    }
    const std::wstring format = Lowered(given);
    if (Contains(format, L'f')) {
        // An 'f' format needs a floating argument, so the double goes in untruncated: 7 with
        // "%.1f" gives "7.0".
        Apply(text, format, value, Integer(value, isSigned));
    } else if (isSigned) {
        Apply(text, format, ToInt32(value), Integer(value, isSigned));
    } else {
        Apply(text, format, ToUInt32(value), Integer(value, isSigned));
    }
}

void FormatFloat(std::wstring& text, double value)
{
    // Beyond a billion either way the text turns to six significant digits: 2500000000 gives
    // "2.5E+09", while exactly 1000000000 still gives "1000000000.00".
    if (value > 1000000000.0 || value < -1000000000.0) {
        text = FormatChecked(L"%G", {value}).value();
        return;
    }
    text = FormatChecked(L"%01.2f", {value}).value();
    // Small negative values round to a signed zero, as -0.004 does; the sign is dropped.
    if (text == L"-0.00") {
        text = L"0.00";
    }
}

void FormatFloatWithFormat(std::wstring& text, const std::wstring& given, double value)
{
    const std::wstring format = Lowered(given);
    // A 'g' format is not applied at all: 3.14159 with "%g" gives "3.14". This test comes first,
    // so 'g' wins over the letters below.
    if (format.empty() || Contains(format, L'g')) {
        FormatFloat(text, value);
    } else if (Contains(format, L'f')) {
        Apply(text, format, value, Float(value));
    } else if (Contains(format, L'd')) {
        Apply(text, format, ToInt32(value), Float(value));
    } else if (Contains(format, L'u')) {
        Apply(text, format, ToUInt32(value), Float(value));
    } else if (Contains(format, L'x')) {
        // Hexadecimal needs an integer, so 255.7 is passed as 255.
        Apply(text, format, ToInt32(value), Float(value));
    } else {
        Apply(text, format, value, Float(value));
    }
}
