/*
 * Decides whether a text is a valid value of an XDR data type. One table ties each type's name to
 * a checking function and to whether white space around the value is dropped first; name lookup
 * and value checks both go through it. The simple checks test the whole text, while the number,
 * date and time checks are built from small readers that share a position, move it past what they
 * accept, and leave the caller to test that nothing is left over. An enumeration is the exception:
 * it is compared with the type's own list of values.
 */
#include "platform/xml/XdrDataType.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The result is a view into the caller's text, and empty when that holds nothing but white space.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Bytes of a multi-byte UTF-8 sequence count as name characters: the XML name rules for
// characters outside ASCII are wider than anything the FDT documents need to tell apart.
bool IsNameStart(char c)
{
    return IsAsciiLetter(c) || c == '_' || c == ':' || (c & 0x80) != 0;
}
bool IsNameChar(char c)
{
    return IsNameStart(c) || IsDigit(c) || c == '.' || c == '-';
}

bool IsNmtoken(std::string_view text)
{
    // all_of is true for an empty range, so emptiness is tested apart.
    return !text.empty() && std::all_of(text.begin(), text.end(), IsNameChar);
}

bool IsName(std::string_view text)
{
    // IsNmtoken comes first, since it rules out the empty text that has no front character.
    return IsNmtoken(text) && IsNameStart(text.front());
}

// Splits at white space and applies Check to each item; " a  b " is checked as "a" and "b". One
// bad item fails the list, and a list without items fails too.
template <bool (*Check)(std::string_view)>
bool IsList(std::string_view text)
{
    bool any = false;
    while (true) {
        text = Trim(text);
        if (text.empty()) return any;
        size_t end = 0;
        while (end < text.size() && !IsSpace(text[end])) ++end;
        if (!Check(text.substr(0, end))) return false;
        any = true;
        text.remove_prefix(end);
    }
}

// Moves `pos` past the digits and returns how many there were; with none, `pos` stays.
size_t CountDigits(std::string_view text, size_t& pos)
{
    size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return pos - start;
}

// False only for a minus that is not allowed; a missing sign is fine. Callers that allow minus can
// therefore ignore the result.
bool SkipSign(std::string_view text, size_t& pos, bool allowMinus)
{
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        if (text[pos] == '-' && !allowMinus) return false;
        ++pos;
    }
    return true;
}

// Optional sign, digits, optional fraction, optional exponent; at least one digit.
bool IsNumber(std::string_view text)
{
    size_t pos = 0;
    SkipSign(text, pos, true);
    size_t digits = CountDigits(text, pos);
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        digits += CountDigits(text, pos);
    }
    // Digits on either side of the point will do: "5." and ".5" pass, "." does not.
    if (digits == 0) return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        SkipSign(text, pos, true);
        if (CountDigits(text, pos) == 0) return false;
    }
    return pos == text.size();
}

bool IsFiniteReal(std::string_view text, double limit)
{
    // Checking the form first keeps out what strtod would also take, such as "inf", "nan" and
    // hexadecimal numbers.
    if (!IsNumber(text)) return false;
    // strtod needs a terminated string, which a view does not promise.
    std::string copy(text);
    // strtod sets errno on a range error but does not clear it, so an old value would be taken for
    // its own.
    errno = 0;
    double value = std::strtod(copy.c_str(), nullptr);
    return errno != ERANGE && std::isfinite(value) && std::fabs(value) <= limit;
}

bool IsFloat(std::string_view text)
{
    return IsFiniteReal(text, std::numeric_limits<double>::max());
}
// Only the size is limited to that of a float; the value is read as a double, so "1e39" fails and
// "1e-60" passes.
bool IsR4(std::string_view text)
{
    return IsFiniteReal(text, std::numeric_limits<float>::max());
}

// Any number of digits is accepted; the types with a fixed width use IsInRange.
bool IsInteger(std::string_view text)
{
    size_t pos = 0;
    SkipSign(text, pos, true);
    return CountDigits(text, pos) > 0 && pos == text.size();
}

template <typename T>
bool IsInRange(std::string_view text)
{
    size_t pos = 0;
    // For an unsigned type each minus is refused here, even that of "-0".
    if (!SkipSign(text, pos, std::numeric_limits<T>::is_signed)) return false;
    if (CountDigits(text, pos) == 0 || pos != text.size()) return false;
    // from_chars takes no plus sign; a minus sign stays part of the number.
    if (text.front() == '+') text.remove_prefix(1);
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a value that does not fit: for int8_t "127" passes and "128" fails.
    return error == std::errc() && end == text.data() + text.size();
}

