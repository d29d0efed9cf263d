/*
 * Checks CConversions between text, numbers and hex bytes, and DecimalText against the standard
 * library. The parsing tables go through Check, where Outcome turns a value or a caught exception
 * into one string, so that good and bad input share a table. For numbers, empty or null text is
 * expected as invalid_argument, while malformed or out-of-range text is a runtime_error; to_bool
 * differs and reads empty text as false.
 */
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/DecimalText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::wstring W(const _bstr_t& text) { return text.str(); }

// The messages are compared word for word, so changing one in the conversions means changing it
// here.
constexpr const char* kEmpty = "Input is empty";
constexpr const char* kFormat = "Input format is not valid";
constexpr const char* kRange = "Value is out of range";

// The outcome of a conversion as text: the value, or the kind and message of the error.
std::string Outcome(const std::function<std::string()>& convert)
{
    // invalid_argument derives from logic_error, not from runtime_error, so the two handlers do
    // not overlap. Any other exception type escapes and fails the test.
    try {
        return convert();
    } catch (const std::invalid_argument& e) {
        return std::string("invalid_argument: ") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error: ") + e.what();
    }
}
std::string Invalid(const char* message) { return std::string("invalid_argument: ") + message; }
std::string Runtime(const char* message) { return std::string("runtime_error: ") + message; }

// ---- Text to number ----------------------------------------------------------------------

struct ParseCase {
    const wchar_t* text;  // null: a null pointer
    int base;
    std::string expected;
};

// The double test already delivers a string, for which std::to_string has no overload, hence the
// compile-time branch. A byte is promoted to int there and prints as "255", not as a character.
template <class T>
std::string Text(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else
        return std::to_string(value);
}

template <class Parse>
void Check(const char* name, const std::vector<ParseCase>& cases, Parse parse)
{
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << name << " of \"" << _bstr_t(c.text).utf8() << "\" base " << c.base);
        EXPECT_EQ(Outcome([&] { return Text(parse(c.text, c.base)); }), c.expected);
    }
}

TEST(TextToNumber, SignedLongKeeps32BitRange)
{
    // 2147483647 is 2^31 - 1 and passes, while one more is refused; where long has 64 bits the
    // type itself would not impose that limit. Leading blanks and a plus sign are accepted, but a
    // trailing blank is not. Base 0 goes by the prefix: "0x1F" is 31 and "010" is octal 8.
    Check("to_long",
          {
              {L"12", 10, "12"},
              {L"-2147483648", 10, "-2147483648"},
              {L"2147483647", 10, "2147483647"},
              {L"2147483648", 10, Runtime(kRange)},
              {L"-2147483649", 10, Runtime(kRange)},
              {L"99999999999999999999999", 10, Runtime(kRange)},
              {L"12a", 10, Runtime(kFormat)},
              {L"12 ", 10, Runtime(kFormat)},
              {L"  +7", 10, "7"},
              {L"ff", 16, "255"},
              {L"0x1F", 0, "31"},
              {L"010", 0, "8"},
              {L"abc", 10, Runtime(kFormat)},
              {L"-", 10, Runtime(kFormat)},
              {L"", 10, Invalid(kEmpty)},
              {nullptr, 10, Invalid(kEmpty)},
          },
          [](const wchar_t* t, int b) { return CConversions::to_long(t, b); });
}

TEST(TextToNumber, IntIsTheLongConversion)
{
    Check("to_int", {{L"-5", 10, "-5"}, {L"2147483648", 10, Runtime(kRange)}, {L"", 10, Invalid(kEmpty)}},
          [](const wchar_t* t, int b) { return CConversions::to_int(_bstr_t(t), b); });
}

TEST(TextToNumber, UnsignedLongRefusesSignsAndKeeps32BitRange)
{
    // The C library's unsigned parsing accepts a minus sign and wraps the value around, so the
    // sign has to be refused separately. That holds behind blanks or a tab, and even for "-0".
    Check("to_unsigned_long",
          {
              {L"4294967295", 10, "4294967295"},
              {L"4294967296", 10, Runtime(kRange)},
              {L"-1", 10, Runtime(kFormat)},
              {L" -1", 10, Runtime(kFormat)},
              {L"\t-0", 10, Runtime(kFormat)},
              {L"+1", 10, "1"},
              {L"FFFFFFFF", 16, "4294967295"},
              {L"1 ", 10, Runtime(kFormat)},
              {L"", 10, Invalid(kEmpty)},
              {nullptr, 10, Invalid(kEmpty)},
          },
          [](const wchar_t* t, int b) { return CConversions::to_unsigned_long(t, b); });
    Check("to_unsigned_int", {{L"7", 10, "7"}, {L"-7", 10, Runtime(kFormat)}},
          [](const wchar_t* t, int b) { return CConversions::to_unsigned_int(_bstr_t(t), b); });
}

