// The checked formatter for templates that come from data: a template is used only when its
// conversions fit the arguments; otherwise the built-in text stands in.
#include <gtest/gtest.h>

#include "DeviceModel/parameters/TextFormat.h"

TEST(CheckedFormat, MatchingTemplatesAreFormattedAsPrintfWould)
{
    const std::wstring name = L"tag";
    struct Case {
        const wchar_t* pattern;
        std::optional<std::wstring> expected;
    };
    // Each case takes the arguments below: one signed, one floating, one text.
    const Case cases[] = {
        {L"id %d, %.2f, %s", L"id -7, 2.50, tag"},
        {L"%5d|%-8.3f|%6s", L"   -7|2.500   |   tag"},
        {L"%i %e %.1s", L"-7 2.500000e+00 t"},
        {L"%x %g %-4s|", L"fffffff9 2.5 tag |"},
        {L"%ld %lf %ls", L"-7 2.500000 tag"},
        {L"100%% %d %G %s", L"100% -7 2.5 tag"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatChecked(c.pattern, {std::int32_t{-7}, 2.5, name}), c.expected) << c.pattern;
    }
}

TEST(CheckedFormat, TemplatesThatDoNotFitTheArgumentsAreRefused)
{
    const wchar_t* refused[] = {
        L"%s%s%n",       // writes through a pointer
        L"%n",           //
        L"%d",           // too few conversions
        L"%d %d %d %d",  // too many
        L"%s %d",        // wrong kinds
        L"%d %d %s",     // an integer conversion for a double
        L"%*d %f %s",    // width from the arguments
        L"%d %.*f %s",   // precision from the arguments
        L"%p %f %s",     // pointer
        L"%c %f %s",     // character
        L"%d %f %",      // lone percent sign
        L"%1000d %f %s", // absurd width
        L"%d %f %.9999s",
    };
    const std::wstring text = L"x";
    for (const wchar_t* pattern : refused) {
        EXPECT_EQ(FormatChecked(pattern, {std::int32_t{1}, 2.0, text}), std::nullopt) << pattern;
    }
}

TEST(CheckedFormat, UnsignedArgumentsAcceptEveryIntegerLetter)
{
    EXPECT_EQ(FormatChecked(L"%u %d %X %o", {std::uint32_t{4294967295u}, std::uint32_t{7}, std::uint32_t{255},
                                             std::uint32_t{8}}),
              std::wstring(L"4294967295 7 FF 10"));
    EXPECT_EQ(FormatChecked(L"%u", {std::int32_t{-1}}), std::wstring(L"4294967295"));
}

TEST(CheckedFormat, AMaliciousTemplateFallsBackToTheBuiltInText)
{
    const std::wstring a = L"a";
    const std::wstring b = L"b";
    EXPECT_EQ(FormatText(L"%s%s%n", L"%s and %s", {a, b}), L"a and b");
    EXPECT_EQ(FormatText(L"%s then %s", L"%s and %s", {a, b}), L"a then b");
}

TEST(CheckedFormat, ATextWithoutItsTranslationUsesTheEnglishText)
{
    EXPECT_EQ(FormatLanguageText(L"NO_SUCH_KEY_FOR_TESTS", L"Parameter %d is missing.", {std::int32_t{12}}),
              L"Parameter 12 is missing.");
    EXPECT_EQ(LanguageText(L"NO_SUCH_KEY_FOR_TESTS", L"100 % sure"), L"100 % sure");
}
