// The checked formatter for templates that come from data: a template is used only when its
// conversions fit the arguments; otherwise the built-in text stands in.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "DeviceModel/parameters/KeptLanguageText.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/TextFormat.h"
#include "dtm/runtime/text/LanguageSupport.h"

// A template's conversions are matched to the arguments by position: integer, then floating, then
// text. `%%` prints a percent sign and uses up no argument, so in the last case `%d` still gets
// -7.
TEST(CheckedFormat, MatchingTemplatesAreFormattedAsPrintfWould)
{
    const std::wstring name = L"tag";
    struct Case {
        const wchar_t* pattern;
        // Optional like the result of FormatChecked, so a refused template fails the comparison
        // instead of passing for an empty text.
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
        // Width, precision and alignment are honoured: `%5d` gives three spaces and -7, `%.1s`
        // cuts "tag" to "t". `%x` shows the 32-bit pattern of -7, which is 2^32 - 7 or fffffff9.
        // The `l` in `%ld` changes nothing, although the argument has 32 bits.
        EXPECT_EQ(FormatChecked(c.pattern, {std::int32_t{-7}, 2.5, name}), c.expected) << c.pattern;
    }
}

TEST(CheckedFormat, TemplatesThatDoNotFitTheArgumentsAreRefused)
{
    // The right number of conversions is not enough. `%d %d %s` has three, but its second one
    // would read a double as an integer. `%1000d %f %s` fits in number and kind and is refused for
    // its width alone.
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
        // A refusal is nullopt, not an empty or partly formatted text, so the caller can tell that
        // it has to use another template.
        EXPECT_EQ(FormatChecked(pattern, {std::int32_t{1}, 2.0, text}), std::nullopt) << pattern;
    }
}

// Signedness may differ between letter and argument, because both sides are 32-bit integers: `%d`
// takes the unsigned 7, and `%u` prints the signed -1 as 2^32 - 1. `%X` and `%o` give 255 as FF
// and 8 as 10.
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
    // The first template is the one from data, the second the built-in one. Three conversions for
    // two arguments, one of them `%n`, make the first unusable; the joining word in the result,
    // "and" or "then", tells which template was used.
    EXPECT_EQ(FormatText(L"%s%s%n", L"%s and %s", {a, b}), L"a and b");
    EXPECT_EQ(FormatText(L"%s then %s", L"%s and %s", {a, b}), L"a then b");
}

TEST(CheckedFormat, ATextWithoutItsTranslationUsesTheEnglishText)
{
    EXPECT_EQ(FormatLanguageText(L"NO_SUCH_KEY_FOR_TESTS", L"Parameter %d is missing.", {std::int32_t{12}}),
              L"Parameter 12 is missing.");
    // LanguageText formats nothing, so the percent sign comes back untouched. In a template, the
    // `% s` in this text would count as a conversion.
    EXPECT_EQ(LanguageText(L"NO_SUCH_KEY_FOR_TESTS", L"100 % sure"), L"100 % sure");
}

namespace {

// Texts put into the process-wide language table for one test, and taken out after it.
class LanguageTextTest : public testing::Test {
protected:
    // GoogleTest calls this even when an assertion ended the test early. It empties the whole
    // table, so texts loaded from a language file go as well as those set through Translate.
    void TearDown() override { GetLanguageSupport()->Clear(); }
    static void Translate(const wchar_t* key, const wchar_t* text) { GetLanguageSupport()->SetText(key, text); }
};

}  // namespace

TEST_F(LanguageTextTest, AFittingTranslationIsUsed)
{
    Translate(L"PARAMETER_ID_NOT_FOUND", L"Kein Parameter mit der Kennung %d.");
    EXPECT_EQ(ParameterTexts::kIdNotFound.Format({std::int32_t{12}}), L"Kein Parameter mit der Kennung 12.");
    Translate(L"EDMERROR_INVALID_NUMBER_FORMAT", L"Keine Zahl (100 %).");
    // Text() takes no arguments and returns the translation as it is. A percent sign before a
    // bracket, which would not do in a template, is therefore allowed here.
    EXPECT_EQ(ParameterTexts::kInvalidNumber.Text(), L"Keine Zahl (100 %).") << "unformatted texts stay as they are";
}

