/*
 * Turns texts into numbers and bytes and back. Integer parsers funnel into ParseSigned or
 * ParseUnsigned, which parse at 64 bits and then apply the limit of the target type; to_double
 * shares their checks before and after the C library call. The _bstr_t overloads pass their text
 * on to the pointer forms. Hexadecimal texts take a separate path, digit by digit, so that none of
 * the C library's leniency reaches them.
 */
#include "dtm/runtime/text/Conversions.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <stdexcept>

namespace {

constexpr const char* kEmpty = "Input is empty";
constexpr const char* kFormat = "Input format is not valid";
constexpr const char* kRange = "Value is out of range";

// The 32 characters suffice for the formats used here: a 64-bit integer needs at most 20 and a
// double at 17 digits at most 24, as in -2.2250738585072014e-308.
template <class... Args>
_bstr_t Print(const wchar_t* format, Args... values)
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, format, values...);
    return _bstr_t(buffer);
}

// Without this check an empty text would pass as 0, because the C library stops at its terminating
// NUL and CheckParsed finds nothing left over.
void RequireText(const wchar_t* text)
{
    if (!text || !*text) throw std::invalid_argument(kEmpty);
}

// The end of a parse: nothing may be left, and the C library must not report overflow.
void CheckParsed(const wchar_t* end)
{
    // A text without any number also fails here, since the C library then sets end back to the
    // start of the text. The format is tested before the range, so an overflowing number with
    // trailing letters counts as a format error.
    if (*end) throw std::runtime_error(kFormat);
    if (errno == ERANGE) {
        errno = 0;
        throw std::runtime_error(kRange);
    }
}

long long ParseSigned(const wchar_t* text, int base, long long min, long long max)
{
    RequireText(text);
    // The C library sets errno on overflow but does not reset it on success, so a stale ERANGE
    // would otherwise be taken for this parse.
    errno = 0;
    wchar_t* end = nullptr;
    long long value = std::wcstoll(text, &end, base);
    CheckParsed(end);
    // Refuses what fits 64 bits but not the target: 2147483648 parses without ERANGE and is one
    // above the LONG maximum.
    if (value < min || value > max) throw std::runtime_error(kRange);
    return value;
}

// The C library accepts a minus sign for unsigned numbers and wraps the value:
// "-18446744073709551615" would come back as 1 and pass the limit. The sign is therefore looked
// for first, behind the same leading blanks the parser skips.
unsigned long long ParseUnsigned(const wchar_t* text, int base, unsigned long long max)
{
    RequireText(text);
    const wchar_t* first = text;
    while (*first && std::iswspace(static_cast<wint_t>(*first))) ++first;
    if (*first == L'-') throw std::runtime_error(kFormat);
    errno = 0;
    wchar_t* end = nullptr;
    unsigned long long value = std::wcstoull(text, &end, base);
    CheckParsed(end);
    if (value > max) throw std::runtime_error(kRange);
    return value;
}

// Gives 0 to 15 for a digit in either case, 'b' being 1 + 10 = 11, and -1 for any other character,
// which to_byte_array tests for.
int HexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

_bstr_t CConversions::to_string(bool value) { return _bstr_t(value ? L"1" : L"0"); }
_bstr_t CConversions::to_string(VARIANT_BOOL value)
{
    return _bstr_t(value == VARIANT_TRUE ? L"VARIANT_TRUE" : L"VARIANT_FALSE");
}
_bstr_t CConversions::to_string(long value) { return Print(L"%ld", value); }
_bstr_t CConversions::to_string(unsigned long value) { return Print(L"%lu", value); }
_bstr_t CConversions::to_string(int value) { return Print(L"%d", value); }
_bstr_t CConversions::to_string(unsigned int value) { return Print(L"%u", value); }
// The 17 digits show the stored value rather than the shortest text: 0.1 is written as
// 0.10000000000000001.
_bstr_t CConversions::to_string(double value) { return Print(L"%.17g", value); }
_bstr_t CConversions::to_string(signed char value) { return Print(L"%d", static_cast<int>(value)); }
_bstr_t CConversions::to_string(unsigned char value) { return Print(L"%d", static_cast<int>(value)); }

VARIANT_BOOL CConversions::to_variant_bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
// Compares with VARIANT_TRUE (-1) instead of testing for nonzero, so a value of 1 reads as false.
bool CConversions::from_variant_bool(VARIANT_BOOL value) { return value == VARIANT_TRUE; }

bool CConversions::to_bool(const _bstr_t& text)
{
    // The view spans the full length of the text, so "1" followed by a NUL and more characters is
    // refused instead of being read as true.
    std::wstring_view view(text, text.length());
    if (view == L"1" || view == L"true") return true;
    if (view.empty() || view == L"0" || view == L"false") return false;
    throw std::runtime_error(kFormat);
}