TEST(TextToNumber, ShortAndByteRanges)
{
    Check("to_unsigned_short", {{L"65535", 10, "65535"}, {L"65536", 10, Runtime(kRange)}, {L"-1", 10, Runtime(kFormat)}},
          [](const wchar_t* t, int b) { return CConversions::to_unsigned_short(t, b); });
    // 255 is the largest byte in either notation; 256 and "0x100" are the same first value beyond
    // it.
    Check("to_byte",
          {{L"255", 10, "255"}, {L"256", 10, Runtime(kRange)}, {L"FF", 16, "255"}, {L"0x100", 0, Runtime(kRange)},
           {L"", 10, Invalid(kEmpty)}},
          [](const wchar_t* t, int b) { return CConversions::to_byte(t, b); });
    Check("to_byte of a text", {{L"17", 10, "17"}},
          [](const wchar_t* t, int b) { return CConversions::to_byte(_bstr_t(t), b); });
}

TEST(TextToNumber, Double)
{
    // The value is compared as text with 17 significant digits, so 0.1 reads 0.10000000000000001.
    // The base is ignored, which is why the rows give 0.
    auto parse = [](const wchar_t* t, int) { return CConversions::to_string(CConversions::to_double(t)).utf8(); };
    // A value too small to represent, such as 1e-400, is a range error just like 1e400, not a
    // silent zero. A decimal comma is a format error.
    Check("to_double",
          {
              {L"1.5", 0, "1.5"},
              {L" -2e3", 0, "-2000"},
              {L"0.1", 0, "0.10000000000000001"},
              {L"1e400", 0, Runtime(kRange)},
              {L"-1e400", 0, Runtime(kRange)},
              {L"1e-400", 0, Runtime(kRange)},
              {L"1.5x", 0, Runtime(kFormat)},
              {L"1,5", 0, Runtime(kFormat)},
              {L"", 0, Invalid(kEmpty)},
              {nullptr, 0, Invalid(kEmpty)},
          },
          parse);
}

TEST(TextToNumber, Bool)
{
    // The accepted words are matched exactly: "TRUE" and " 1" fail, while empty text counts as
    // false instead of raising the error the numeric conversions give.
    struct Case {
        const wchar_t* text;
        std::string expected;
    } cases[] = {{L"1", "1"},     {L"true", "1"},          {L"0", "0"},
                 {L"false", "0"}, {L"", "0"},              {L"TRUE", Runtime(kFormat)},
                 {L"yes", Runtime(kFormat)}, {L" 1", Runtime(kFormat)}};
    for (const Case& c : cases)
        EXPECT_EQ(Outcome([&] { return std::to_string(CConversions::to_bool(c.text)); }), c.expected) << W(c.text);
    EXPECT_FALSE(CConversions::to_bool(_bstr_t()));
}

// ---- Number to text ----------------------------------------------------------------------

TEST(NumberToText, FormatsByType)
{
    // A VARIANT_BOOL is a short, so the braces select its overload. Its true value is -1, and 1
    // therefore prints as VARIANT_FALSE. The char types must print as numbers: 255, not a
    // character.
    struct Case {
        _bstr_t actual;
        const wchar_t* expected;
    } cases[] = {
        {CConversions::to_string(true), L"1"},
        {CConversions::to_string(false), L"0"},
        {CConversions::to_string(VARIANT_BOOL{-1}), L"VARIANT_TRUE"},
        {CConversions::to_string(VARIANT_BOOL{1}), L"VARIANT_FALSE"},
        {CConversions::to_string(VARIANT_BOOL{0}), L"VARIANT_FALSE"},
        {CConversions::to_string(-2147024809L), L"-2147024809"},
        {CConversions::to_string(static_cast<long>(E_FAIL)), L"-2147467259"},
        {CConversions::to_string(4294967295UL), L"4294967295"},
        {CConversions::to_string(-7), L"-7"},
        {CConversions::to_string(7u), L"7"},
        {CConversions::to_string(0.1), L"0.10000000000000001"},
        {CConversions::to_string(1.0), L"1"},
        {CConversions::to_string(-DBL_MAX), L"-1.7976931348623157e+308"},
        {CConversions::to_string(static_cast<signed char>(-1)), L"-1"},
        {CConversions::to_string(static_cast<unsigned char>(255)), L"255"},
    };
    for (const Case& c : cases) EXPECT_EQ(W(c.actual), c.expected);
}

