/*
 * Checks the text conversions in both directions, mostly from tables: each row holds a call and
 * the result it must give, and runs as a test of its own. A parse row runs through a helper that
 * turns a return value or an exception into one variant, so success and failure are compared in
 * the same way. Format rows compare the returned text directly. Two plain tests follow, one
 * holding the formatters against the C library's own print and one switching the process's numeric
 * locale. That locale is shared state, so it has to be put back before other tests run.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>

#include "tests/support/CommaLocale.h"
#include "ui/edit/Conversions.h"

namespace uiconversionstest {
namespace {

using Value = std::variant<std::int64_t, std::uint64_t, double, bool>;

// Rows must name these constants rather than repeat the text, because ExpectedError recognises the
// empty-input case by the pointer and not by the characters.
constexpr const char* kEmpty = "Input is empty";
constexpr const char* kFormat = "Input format is not valid";
constexpr const char* kRange = "Value is out of range";

// One parse and what must come of it. A failing row writes {} for the expected value, which makes
// an std::int64_t zero, the variant's first alternative; it is not looked at when error is set.
struct ParseCase {
    const char* name;
    // Held as a callable so that the conversion runs inside Outcome's try block. Called while the
    // table is being built, a throwing row would end the program before any test ran.
    std::function<Value()> parse;
    // The alternative counts as well as the number: std::int64_t{5} and std::uint64_t{5} are
    // different Values, so a row must spell the type its lambda wraps.
    Value expected;               // when error is null
    const char* error = nullptr;  // the message the parse must throw
};

// Runs the parse and answers its value or the message it threw (with the error type checked:
// only the empty input is an invalid_argument).
std::variant<Value, std::string> Outcome(const ParseCase& c)
{
    // The two caught types are unrelated branches of the standard hierarchy, logic_error and
    // runtime_error, so neither handler hides the other. Anything else, such as std::out_of_range
    // escaping from a library call, passes through and fails the test.
    try {
        return c.parse();
    } catch (const std::invalid_argument& e) {
        // The prefix makes the exception's class part of the compared text: the right message
        // thrown as the wrong type still fails.
        return std::string("invalid_argument:") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error:") + e.what();
    }
}

// Builds the same tagged text that Outcome makes. kRange gives "runtime_error:Value is out of
// range", while kEmpty gives "invalid_argument:Input is empty".
std::string ExpectedError(const char* message)
{
    return std::string(message == kEmpty ? "invalid_argument:" : "runtime_error:") + message;
}

// The braces around the integer results fix the variant's alternative whatever integer type the
// converter returns, and refuse a narrowing conversion. Overflow is reported in two ways that
// callers can tell apart: the converters up to 32 bits answer kRange, as for "256" read as a byte,
// while the 64-bit ones answer kFormat, as for "9223372036854775808". Blanks differ too: in front
// they are skipped by the number parsers, but behind the number only StringToInt64 is shown to
// accept them.
const ParseCase kParseCases[] = {
    // StringToBool: exact texts only
    {"bool_one", [] { return Value(StringToBool(L"1")); }, true},
    {"bool_true", [] { return Value(StringToBool(L"true")); }, true},
    {"bool_zero", [] { return Value(StringToBool(L"0")); }, false},
    {"bool_false", [] { return Value(StringToBool(L"false")); }, false},
    {"bool_empty", [] { return Value(StringToBool(L"")); }, false},
    {"bool_null", [] { return Value(StringToBool(static_cast<const wchar_t*>(nullptr))); }, false},
    {"bool_capitals", [] { return Value(StringToBool(L"TRUE")); }, {}, kFormat},
    {"bool_blank_one", [] { return Value(StringToBool(L" 1")); }, {}, kFormat},
    {"bool_yes", [] { return Value(StringToBool(L"yes")); }, {}, kFormat},
    // StringToLong
    {"long_null",
     [] { return Value(std::int64_t{StringToLong(static_cast<const wchar_t*>(nullptr), 10)}); },
     {},
     kEmpty},
    {"long_empty", [] { return Value(std::int64_t{StringToLong(L"", 10)}); }, {}, kEmpty},
    {"long_blank_before", [] { return Value(std::int64_t{StringToLong(L"  42", 10)}); }, std::int64_t{42}},
    {"long_blank_after", [] { return Value(std::int64_t{StringToLong(L"42 ", 10)}); }, {}, kFormat},
    {"long_no_digits", [] { return Value(std::int64_t{StringToLong(L"abc", 10)}); }, {}, kFormat},
    {"long_negative", [] { return Value(std::int64_t{StringToLong(L"-2147483648", 10)}); },
     std::int64_t{-2147483648LL}},
    {"long_above_int32", [] { return Value(std::int64_t{StringToLong(L"2147483648", 10)}); }, {}, kRange},
    {"long_below_int32", [] { return Value(std::int64_t{StringToLong(L"-2147483649", 10)}); }, {}, kRange},
    {"long_beyond_64", [] { return Value(std::int64_t{StringToLong(L"99999999999999999999", 10)}); }, {}, kRange},
    {"long_hex_prefix", [] { return Value(std::int64_t{StringToLong(L"0x1F", 16)}); }, std::int64_t{31}},
    {"long_base0_octal", [] { return Value(std::int64_t{StringToLong(L"017", 0)}); }, std::int64_t{15}},
    {"long_base0_hex", [] { return Value(std::int64_t{StringToLong(L"0XfF", 0)}); }, std::int64_t{255}},
    {"long_plus", [] { return Value(std::int64_t{StringToLong(L"+7", 10)}); }, std::int64_t{7}},
    {"int_above_int32", [] { return Value(std::int64_t{StringToInt(L"4294967295", 10)}); }, {}, kRange},
    // StringToULong / UInt / Byte
    {"ulong_minus", [] { return Value(std::uint64_t{StringToULong(L"-1", 10)}); }, {}, kFormat},
    {"ulong_blank_minus", [] { return Value(std::uint64_t{StringToULong(L" \t-1", 10)}); }, {}, kFormat},
    {"ulong_max", [] { return Value(std::uint64_t{StringToULong(L"4294967295", 10)}); }, std::uint64_t{4294967295u}},
    {"ulong_above", [] { return Value(std::uint64_t{StringToULong(L"4294967296", 10)}); }, {}, kRange},
    {"ulong_binary", [] { return Value(std::uint64_t{StringToULong(L"101", 2)}); }, std::uint64_t{5}},
    {"ulong_binary_bad_digit", [] { return Value(std::uint64_t{StringToULong(L"102", 2)}); }, {}, kFormat},
    {"ulong_base0_hex", [] { return Value(std::uint64_t{StringToULong(L"0xFF", 0)}); }, std::uint64_t{255}},
    {"uint_above", [] { return Value(std::uint64_t{StringToUInt(L"4294967296", 10)}); }, {}, kRange},
    {"byte_255", [] { return Value(std::uint64_t{StringToByte(L"255", 10)}); }, std::uint64_t{255}},
    {"byte_256", [] { return Value(std::uint64_t{StringToByte(L"256", 10)}); }, {}, kRange},
    {"byte_empty", [] { return Value(std::uint64_t{StringToByte(L"", 10)}); }, {}, kEmpty},
    // StringToDouble
    {"double_plain", [] { return Value(StringToDouble(L" 2.5")); }, 2.5},
    {"double_comma", [] { return Value(StringToDouble(L"2,5")); }, {}, kFormat},
    {"double_exponent_400", [] { return Value(StringToDouble(L"1e400")); }, {}, kRange},
    {"double_capital_e_minus", [] { return Value(StringToDouble(L"1.5E-3")); }, 0.0015},
    {"double_empty", [] { return Value(StringToDouble(L"")); }, {}, kEmpty},
    {"double_trailing_blank", [] { return Value(StringToDouble(L"1.0 ")); }, {}, kFormat},
    // The C library's words and hexadecimal numbers are no numbers of a field.
    {"double_nan", [] { return Value(StringToDouble(L"nan")); }, {}, kFormat},
    {"double_minus_nan", [] { return Value(StringToDouble(L"-NaN")); }, {}, kFormat},
    {"double_inf", [] { return Value(StringToDouble(L"inf")); }, {}, kFormat},
    {"double_infinity", [] { return Value(StringToDouble(L" +Infinity")); }, {}, kFormat},
    {"double_hexadecimal", [] { return Value(StringToDouble(L"0x10")); }, {}, kFormat},
    {"double_hexadecimal_exponent", [] { return Value(StringToDouble(L"0x1p3")); }, {}, kFormat},
    {"double_lone_point", [] { return Value(StringToDouble(L".")); }, {}, kFormat},
    {"double_exponent_without_digits", [] { return Value(StringToDouble(L"1e")); }, {}, kFormat},
    {"double_point_first", [] { return Value(StringToDouble(L"-.5")); }, -0.5},
    {"double_point_last", [] { return Value(StringToDouble(L"5.")); }, 5.0},
    {"double_plus_exponent", [] { return Value(StringToDouble(L"+2e+2")); }, 200.0},
    // StringToInt64
    {"int64_blanks_crlf", [] { return Value(StringToInt64(L"  -123 \r\n")); }, std::int64_t{-123}},
    {"int64_blanks_only", [] { return Value(StringToInt64(L" \t ")); }, {}, kEmpty},
    {"int64_empty", [] { return Value(StringToInt64(L"")); }, {}, kEmpty},
    {"int64_lone_minus", [] { return Value(StringToInt64(L"-")); }, std::int64_t{0}},
    {"int64_lone_plus", [] { return Value(StringToInt64(L"+")); }, std::int64_t{0}},
    {"int64_max", [] { return Value(StringToInt64(L"9223372036854775807")); },
     std::numeric_limits<std::int64_t>::max()},
    {"int64_max_plus_one", [] { return Value(StringToInt64(L"9223372036854775808")); }, {}, kFormat},
    {"int64_min", [] { return Value(StringToInt64(L"-9223372036854775808")); },
     std::numeric_limits<std::int64_t>::min()},
    {"int64_min_minus_one", [] { return Value(StringToInt64(L"-9223372036854775809")); }, {}, kFormat},
    {"int64_letter", [] { return Value(StringToInt64(L"12a")); }, {}, kFormat},
    {"int64_inner_blank", [] { return Value(StringToInt64(L"1 2")); }, {}, kFormat},
    {"int64_hex_is_no_decimal", [] { return Value(StringToInt64(L"0x10")); }, {}, kFormat},
    {"int64_non_ascii_digit", [] { return Value(StringToInt64(L"\u0661\u0662")); }, {}, kFormat},
    // StringToUInt64
    {"uint64_max", [] { return Value(StringToUInt64(L"18446744073709551615")); },
     std::numeric_limits<std::uint64_t>::max()},
    {"uint64_max_plus_one", [] { return Value(StringToUInt64(L"18446744073709551616")); }, {}, kFormat},
    // 10 × 1844674407370955162 wraps to a number above the partial value: still refused
    {"uint64_wrap_above_partial", [] { return Value(StringToUInt64(L"18446744073709551620")); }, {}, kFormat},
    {"uint64_longer", [] { return Value(StringToUInt64(L"184467440737095516150")); }, {}, kFormat},
    {"uint64_minus", [] { return Value(StringToUInt64(L"-1")); }, {}, kFormat},
    {"uint64_blank_minus", [] { return Value(StringToUInt64(L"  -1")); }, {}, kFormat},
    {"uint64_plus", [] { return Value(StringToUInt64(L"+5")); }, std::uint64_t{5}},
};

// Adds nothing to the base; it exists to tie the test body below to the rows instantiated for it.
class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesTheValueOrTheFixedMessage)
{
    const ParseCase& c = GetParam();
    const auto outcome = Outcome(c);
    if (c.error) {
        // An assertion that stops the test, since std::get on the alternative that is not held
        // would throw std::bad_variant_access and hide the real failure.
        ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << "no error";
        EXPECT_EQ(std::get<std::string>(outcome), ExpectedError(c.error));
    } else {
        // The streamed std::get runs only when the assertion fails, and then the outcome does hold
        // the message, so the unexpected error is shown in the report.
        ASSERT_TRUE(std::holds_alternative<Value>(outcome)) << std::get<std::string>(outcome);
        // Doubles are compared exactly, without tolerance: "1.5E-3" must parse to the very double
        // that the literal 0.0015 stands for.
        EXPECT_EQ(std::get<Value>(outcome), c.expected);
    }
}

// The row's name becomes the end of the test's name, as in
// Conversions/ParseTable.GivesTheValueOrTheFixedMessage/bool_one. GoogleTest accepts only letters,
// digits and underscores there, and each name must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Conversions, ParseTable, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// One formatting call and its exact text. There is no error field, because a format that cannot be
// used is expected to fall back to a default text rather than throw.
struct FormatCase {
    const char* name;
    std::function<std::wstring()> format;
    const wchar_t* expected;
};

// A caller's format is followed when it has a single floating-point conversion of reasonable
// width: "x=%5.1f V" pads 3.0 to five characters and gives "x=  3.0 V". Two conversions, %d, %s, a
// star or a width of 999 all give "3", the same as the default format. Passing such formats on to
// the C library would read arguments that were not given or have another type. The 2.345 row
// rounds up to 2.35 because the nearest double lies slightly above 2.345.
const FormatCase kFormatCases[] = {
    {"bool_true", [] { return BoolToString(true); }, L"1"},
    {"bool_false", [] { return BoolToString(false); }, L"0"},
    {"int_min", [] { return IntToString(std::numeric_limits<std::int32_t>::min()); }, L"-2147483648"},
    {"uint_max", [] { return UIntToString(std::numeric_limits<std::uint32_t>::max()); }, L"4294967295"},
    {"int64_min", [] { return Int64ToString(std::numeric_limits<std::int64_t>::min()); }, L"-9223372036854775808"},
    {"uint64_max", [] { return UInt64ToString(std::numeric_limits<std::uint64_t>::max()); }, L"18446744073709551615"},
    {"double_g", [] { return DoubleToString(0.0001); }, L"0.0001"},
    {"double_g_large", [] { return DoubleToString(1e20); }, L"1e+20"},
    {"double_fixed", [] { return DoubleToString(2.345, L"%.2f"); }, L"2.35"},
    {"double_with_text", [] { return DoubleToString(3.0, L"x=%5.1f V"); }, L"x=  3.0 V"},
    {"double_two_conversions", [] { return DoubleToString(3.0, L"%f %f"); }, L"3"},
    {"double_integer_conversion", [] { return DoubleToString(3.0, L"%d"); }, L"3"},
    {"double_string_conversion", [] { return DoubleToString(3.0, L"%s"); }, L"3"},
    {"double_star_width", [] { return DoubleToString(3.0, L"%*f"); }, L"3"},
    {"double_huge_width", [] { return DoubleToString(3.0, L"%999f"); }, L"3"},
    {"double_percent_literal", [] { return DoubleToString(50.0, L"%.0f%%"); }, L"50%"},
};

class FormatTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, FollowsTheCLibrary) { EXPECT_EQ(GetParam().format(), GetParam().expected); }

// Names such as bool_true and int64_min also occur in the parse table; they do not clash, because
// the suite name FormatTable is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Conversions, FormatTable, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The value goes through a C variadic call, so its type must be the one the format names; the
// template passes it on as deduced. The text must fit 64 wide characters with its terminator,
// since swprintf returns a negative number otherwise and that cannot serve as a length. The
// longest text here, "-9223372036854775808", has 20.
std::wstring CPrint(const wchar_t* format, auto value)
{
    wchar_t buffer[64];
    const int written = std::swprintf(buffer, 64, format, value);
    return std::wstring(buffer, static_cast<std::size_t>(written));
}

// The formatting agrees with the C library's wide print of the same format at the edges of
// each type (the 64-bit forms are this library's spelling of the same conversions).
TEST(Conversions, FormattingAgreesWithTheCLibrary)
{
    // The minimum is the telling value: its magnitude does not fit the signed type, so a formatter
    // that simply negated it would overflow.
    for (std::int32_t v :
         {std::numeric_limits<std::int32_t>::min(), -1, 0, 1, std::numeric_limits<std::int32_t>::max()})
        EXPECT_EQ(IntToString(v), CPrint(L"%d", v));
    for (std::uint32_t v : {0u, 1u, std::numeric_limits<std::uint32_t>::max()})
        EXPECT_EQ(UIntToString(v), CPrint(L"%u", v));
    // Declared as long long rather than std::int64_t because %lld requires exactly that type, and
    // std::int64_t is plain long on some platforms.
    for (long long v : {std::numeric_limits<long long>::min(), -1LL, 0LL, std::numeric_limits<long long>::max()})
        EXPECT_EQ(Int64ToString(v), CPrint(L"%lld", v));
    for (unsigned long long v : {0ULL, std::numeric_limits<unsigned long long>::max()})
        EXPECT_EQ(UInt64ToString(v), CPrint(L"%llu", v));
    // Without a format, DoubleToString must match %g, which keeps six significant digits:
    // 123456789.0 becomes "1.23457e+08". CPrint follows the process locale, so this comparison
    // holds only while the decimal separator is a point.
    for (double v : {0.0, -0.5, 1e-300, 123456789.0, 1e300}) EXPECT_EQ(DoubleToString(v), CPrint(L"%g", v));
}

// A locale with a comma as decimal separator, set by the toolkit or the host, changes neither
// direction.
TEST(Conversions, DecimalPointDoesNotFollowTheProcessLocale)
{
    const std::string comma = testsupport::CommaLocale();
    // Fails instead of skipping when there is no such locale, so a machine without it cannot pass
    // with the behaviour unchecked.
    ASSERT_FALSE(comma.empty()) << "no German locale could be had (Debian's locales package)";
    // A null locale name only asks for the current setting. The answer points to storage that a
    // later setlocale call may overwrite, hence the copy into a string.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, comma.c_str()));
    // Under this locale wcstod would stop at the point and read 2, and swprintf would write "2,5".
    // These are EXPECTs so that a mismatch still reaches the line that restores the locale.
    EXPECT_EQ(StringToDouble(L"2.5"), 2.5);
    EXPECT_EQ(DoubleToString(2.5), L"2.5");
    // The setting belongs to the whole process; left in place, it would put commas into the C
    // library output that other tests compare with.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace uiconversionstest