LONG CConversions::to_long(const wchar_t* text, int base)
{
    // The limits are those of LONG, not of long long, so the cast cannot change the value.
    return static_cast<LONG>(ParseSigned(text, base, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}
LONG CConversions::to_long(const _bstr_t& text, int base) { return to_long(static_cast<const wchar_t*>(text), base); }
int CConversions::to_int(const wchar_t* text, int base) { return to_long(text, base); }
int CConversions::to_int(const _bstr_t& text, int base) { return to_long(text, base); }

ULONG CConversions::to_unsigned_long(const wchar_t* text, int base)
{
    return static_cast<ULONG>(ParseUnsigned(text, base, std::numeric_limits<ULONG>::max()));
}
ULONG CConversions::to_unsigned_long(const _bstr_t& text, int base)
{
    return to_unsigned_long(static_cast<const wchar_t*>(text), base);
}
unsigned int CConversions::to_unsigned_int(const wchar_t* text, int base) { return to_unsigned_long(text, base); }
unsigned int CConversions::to_unsigned_int(const _bstr_t& text, int base) { return to_unsigned_long(text, base); }

USHORT CConversions::to_unsigned_short(const wchar_t* text, int base)
{
    ULONG value = to_unsigned_long(text, base);
    // The ULONG parse lets 65536 through; without this check the cast would turn it into 0.
    if (value > 0xFFFF) throw std::runtime_error(kRange);
    return static_cast<USHORT>(value);
}
USHORT CConversions::to_unsigned_short(const _bstr_t& text, int base)
{
    return to_unsigned_short(static_cast<const wchar_t*>(text), base);
}

BYTE CConversions::to_byte(const wchar_t* text, int base)
{
    ULONG value = to_unsigned_long(text, base);
    // Same narrowing as for USHORT: 256 would become 0.
    if (value > 0xFF) throw std::runtime_error(kRange);
    return static_cast<BYTE>(value);
}
BYTE CConversions::to_byte(const _bstr_t& text, int base) { return to_byte(static_cast<const wchar_t*>(text), base); }

double CConversions::to_double(const wchar_t* text)
{
    RequireText(text);
    errno = 0;
    wchar_t* end = nullptr;
    double value = std::wcstod(text, &end);
    // The C library also reports a subnormal result as out of range; such a value is exact
    // enough to keep (it is what to_string writes for one), only overflow and a total
    // underflow to zero are refused.
    if (errno == ERANGE && value != 0.0 && std::isfinite(value)) errno = 0;
    // 1e400 arrives with ERANGE still set and is refused, while 1e-310 had it cleared above and is
    // returned.
    CheckParsed(end);
    return value;
}
double CConversions::to_double(const _bstr_t& text) { return to_double(static_cast<const wchar_t*>(text)); }

_bstr_t CConversions::to_hex_string(const BYTE* bytes, ULONG length)
{
    // Both sides must agree: a null pointer goes with length 0 and a non-null pointer with a
    // length above 0. A non-null pointer with length 0 is refused too.
    if ((length == 0) != (bytes == nullptr)) throw std::invalid_argument("Input values are inconsistent");
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(std::size_t{length} * 2);
    for (ULONG i = 0; i < length; ++i) {
        // High half first: 0x3F gives digit 3, then digit 15, hence "3F".
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return _bstr_t(text);
}

std::unique_ptr<BYTE[]> CConversions::to_byte_array(const _bstr_t& text, ULONG& length, bool ignoreSpaces)
{
    _bstr_t source = ignoreSpaces ? remove_spaces(text) : text;
    std::wstring_view digits(source, source.length());
    // Set before the checks below, so a caller that catches their exceptions finds 0 and not an
    // old length.
    length = 0;
    if (digits.empty()) return nullptr;
    // Counted after the spaces are gone: "1 2" with ignoreSpaces is the two digits of one byte,
    // 0x12.
    if (digits.size() % 2 != 0) throw std::invalid_argument("Invalid argument at CConversions::to_byte_array");
    const std::size_t count = digits.size() / 2;
    auto bytes = std::make_unique<BYTE[]>(count);
    // Two hexadecimal digits per byte and nothing else: a sign or a blank read as part of a
    // number would turn a mistyped octet text into a byte the user never typed, and write it.
    for (std::size_t i = 0; i < count; ++i) {
        int high = HexDigitValue(digits[2 * i]);
        int low = HexDigitValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) throw std::runtime_error(kFormat);
        // For "3F" this is 3 << 4 | 15 = 63.
        bytes[i] = static_cast<BYTE>(high << 4 | low);
    }
    length = static_cast<ULONG>(count);
    return bytes;
}

// Tabs and line ends stay in the text, so to_byte_array refuses them even with ignoreSpaces.
_bstr_t CConversions::remove_spaces(const _bstr_t& text)
{
    std::wstring result(static_cast<const wchar_t*>(text), text.length());
    std::erase(result, L' ');
    return _bstr_t(result);
}