TEST(NumberToText, DoublesRoundTrip)
{
    // Seventeen significant digits are enough to restore a double exactly, hence the comparison
    // without tolerance. 5e-324 is the smallest subnormal and must be accepted, although 1e-400 is
    // refused as out of range.
    for (double v : {0.1, 1.0 / 3.0, 123456.789, 5e-324, DBL_MAX, -0.3})
        EXPECT_EQ(CConversions::to_double(CConversions::to_string(v)), v);
}

TEST(NumberToText, VariantBool)
{
    EXPECT_EQ(CConversions::to_variant_bool(true), VARIANT_TRUE);
    EXPECT_EQ(CConversions::to_variant_bool(false), VARIANT_FALSE);
    EXPECT_TRUE(CConversions::from_variant_bool(VARIANT_TRUE));
    // A cast to bool would make 1 true; here the value has to equal VARIANT_TRUE.
    EXPECT_FALSE(CConversions::from_variant_bool(1));
    EXPECT_FALSE(CConversions::from_variant_bool(VARIANT_FALSE));
}

// ---- Hexadecimal bytes -------------------------------------------------------------------

TEST(HexBytes, ToHexString)
{
    const BYTE bytes[] = {0x0A, 0xFF, 0x00};
    EXPECT_EQ(W(CConversions::to_hex_string(bytes, 2)), L"0AFF");
    EXPECT_EQ(W(CConversions::to_hex_string(bytes, 3)), L"0AFF00");
    // Pointer and length must agree. Null with length 0 is a valid empty array, while a real
    // pointer with length 0 or null with length 1 is an error.
    EXPECT_EQ(W(CConversions::to_hex_string(nullptr, 0)), L"");
    EXPECT_EQ(Outcome([&] { return CConversions::to_hex_string(bytes, 0).utf8(); }),
              Invalid("Input values are inconsistent"));
    EXPECT_EQ(Outcome([&] { return CConversions::to_hex_string(nullptr, 1).utf8(); }),
              Invalid("Input values are inconsistent"));
}

TEST(HexBytes, ToByteArray)
{
    // An odd number of characters is an argument error, a bad digit a format error. "0A 1B" has
    // five characters when its blank is kept, so it fails by length, whereas " 1" has two and
    // fails by digit. Signs and "0x" are refused although common number parsers take them.
    struct Case {
        const wchar_t* text;
        bool ignoreSpaces;
        std::string expected;  // bytes in hex, or the error
    } cases[] = {
        {L"0A 1B", true, "0A1B"},
        {L"0A 1B", false, Invalid("Invalid argument at CConversions::to_byte_array")},
        {L"0a1bFf", false, "0A1BFF"},
        {L"0G", false, Runtime(kFormat)},
        {L"-1", false, Runtime(kFormat)},
        {L"+1", false, Runtime(kFormat)},
        {L" 1", false, Runtime(kFormat)},
        {L"0x", false, Runtime(kFormat)},
        {L"", false, ""},
        {L"   ", true, ""},
        {L"ABC", false, Invalid("Invalid argument at CConversions::to_byte_array")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome([&] {
                      // The starting value 99 shows that the length is written for empty input
                      // too; if it were left alone, the conversion back to hex would fail.
                      ULONG length = 99;
                      auto bytes = CConversions::to_byte_array(c.text, length, c.ignoreSpaces);
                      // Empty input must give a null array, the form to_hex_string accepts
                      // together with length 0.
                      if (length == 0 && bytes) return std::string("non-null empty array");
                      return CConversions::to_hex_string(bytes.get(), length).utf8();
                  }),
                  c.expected)
            << W(c.text);
    }
}

TEST(HexBytes, RemoveSpacesRemovesOnlySpaces)
{
    // The tab stays, so this is not a general whitespace filter.
    EXPECT_EQ(W(CConversions::remove_spaces(L" a b\tc ")), L"ab\tc");
    EXPECT_EQ(W(CConversions::remove_spaces(_bstr_t())), L"");
}

TEST(DecimalText, WritesAsToWstringDoes)
{
    // Includes the step from one digit to two and both ends of the type. LLONG_MIN matters most,
    // because its negation does not fit into a long long.
    for (const long long value :
         {0LL, 1LL, -1LL, 9LL, 10LL, 255LL, 256LL, 4294967295LL, -2147483648LL, LLONG_MAX, LLONG_MIN})
        EXPECT_EQ(DecimalText(value), std::to_wstring(value)) << value;
}

}  // namespace
