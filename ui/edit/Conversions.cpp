/*
 * Turns text into numbers and numbers into text for the controls, giving the same result under any
 * process locale. The 32-bit and floating parsers share one path: refuse empty text, clear errno,
 * let the C library parse under the classic locale, then have CheckParsed look at the end pointer
 * and errno. The 64-bit decimal parsers accumulate digits by hand instead. Number overloads taking
 * a view make a terminated copy and forward to the pointer overloads, while the boolean pair
 * forwards the other way. Formatting a double switches the calling thread's locale for the length
 * of the print.
 */
#include "ui/edit/Conversions.h"

#include <locale.h>
#include <wchar.h>

#include <cerrno>
#include <cwctype>
#include <limits>
#include <stdexcept>
#include <vector>

#include "ui/shell/UIUtilities.h"

namespace {

constexpr const char* kEmpty = "Input is empty";
constexpr const char* kFormat = "Input format is not valid";
constexpr const char* kRange = "Value is out of range";

// Numbers travel with '.' whatever locale the toolkit or the host set for the process.
locale_t ClassicLocale()
{
    // Created on first use and kept for the life of the process, because each parse and each scope
    // borrows the same handle.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Needed because swprintf takes no locale argument, unlike the _l parsers. uselocale changes only
// the calling thread, so other threads keep their own locale. Copying is deleted because each
// scope must restore exactly once.
class CClassicLocaleScope {
public:
    CClassicLocaleScope() : m_previous(uselocale(ClassicLocale())) {}
    CClassicLocaleScope(const CClassicLocaleScope&) = delete;
    CClassicLocaleScope& operator=(const CClassicLocaleScope&) = delete;
    ~CClassicLocaleScope() { uselocale(m_previous); }

private:
    locale_t m_previous;
};

template <class... Args>
std::wstring Print(const wchar_t* format, Args... values)
{
    // The longest 64-bit texts, -9223372036854775808 and 18446744073709551615, have 20 characters,
    // so 32 leaves room for the terminator.
    wchar_t buffer[32];
    const int written = std::swprintf(buffer, 32, format, values...);
    return written < 0 ? std::wstring() : std::wstring(buffer, static_cast<std::size_t>(written));
}

// The text as the C library wants it: terminated, and null for null.
std::wstring Terminated(std::wstring_view text) { return std::wstring(text); }

void RequireText(const wchar_t* text)
{
    if (!text || !*text) throw std::invalid_argument(kEmpty);
}

// The end of a C library parse: nothing may be left, and it must not have reported overflow.
void CheckParsed(const wchar_t* end)
{
    // The leftover test comes first, so an overlong number followed by a letter is a format error,
    // not a range error. Text with no number at all also ends here, since the parse then leaves
    // the end at the start of the text. Callers must clear errno before parsing, as the C library
    // does not reset it on success.
    if (*end) throw std::runtime_error(kFormat);
    if (errno == ERANGE) {
        errno = 0;
        throw std::runtime_error(kRange);
    }
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

const wchar_t* SkipDigits(const wchar_t* text)
{
    while (IsDigit(*text)) ++text;
    return text;
}

// Blanks, a sign, digits with one '.', and an exponent of 'e' or 'E' with a sign and digits:
// the floating form of the C library without its words and hexadecimal numbers.
bool IsDecimalFloatingForm(const wchar_t* text)
{
    while (*text && std::iswspace(static_cast<wint_t>(*text))) ++text;
    if (*text == L'+' || *text == L'-') ++text;
    const wchar_t* whole = text;
    text = SkipDigits(text);
    // Digits may stand on either side of the point: "5." and ".5" pass, while "." alone has none
    // and is refused.
    bool digits = text != whole;
    if (*text == L'.') {
        const wchar_t* fraction = ++text;
        text = SkipDigits(text);
        digits = digits || text != fraction;
    }
    if (!digits) return false;
    if (*text == L'e' || *text == L'E') {
        ++text;
        if (*text == L'+' || *text == L'-') ++text;
        const wchar_t* exponent = text;
        text = SkipDigits(text);
        // An exponent mark needs digits of its own, so "1e" and "1e+" are refused.
        if (text == exponent) return false;
    }
    return *text == L'\0';
}

bool StartsWithMinus(const wchar_t* text)
{
    while (*text && std::iswspace(static_cast<wint_t>(*text))) ++text;
    return *text == L'-';
}

long long ParseSigned32(const wchar_t* text, int base)
{
    RequireText(text);
    errno = 0;
    wchar_t* end = nullptr;
    const long long value = wcstoll_l(text, &end, base, ClassicLocale());
    CheckParsed(end);
    // The parse runs in 64 bits and is narrowed only after this test, so the limit does not depend
    // on the size of long. With base 16, "FFFFFFFF" is 4294967295 and is out of range here,
    // although ParseUnsigned32 takes it.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error(kRange);
    return value;
}

unsigned long long ParseUnsigned32(const wchar_t* text, int base)
{
    RequireText(text);
    // The C library accepts a minus for unsigned numbers and wraps the result:
    // "-18446744073709551615" would come back as 1 and pass the range test below.
    if (StartsWithMinus(text)) throw std::runtime_error(kFormat);
    errno = 0;
    wchar_t* end = nullptr;
    const unsigned long long value = wcstoull_l(text, &end, base, ClassicLocale());
    CheckParsed(end);
    if (value > std::numeric_limits<std::uint32_t>::max()) throw std::runtime_error(kRange);
    return value;
}

// The digits after an optional sign, accumulated towards the sign; leaving the type's range
// is a format error, as a number that long is no number the controls accept.
template <class T>
T ParseDecimal64(const wchar_t* text, bool allowMinus)
{
    RequireText(text);
    if (!allowMinus && *text == L'-') throw std::runtime_error(kFormat);
    const std::wstring trimmed = StrTrim(text);
    // Text of blanks alone passes RequireText but has nothing left after trimming, so it counts as
    // empty. This also guarantees a first character for the sign test.
    if (trimmed.empty()) throw std::invalid_argument(kEmpty);
    std::size_t at = 0;
    bool negative = false;
    if (trimmed[at] == L'+') {
        ++at;
    } else if (trimmed[at] == L'-') {
        if (!allowMinus) throw std::runtime_error(kFormat);
        negative = true;
        ++at;
    }
    T value = 0;
    for (; at < trimmed.size(); ++at) {
        const wchar_t c = trimmed[at];
        if (c < L'0' || c > L'9') throw std::runtime_error(kFormat);
        const T digit = static_cast<T>(c - L'0');
        if (negative) {
            // Tested before multiplying, since signed overflow is undefined. Negative numbers are
            // built downwards because the minimum has no positive counterpart: at
            // -922337203685477580 a final 8 gives exactly the 64-bit minimum, while a 9 moves the
            // bound to -922337203685477579 and is refused.
            if (value < (std::numeric_limits<T>::min() + digit) / 10) throw std::runtime_error(kFormat);
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<T>::max() - digit) / 10) throw std::runtime_error(kFormat);
            value = value * 10 + digit;
        }
    }
    return value;
}

// Whether the format holds exactly one floating conversion and nothing else the print would
// read an argument for; widths and precisions are kept to two digits so the text stays short.
bool IsSingleFloatFormat(std::wstring_view format)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') continue;
        // A doubled percent sign prints one and reads no argument, so it does not count as a
        // conversion.
        if (++i < format.size() && format[i] == L'%') continue;
        while (i < format.size() && std::wstring_view(L"-+ #0").find(format[i]) != std::wstring_view::npos) ++i;
        auto digits = [&] {
            std::size_t count = 0;
            while (i < format.size() && format[i] >= L'0' && format[i] <= L'9') ++i, ++count;
            return count;
        };
        // Flags have already taken any leading zeros, so "%08.3f" has the one-digit width 8, while
        // "%100f" is refused.
        if (digits() > 2) return false;
        if (i < format.size() && format[i] == L'.') {
            ++i;
            if (digits() > 2) return false;
        }
        if (i < format.size() && format[i] == L'l') ++i;
        // A star, an integer conversion, a capital L or a percent sign at the end of the text all
        // fail here, because none of them matches the one double that is passed.
        if (i >= format.size() || std::wstring_view(L"eEfFgGaA").find(format[i]) == std::wstring_view::npos)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

}  // namespace