bool IsFixed14_4(std::string_view text)
{
    size_t pos = 0;
    SkipSign(text, pos, true);
    size_t whole = CountDigits(text, pos);
    size_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        fraction = CountDigits(text, pos);
    }
    // Digits are counted as written, so leading zeros use up the 14 places too.
    return pos == text.size() && whole + fraction > 0 && whole <= 14 && fraction <= 4;
}

bool IsBoolean(std::string_view text)
{
    return text == "0" || text == "1";
}

bool IsChar(std::string_view text)
{
    if (text.empty()) return false;
    unsigned char lead = static_cast<unsigned char>(text.front());
    // The UTF-8 lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte such
    // as 0x80 matches no case and gives 0, which is refused.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    return length != 0 && text.size() == length;
}

// A fixed number of digits, read as a number within [low, high].
bool ReadField(std::string_view text, size_t& pos, size_t width, int low, int high)
{
    if (pos + width > text.size()) return false;
    int value = 0;
    for (size_t i = 0; i < width; ++i) {
        char c = text[pos + i];
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    // The position moves even when the value is out of range; callers stop at the first false, so
    // it is not read again.
    pos += width;
    return value >= low && value <= high;
}

bool Expect(std::string_view text, size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

bool ReadDate(std::string_view text, size_t& pos)
{
    return ReadField(text, pos, 4, 0, 9999) && Expect(text, pos, '-') && ReadField(text, pos, 2, 1, 12) &&
           Expect(text, pos, '-') && ReadField(text, pos, 2, 1, 31);
}

// hh:mm[:ss[.fraction]]
bool ReadTime(std::string_view text, size_t& pos)
{
    if (!ReadField(text, pos, 2, 0, 23) || !Expect(text, pos, ':') || !ReadField(text, pos, 2, 0, 59)) return false;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!ReadField(text, pos, 2, 0, 59)) return false;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            // A point must be followed by at least one digit: "10:20:30." fails.
            if (CountDigits(text, pos) == 0) return false;
        }
    }
    return true;
}

// Z or +hh:mm or -hh:mm, optional.
bool ReadZone(std::string_view text, size_t& pos)
{
    // The end of the text counts as a zone left out; other text must be a whole zone.
    if (pos == text.size()) return true;
    if (text[pos] == 'Z') return ++pos, true;
    if (text[pos] != '+' && text[pos] != '-') return false;
    ++pos;
    return ReadField(text, pos, 2, 0, 23) && Expect(text, pos, ':') && ReadField(text, pos, 2, 0, 59);
}

template <bool WithTime, bool WithZone>
bool IsDateTime(std::string_view text)
{
    size_t pos = 0;
    if (!ReadDate(text, pos)) return false;
    // The time may be missing. In a type without a time the 'T' stays unread, and the test for
    // leftover text refuses it.
    if (WithTime && pos < text.size() && text[pos] == 'T') {
        ++pos;
        if (!ReadTime(text, pos)) return false;
    }
    if (WithZone && !ReadZone(text, pos)) return false;
    return pos == text.size();
}

template <bool WithZone>
bool IsTime(std::string_view text)
{
    size_t pos = 0;
    if (!ReadTime(text, pos)) return false;
    if (WithZone && !ReadZone(text, pos)) return false;
    return pos == text.size();
}

// Needs all 36 characters, hyphens included; braces around them are refused. Hex digits of either
// case pass.
bool IsUuid(std::string_view text)
{
    static constexpr std::array<size_t, 5> groups{8, 4, 4, 4, 12};
    size_t pos = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (g > 0 && !Expect(text, pos, '-')) return false;
        for (size_t i = 0; i < groups[g]; ++i, ++pos) {
            if (pos >= text.size() || !IsHex(text[pos])) return false;
        }
    }
    return pos == text.size();
}

bool IsBinHex(std::string_view text)
{
    // Two digits make a byte, so an odd count fails; an empty text passes as no bytes.
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), IsHex);
}

