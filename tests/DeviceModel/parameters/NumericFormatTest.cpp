// Numeric options: the range chain with its tolerance, and the rules that turn numbers into
// display text (pinned to glibc's printf output).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "DeviceModel/parameters/NumericFormat.h"
#include "DeviceModel/parameters/NumericOptions.h"

namespace {

// Feeds numbers to the formatting functions and compares the text with fixed literals or with
// snprintf's answer for the same format string. The Printf overloads supply that reference, while
// FloatWith and IntegerWith turn functions that fill an output string into expressions, so a table
// row needs one comparison. The range tests walk the linked chain behind CNumericOptions from its
// first range until null. Each test builds its own objects, so the tests share no state and can
// run in any order.
std::wstring Printf(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return std::wstring(buffer, buffer + std::string(buffer).size());
}

// Integer conversions such as %d must be given an int: a double passed through the variable
// arguments would be undefined behaviour, hence a second overload.
std::wstring Printf(const char* format, int value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return std::wstring(buffer, buffer + std::string(buffer).size());
}

std::wstring FloatWith(std::wstring format, double value)
{
    std::wstring text;
    FormatFloatWithFormat(text, format, value);
    return text;
}

std::wstring IntegerWith(std::wstring format, double value, bool isSigned)
{
    std::wstring text;
    FormatIntegerWithFormat(text, format, value, isSigned);
    return text;
}

}  // namespace

TEST(NumericRange, BoundsAreInclusiveWithAnAbsoluteTolerance)
{
    const CNumericRange range(nullptr, 0, 100);
    // 100.000005 exceeds the bound by 5e-6 and passes, 100.0001 exceeds it by 1e-4 and fails, so
    // the tolerance lies between the two. The lower bound is probed with the same distances.
    const std::pair<double, bool> cases[] = {
        {0, true}, {100, true}, {50, true}, {100.000005, true}, {-0.000005, true}, {100.0001, false}, {-0.0001, false},
    };
    for (const auto& [value, inside] : cases) {
        EXPECT_EQ(range.Contains(value), inside) << value;
    }
}

TEST(NumericRange, AppendKeepsOrderAndSetRangesReplacesTheChain)
{
    CNumericOptions options;
    options.AppendRange(new CNumericRange(nullptr, 1, 1));
    options.AppendRange(new CNumericRange(nullptr, 2, 2));
    options.AppendRange(new CNumericRange(nullptr, 3, 3));
    std::vector<double> minimums;
    for (const CNumericRange* r = options.GetFirstRange(); r != nullptr; r = r->GetNext()) {
        minimums.push_back(r->GetMinimum());
    }
    EXPECT_EQ(minimums, (std::vector<double>{1, 2, 3}));
    // The new range must stand alone: a null successor shows that the three earlier ranges were
    // not linked on behind it. Passing null afterwards empties the chain.
    options.SetRanges(new CNumericRange(nullptr, 4, 4));
    EXPECT_EQ(options.GetFirstRange()->GetMinimum(), 4);
    EXPECT_EQ(options.GetFirstRange()->GetNext(), nullptr);
    options.SetRanges(nullptr);
    EXPECT_EQ(options.GetFirstRange(), nullptr);
}

TEST(NumericOptions, StartEmptyWithUnitScale)
{
    CNumericOptions options;
    EXPECT_EQ(options.GetDisplayFormat(), L"");
    EXPECT_EQ(options.GetEditFormat(), L"");
    EXPECT_EQ(options.GetScaleFactor(), 1.0);
    EXPECT_EQ(options.GetOffset(), 0.0);
    EXPECT_EQ(options.GetDefaultValue(), 0.0);
    EXPECT_EQ(options.GetFirstRange(), nullptr);
}

TEST(FloatFormatting, TheDefaultUsesTwoDecimalsOrScientificBeyondABillion)
{
    // One billion itself still prints in fixed form, so the switch to scientific is strictly above
    // it. -0.001 rounds to zero and loses its minus, which plain %.2f would keep. -1.005 gives
    // -1.00 because the nearest double is slightly smaller in magnitude than 1.005.
    const std::pair<double, const wchar_t*> cases[] = {
        {1234.567, L"1234.57"}, {-0.001, L"0.00"},      {0, L"0.00"},          {1000000000, L"1000000000.00"},
        {2000000000, L"2E+09"}, {-2000000000, L"-2E+09"}, {-1.005, L"-1.00"}, {3.14159, L"3.14"},
    };
    for (const auto& [value, expected] : cases) {
        std::wstring text;
        FormatFloat(text, value);
        EXPECT_EQ(text, expected) << value;
    }
}