TEST_F(LanguageTextTest, AMaliciousTranslationIsRefusedAndTheEnglishTextUsed)
{
    // Each template fails for another reason: `%n` writes through a pointer, `%s` is the wrong
    // kind for a double, and two conversions are too many for one argument.
    const std::pair<const wchar_t*, const wchar_t*> templates[] = {
        {L"PARAMETER_ID_DUPLICATE", L"%s%s%n"},
        {L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE", L"%s to %s"},
        {L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_EXCEEDED", L"%d %d"},
    };
    for (const auto& [key, text] : templates) {
        Translate(key, text);
    }
    EXPECT_EQ(ParameterTexts::kIdDuplicate.Format({std::int32_t{7}}), L"The parameter id 7 is used twice.");
    EXPECT_EQ(ParameterTexts::kOutOfRange.Format({0.0, 100.0}), L"The value is out of range (0 to 100).");
    EXPECT_EQ(ParameterTexts::kLengthExceeded.Format({std::uint32_t{8}}),
              L"The text must not be longer than 8 characters.");
}

TEST_F(LanguageTextTest, TheShippedTemplatesFitTheArgumentsOfTheirKeys)
{
    const struct {
        // The argument list stands for what the key's template is formatted with. Only the number
        // and kinds matter to the check below; the values are arbitrary.
        const ParameterText& text;
        FormatArguments arguments;
    } formatted[] = {
        {ParameterTexts::kIdDuplicate, {std::int32_t{4}}},
        {ParameterTexts::kIdNotFound, {std::int32_t{4}}},
        {ParameterTexts::kOutOfRange, {0.0, 1.0}},
        {ParameterTexts::kLengthExceeded, {std::uint32_t{8}}},
    };
    for (const wchar_t* lcid : {L"1033", L"1031"}) {
        GetLanguageSupport()->SetLanguageFromFile(QUILLON_SOURCE_DIR L"/NLS/Language.xml", lcid, false);
        for (const auto& [text, arguments] : formatted) {
            // A key without a text in this language is no error, since the English text then
            // stands in.
            if (GetLanguageSupport()->HasText(text.key)) {
                // FormatChecked is called directly because ParameterText::Format would hide a
                // template that does not fit by quietly using the English text.
                EXPECT_TRUE(FormatChecked(GetLanguageText(text.key).str(), arguments).has_value())
                    << lcid << " " << text.key;
            }
        }
    }
    // The loop ends with 1031 loaded, so 1033 has to be loaded again before English texts can be
    // expected.
    GetLanguageSupport()->SetLanguageFromFile(QUILLON_SOURCE_DIR L"/NLS/Language.xml", L"1033", false);
    EXPECT_EQ(ParameterTexts::kIdNotFound.Format({std::int32_t{4}}), L"There is no parameter with the id 4.");
    EXPECT_EQ(GetLanguageText(L"UNKNOWN_VALUE"), _bstr_t(L"Unknown value"));
}

TEST_F(LanguageTextTest, AKeptTextFollowsEveryChangeOfTheLanguage)
{
    const wchar_t* const languages =
        L"<Texts><languages><language lcid='1033' code='en'/><language lcid='1031' code='de'/></languages>"
        L"<Text key='EDMERROR_INVALID_NUMBER_FORMAT'><locale code='en'>No number</locale>"
        L"<locale code='de'>Keine Zahl</locale></Text></Texts>";
    // Created before any language is loaded and used through all steps, so a text looked up once
    // and never renewed would fail at the second step.
    const CKeptLanguageText kept(ParameterTexts::kInvalidNumber);
    // The steps build on each other and must stay in this order: the single text replaces the one
    // from language 1031, and the clear then removes it, which brings the built-in text back. The
    // entries of `expected` follow the same order.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"no translation", [] {}},
        {"a language", [&] { GetLanguageSupport()->SetLanguageFromString(languages, L"1033", false); }},
        {"another language", [&] { GetLanguageSupport()->SetLanguageFromString(languages, L"1031", false); }},
        {"a text set", [] { Translate(L"EDMERROR_INVALID_NUMBER_FORMAT", L"Pas un nombre"); }},
        {"a clear", [] { GetLanguageSupport()->Clear(); }},
    };
    const wchar_t* expected[] = {L"The text is not a valid number.", L"No number", L"Keine Zahl", L"Pas un nombre",
                                 L"The text is not a valid number."};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].first);
        steps[i].second();
        // The first question after a change may have to renew the kept text, the second finds it
        // already renewed. Both must give the same answer, in both string forms.
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_EQ(kept.Text(), expected[i]);
            EXPECT_EQ(kept.Bstr(), _bstr_t(expected[i]));
        }
    }
}