bool IsBase64(std::string_view text)
{
    size_t symbols = 0;
    size_t padding = 0;
    for (char c : text) {
        if (IsSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        bool symbol = IsAsciiLetter(c) || IsDigit(c) || c == '+' || c == '/';
        if (!symbol || padding > 0) return false;  // padding only at the end
        ++symbols;
    }
    // Symbols and padding must fill groups of four: "TQ==" has 2 + 2. White space was not counted,
    // and an empty text passes.
    return padding <= 2 && (symbols + padding) % 4 == 0;
}

bool AnyText(std::string_view)
{
    return true;
}

struct TypeEntry {
    std::string_view name;
    XdrType type;
    bool (*accepts)(std::string_view);
    // False where the check skips white space itself, as for lists and base64, or where white
    // space is part of the value: a single space is a valid char.
    bool trimmed;  // whether surrounding white space is ignored
};

constexpr TypeEntry kTypes[] = {
    {"string", XdrType::String, AnyText, false},
    {"id", XdrType::Id, IsName, true},
    {"idref", XdrType::Idref, IsName, true},
    {"idrefs", XdrType::Idrefs, IsList<IsName>, false},
    {"nmtoken", XdrType::Nmtoken, IsNmtoken, true},
    {"nmtokens", XdrType::Nmtokens, IsList<IsNmtoken>, false},
    {"entity", XdrType::Entity, IsName, true},
    {"entities", XdrType::Entities, IsList<IsName>, false},
    {"notation", XdrType::Notation, IsName, true},
    {"enumeration", XdrType::Enumeration, AnyText, false},
    {"number", XdrType::Number, IsNumber, true},
    {"int", XdrType::Int, IsInteger, true},
    {"float", XdrType::Float, IsFloat, true},
    {"r4", XdrType::R4, IsR4, true},
    {"r8", XdrType::R8, IsFloat, true},
    {"i1", XdrType::I1, IsInRange<int8_t>, true},
    {"i2", XdrType::I2, IsInRange<int16_t>, true},
    {"i4", XdrType::I4, IsInRange<int32_t>, true},
    {"i8", XdrType::I8, IsInRange<int64_t>, true},
    {"ui1", XdrType::Ui1, IsInRange<uint8_t>, true},
    {"ui2", XdrType::Ui2, IsInRange<uint16_t>, true},
    {"ui4", XdrType::Ui4, IsInRange<uint32_t>, true},
    {"ui8", XdrType::Ui8, IsInRange<uint64_t>, true},
    {"fixed.14.4", XdrType::Fixed14_4, IsFixed14_4, true},
    {"boolean", XdrType::Boolean, IsBoolean, true},
    {"char", XdrType::Char, IsChar, false},
    {"date", XdrType::Date, IsDateTime<false, false>, true},
    {"dateTime", XdrType::DateTime, IsDateTime<true, false>, true},
    {"dateTime.tz", XdrType::DateTimeTz, IsDateTime<true, true>, true},
    {"time", XdrType::Time, IsTime<false>, true},
    {"time.tz", XdrType::TimeTz, IsTime<true>, true},
    {"uuid", XdrType::Uuid, IsUuid, true},
    {"uri", XdrType::Uri, AnyText, false},
    {"bin.hex", XdrType::BinHex, IsBinHex, true},
    {"bin.base64", XdrType::BinBase64, IsBase64, false},
};

// The result of the search is used without a test for the end, so every XdrType must have a row in
// kTypes.
const TypeEntry& EntryOf(XdrType type)
{
    return *std::find_if(std::begin(kTypes), std::end(kTypes),
                         [type](const TypeEntry& entry) { return entry.type == type; });
}

}  // namespace

std::string_view XdrDataType::Name() const
{
    return EntryOf(type).name;
}

bool XdrDataType::Accepts(std::string_view value) const
{
    // Compared exactly, with white space and case; the table's check for this type is not used
    // here.
    if (type == XdrType::Enumeration) return std::find(values.begin(), values.end(), value) != values.end();
    const TypeEntry& entry = EntryOf(type);
    return entry.accepts(entry.trimmed ? Trim(value) : value);
}

// The name must match exactly, case included: "dateTime" is found, "datetime" gives nullopt.
std::optional<XdrType> XdrDataType::FromName(std::string_view name)
{
    for (const TypeEntry& entry : kTypes) {
        if (entry.name == name) return entry.type;
    }
    return std::nullopt;
}