TEST(FloatFormatting, FormatsChooseHowTheValueIsApplied)
{
    struct Case {
        const wchar_t* format;
        double value;
        std::wstring expected;
    };
    // Integer letters truncate toward zero first, so 7.9 gives 7 and 255.7 gives ff. For %u, -1
    // wraps modulo 2^32 to 4294967295. Applying %.4g literally would give 3.142; the expected 3.14
    // proves the format was set aside.
    const Case cases[] = {
        {L"%.3f", 3.14159, L"3.142"},
        {L"%.4g", 3.14159, L"3.14"},       // 'g' means the default
        {L"", 3.14159, L"3.14"},
        {L"%e", 31.5, L"3.150000e+01"},     // other letters take the double
        {L"%d", 7.9, L"7"},
        {L"%d", -7.9, L"-7"},
        {L"%u", -1, L"4294967295"},
        {L"%x", 255.7, L"ff"},
        {L"%X", 255, L"ff"},                // lowered before use
        {L"%s", 1.5, L"1.50"},              // does not fit a number: the default
        {L"%n", 1.5, L"1.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatWith(c.format, c.value), c.expected) << c.format;
    }
}

TEST(FloatFormatting, TheDeviceFormatsGiveExactlyPrintfsResults)
{
    const char* formats[] = {"%.1f", "%.2f", "%.3f", "%4.2f", "%8.3f"};
    // -0.004 keeps its sign here, as in -0.00 for %.2f, because an explicit format follows printf
    // and not the default's rule for negative zero.
    const double values[] = {0, 1.25, -1.25, 12.3456, 99.995, 100, -0.004, 123456.789, 1e-7};
    for (const char* format : formats) {
        for (double value : values) {
            EXPECT_EQ(FloatWith(std::wstring(format, format + std::string(format).size()), value),
                      Printf(format, value))
                << format << " " << value;
        }
    }
}

TEST(IntegerFormatting, FormatsChooseHowTheValueIsApplied)
{
    struct Case {
        const wchar_t* format;
        double value;
        bool isSigned;
        std::wstring expected;
    };
    // With an empty format isSigned decides the outcome: -5 stays -5 when signed, -1 becomes
    // 4294967295 when unsigned. A float format receives the untruncated number, so 7.9 prints as
    // 7.90.
    const Case cases[] = {
        {L"%3d", 7.9, true, L"  7"},
        {L"", 4294967295.0, false, L"4294967295"},
        {L"", -5, true, L"-5"},
        {L"", -1, false, L"4294967295"},
        {L"%.2f", 7.9, true, L"7.90"},
        {L"%X", 255, false, L"ff"},
        {L"%8u", 42, false, L"      42"},
        {L"%d %d", 1, true, L"1"},          // does not fit: the default
        {L"%s", 3, false, L"3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerWith(c.format, c.value, c.isSigned), c.expected) << c.format;
    }
}

TEST(IntegerFormatting, TheDeviceFormatsGiveExactlyPrintfsResults)
{
    const char* formats[] = {"%2d", "%3d", "%7d", "%8u"};
    // 16777215 has eight digits, more than %2d, %3d or %7d reserve; a width is a minimum, so no
    // digit may be cut.
    const int values[] = {0, 5, 23, 255, 16777215, -3};
    for (const char* format : formats) {
        for (int value : values) {
            const bool isSigned = format[std::string(format).size() - 1] == 'd';
            // Skips -3 with %8u, so the reference never reads a negative int as unsigned.
            if (!isSigned && value < 0) {
                continue;
            }
            EXPECT_EQ(IntegerWith(std::wstring(format, format + std::string(format).size()), value, isSigned),
                      Printf(format, value))
                << format << " " << value;
        }
    }
}

// A parameter's format is shared by the threads that show and trace its value: formatting reads
// it lowered and never writes it.
TEST(Formatting, AnUpperCaseFormatIsAppliedLoweredAndLeftAsItWas)
{
    std::wstring format = L"%X";
    std::wstring text;
    FormatIntegerWithFormat(text, format, 171, false);
    EXPECT_EQ(text, L"ab");
    EXPECT_EQ(format, L"%X");
    format = L"%.1F";
    FormatFloatWithFormat(text, format, 2.25);
    // 2.25 is exact in binary and therefore a true tie, which goes to the even digit: 2.2, not
    // 2.3.
    EXPECT_EQ(text, L"2.2");
    EXPECT_EQ(format, L"%.1F");
}

TEST(IntegerFormatting, OutOfRangeValuesAreTruncatedWithoutUndefinedBehaviour)
{
    // Casting a double beyond the 64-bit range, or NaN, is undefined in C++, so the helper must
    // settle these cases before any cast: too large saturates at the nearer limit, NaN becomes 0.
    // Ordinary values drop their fraction, so -2.7 gives -2 where rounding down would give -3.
    EXPECT_EQ(TruncateToInt64(1e30), INT64_MAX);
    EXPECT_EQ(TruncateToInt64(-1e30), INT64_MIN);
    EXPECT_EQ(TruncateToInt64(NAN), 0);
    EXPECT_EQ(TruncateToInt64(-2.7), -2);
}