std::wstring BoolToString(bool value) { return value ? L"1" : L"0"; }
std::wstring IntToString(std::int32_t value) { return Print(L"%d", value); }
std::wstring UIntToString(std::uint32_t value) { return Print(L"%u", value); }
std::wstring Int64ToString(std::int64_t value) { return Print(L"%lld", static_cast<long long>(value)); }
std::wstring UInt64ToString(std::uint64_t value) { return Print(L"%llu", static_cast<unsigned long long>(value)); }

std::wstring DoubleToString(double value, std::wstring_view format)
{
    const std::wstring checked(IsSingleFloatFormat(format) ? format : L"%g");
    // With two-digit precision the longest number is a "%.99f" of the largest double: 309 digits,
    // a sign, the point and 99 decimals, 410 characters. The format's own length is added for the
    // literal text around it.
    std::vector<wchar_t> buffer(512 + checked.size());
    CClassicLocaleScope classic;
    const int written = std::swprintf(buffer.data(), buffer.size(), checked.c_str(), value);
    return written < 0 ? std::wstring() : std::wstring(buffer.data(), static_cast<std::size_t>(written));
}

// Null becomes empty text and so false, where the number parsers throw for both.
bool StringToBool(const wchar_t* text) { return StringToBool(std::wstring_view(text ? text : L"")); }
bool StringToBool(std::wstring_view text)
{
    // The comparison is exact: "True" or "1 " matches neither list and throws.
    if (text == L"1" || text == L"true") return true;
    if (text.empty() || text == L"0" || text == L"false") return false;
    throw std::runtime_error(kFormat);
}

