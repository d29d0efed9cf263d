// The template library's pattern syntax over std::wregex: translation, the capture map and
// whole-text matching, with the patterns the numeric and analog display controls use.
#include <gtest/gtest.h>

#include "platform/atl/AtlRegExp.h"

namespace atl_regexp_test {

// Checks CAtlRegExp through two tables of patterns and three direct tests. A MatchCase goes
// through Parse and then Match, which fills the CAtlREMatchContext that the captures are read
// from. A BadCase holds a pattern Parse must refuse, after which Match has to fail too. The
// translation test looks below the class at TranslatePattern, whose capture map links brace groups
// to regex groups, and the last test reuses one object to show that a new Parse replaces the old
// state.
struct MatchCase {
    const wchar_t* pattern;
    const wchar_t* text;
    bool matches;
    // Compared only when matches is true. It has one entry per brace group, and a group that took
    // no part in the match still has its entry, an empty string: "%f" gives two of them.
    std::vector<std::wstring> captures;
};

class AtlRegExpMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(AtlRegExpMatch, MatchesTheWholeTextAndCapturesTheBraceGroups)
{
    const MatchCase& c = GetParam();
    CAtlRegExp regExp;
    // An assertion, because Match also fails after a refused pattern: the cases that expect no
    // match would pass for the wrong reason.
    ASSERT_TRUE(regExp.Parse(c.pattern)) << regExp.GetParseError();
    CAtlREMatchContext context;
    EXPECT_EQ(regExp.Match(c.text, context), c.matches);
    if (c.matches) {
        // The count is asserted first so that the loop below does not ask for a group the context
        // lacks.
        ASSERT_EQ(context.GetNumGroups(), c.captures.size());
        for (std::size_t i = 0; i < c.captures.size(); ++i) EXPECT_EQ(context.GetMatch(i), c.captures[i]) << i;
    } else {
        // A failed match reports no groups, even when the pattern has braces.
        EXPECT_EQ(context.GetNumGroups(), 0u);
    }
}

// For the first pattern, "%8.3f" puts 8 in the first brace group and 3 in the second, inside the
// optional parentheses. "%.f" fails because \d+ wants a digit after the dot, and without the dot
// the optional part cannot consume it.
INSTANTIATE_TEST_SUITE_P(
    Patterns, AtlRegExpMatch,
    ::testing::Values(
        // Edit formats.
        MatchCase{L"^%{\\d*}(\\.{\\d+})?f$", L"%8.3f", true, {L"8", L"3"}},
        MatchCase{L"^%{\\d*}(\\.{\\d+})?f$", L"%.2f", true, {L"", L"2"}},
        MatchCase{L"^%{\\d*}(\\.{\\d+})?f$", L"%f", true, {L"", L""}},
        MatchCase{L"^%{\\d*}(\\.{\\d+})?f$", L"%.f", false, {}}, MatchCase{L"^%{\\d*}d$", L"%5d", true, {L"5"}},
        MatchCase{L"^%{\\d*}[xX]$", L"%4X", true, {L"4"}}, MatchCase{L"^%{\\d*}[xX]$", L"%4x", true, {L"4"}},
        MatchCase{L"^%{\\d*}[xX]$", L"%4d", false, {}},
        // Input patterns.
        MatchCase{L"^(-)?{\\d+}$", L"-128", true, {L"128"}}, MatchCase{L"^(-)?{\\d+}$", L"--1", false, {}},
        MatchCase{L"^{\\d+}$", L"-1", false, {}}, MatchCase{L"^{[0-9A-Fa-f]+}$", L"fF09", true, {L"fF09"}},
        MatchCase{L"^{[0-9A-Fa-f]+}$", L"FG", false, {}},
        MatchCase{L"^(-)?{\\d*}(\\.{\\d*})?([eE](-)?(\\d)?(\\d)?)?$", L"1e-5", true, {L"1", L""}},
        MatchCase{L"^(-)?{\\d*}(\\.{\\d*})?([eE](-)?(\\d)?(\\d)?)?$", L"3.14", true, {L"3", L"14"}},
        MatchCase{L"^(-)?{\\d*}(\\.{\\d*})?([eE](-)?(\\d)?(\\d)?)?$", L"", true, {L"", L""}},
        // Without anchors the whole text must still match.
        MatchCase{L"(-)?{\\d+}(\\.{\\d+})?([eE](-)?(\\d)?)?", L"12.5", true, {L"12", L"5"}},
        MatchCase{L"(-)?{\\d+}(\\.{\\d+})?([eE](-)?(\\d)?)?", L"12.5x", false, {}},
        MatchCase{L"{\\d+}", L"x12", false, {}},
        // The default pattern: a run of dots, nothing else.
        MatchCase{L"\\.*", L"..", true, {}}, MatchCase{L"\\.*", L"a", false, {}},
        // Abbreviations, classes, alternatives, lazy forms, the wildcard.
        MatchCase{L"{\\h+}", L"aF3", true, {L"aF3"}}, MatchCase{L"{\\c+}{\\d+}", L"ab12", true, {L"ab", L"12"}},
        MatchCase{L"{\\a*}", L"a1B2", true, {L"a1B2"}}, MatchCase{L"\\w+\\b\\w+", L"ab_1 c", true, {}},
        MatchCase{L"[^\\d]+", L"abc", true, {}}, MatchCase{L"[^\\d]+", L"a1", false, {}},
        MatchCase{L"[\\h-]+", L"A-9", true, {}}, MatchCase{L"{a|b}c", L"bc", true, {L"b"}},
        MatchCase{L"{a+?}a*", L"aaa", true, {L"a"}}, MatchCase{L"a.c", L"a/c", true, {}},
        // Characters special to ECMAScript but literal here.
        MatchCase{L"1/2", L"1/2", true, {}},
        // Capture numbers follow the braces, not the parentheses around them.
        MatchCase{L"((a){b}(c){d})", L"abcd", true, {L"b", L"d"}}));

TEST(AtlRegExpTranslation, MapsCaptureNumbersToTheRegexGroups)
{
    const auto translation = quillon::atl::TranslatePattern(L"^(-)?{\\d*}(\\.{\\d*})?$");
    EXPECT_TRUE(translation.error.empty());
    // Braces become plain parentheses, so in the regex they are numbered together with the
    // pattern's own parentheses.
    EXPECT_EQ(translation.ecmaScript, L"^(-)?([0-9]*)(\\.([0-9]*))?$");
    // Groups count by their opening parenthesis: the sign is 1, the first brace 2, the optional
    // fraction 3 and the brace inside it 4. Captures 0 and 1 therefore read groups 2 and 4.
    EXPECT_EQ(translation.captureGroups, (std::vector<std::size_t>{2, 4}));
}

struct BadCase {
    const wchar_t* pattern;
};

class AtlRegExpBadPattern : public ::testing::TestWithParam<BadCase> {};

TEST_P(AtlRegExpBadPattern, FailsToParseAndMatchesNothing)
{
    CAtlRegExp regExp;
    EXPECT_FALSE(regExp.Parse(GetParam().pattern));
    EXPECT_FALSE(regExp.GetParseError().empty());
    // The empty text is tried as well, since a refused pattern that was kept as an empty one would
    // match it.
    EXPECT_FALSE(regExp.Match(L""));
    EXPECT_FALSE(regExp.Match(L"1"));
}

// In order: an unclosed brace, an unclosed parenthesis, a brace closed but not opened, a brace
// closed by a parenthesis, an unclosed class, a backslash with nothing after it, a repeat with
// nothing before it, and a range that runs backwards.
INSTANTIATE_TEST_SUITE_P(Patterns, AtlRegExpBadPattern,
                         ::testing::Values(BadCase{L"{\\d+"}, BadCase{L"(a"}, BadCase{L"a}"}, BadCase{L"{a)"},
                                           BadCase{L"[0-9"}, BadCase{L"a\\"}, BadCase{L"*a"}, BadCase{L"[9-0]"}));

TEST(AtlRegExp, ParsingAgainReplacesThePattern)
{
    CAtlRegExp regExp;
    ASSERT_TRUE(regExp.Parse(L"{\\d+}"));
    EXPECT_TRUE(regExp.Match(L"12"));
    // A refused pattern also drops the one before it, so the text that matched two lines up no
    // longer does.
    EXPECT_FALSE(regExp.Parse(L"{"));
    EXPECT_FALSE(regExp.Match(L"12"));
    // The failure does not stick: the same object takes a good pattern afterwards.
    ASSERT_TRUE(regExp.Parse(L"{[a-z]+}"));
    EXPECT_TRUE(regExp.Match(L"ab"));
}

}  // namespace atl_regexp_test