std::int32_t StringToLong(const wchar_t* text, int base)
{
    return static_cast<std::int32_t>(ParseSigned32(text, base));
}
// The temporary copy lives until the end of the full expression, so its pointer stays valid
// throughout the parse.
std::int32_t StringToLong(std::wstring_view text, int base) { return StringToLong(Terminated(text).c_str(), base); }
std::int32_t StringToInt(const wchar_t* text, int base) { return StringToLong(text, base); }
std::int32_t StringToInt(std::wstring_view text, int base) { return StringToLong(text, base); }

std::uint32_t StringToULong(const wchar_t* text, int base)
{
    return static_cast<std::uint32_t>(ParseUnsigned32(text, base));
}
std::uint32_t StringToULong(std::wstring_view text, int base) { return StringToULong(Terminated(text).c_str(), base); }
std::uint32_t StringToUInt(const wchar_t* text, int base) { return StringToULong(text, base); }
std::uint32_t StringToUInt(std::wstring_view text, int base) { return StringToULong(text, base); }

std::uint8_t StringToByte(const wchar_t* text, int base)
{
    const std::uint32_t value = StringToULong(text, base);
    // The 32-bit parse has already refused signs and larger numbers; this narrows the limit, so
    // "255" passes and "256" is out of range.
    if (value > 0xFF) throw std::runtime_error(kRange);
    return static_cast<std::uint8_t>(value);
}
std::uint8_t StringToByte(std::wstring_view text, int base) { return StringToByte(Terminated(text).c_str(), base); }

double StringToDouble(const wchar_t* text)
{
    RequireText(text);
    // The C library also reads "nan", "inf" and hexadecimal numbers, which no field may take.
    if (!IsDecimalFloatingForm(text)) throw std::runtime_error(kFormat);
    errno = 0;
    wchar_t* end = nullptr;
    const double value = wcstod_l(text, &end, ClassicLocale());
    CheckParsed(end);
    return value;
}
double StringToDouble(std::wstring_view text) { return StringToDouble(Terminated(text).c_str()); }

// Minus is allowed here and refused for the unsigned type below. Neither knows prefixes, so "0x10"
// is a format error.
std::int64_t StringToInt64(const wchar_t* text) { return ParseDecimal64<std::int64_t>(text, true); }
std::int64_t StringToInt64(std::wstring_view text) { return StringToInt64(Terminated(text).c_str()); }
std::uint64_t StringToUInt64(const wchar_t* text) { return ParseDecimal64<std::uint64_t>(text, false); }
std::uint64_t StringToUInt64(std::wstring_view text) { return StringToUInt64(Terminated(text).c_str()); }
