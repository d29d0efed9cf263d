/*
 * Checks a four-part version number: how it is compared, overwritten and read from text. The tests
 * run tables of literal parts through the class and read the result back through its four getters,
 * which Holds compares in one go. Parse accepts two notations, and a text it refuses ends in one
 * of two kinds of error, with the object left at zero in both. No state is shared, since each case
 * works on a SchemaVersion of its own.
 */
#include "dtm/xml/SchemaVersion.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "dtm/runtime/errors/BaseException.h"

namespace {

constexpr LONG kLongMax = std::numeric_limits<LONG>::max();
constexpr LONG kLongMin = std::numeric_limits<LONG>::min();

struct Parts {
    LONG major, minor, release, build;
};

::testing::AssertionResult Holds(const SchemaVersion& version, Parts expected)
{
    // The braces fill the struct by position, so the getters must stay in the order major, minor,
    // release, build.
    const Parts actual{version.GetMajor(), version.GetMinor(), version.GetRelease(), version.GetBuild()};
    if (actual.major == expected.major && actual.minor == expected.minor && actual.release == expected.release &&
        actual.build == expected.build)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "holds " << actual.major << "." << actual.minor << "." << actual.release
                                         << "." << actual.build;
}

TEST(SchemaVersionTest, StartsAtZero) { EXPECT_TRUE(Holds(SchemaVersion(), {0, 0, 0, 0})); }

struct CompareCase {
    Parts mine;
    Parts theirs;
    // Mine minus theirs at the first part that differs, held within the range of LONG; 0 when all
    // four parts agree.
    LONG expected;
};

TEST(SchemaVersionTest, CompareGivesTheDifferenceOfTheFirstDifferingPart)
{
    // In the fourth row the majors agree and the minors give 2 - 5 = -3, so release and build are
    // not looked at. In the row with kLongMax the difference would be kLongMax + 1, which LONG
    // cannot hold, so the result stops at kLongMax; the last row does the same at the lower end.
    const CompareCase cases[] = {
        {{1, 2, 1, 0}, {1, 2, 0, 5}, 1},    // release decides before build
        {{1, 2, 1, 0}, {1, 2, 1, 0}, 0},
        {{1, 2, 1, 0}, {2, 0, 0, 0}, -1},
        {{1, 2, 0, 0}, {1, 5, 0, 0}, -3},
        {{1, 2, 1, 9}, {1, 2, 1, 4}, 5},
        {{kLongMax, 0, 0, 0}, {-1, 0, 0, 0}, kLongMax},  // the sign survives a difference beyond 32 bits
        {{kLongMin, 0, 0, 0}, {1, 0, 0, 0}, kLongMin},
    };
    for (const CompareCase& c : cases) {
        const SchemaVersion mine(c.mine.major, c.mine.minor, c.mine.release, c.mine.build);
        const SchemaVersion theirs(c.theirs.major, c.theirs.minor, c.theirs.release, c.theirs.build);
        EXPECT_EQ(mine.Compare(c.theirs.major, c.theirs.minor, c.theirs.release, c.theirs.build), c.expected);
        EXPECT_EQ(mine.CompareWith(theirs), c.expected);
    }
}

TEST(SchemaVersionTest, AssignAndSetOverwriteAllParts)
{
    SchemaVersion version(1, 2, 1, 7);
    version.Assign(SchemaVersion(3, 0, 0, 0));
    EXPECT_TRUE(Holds(version, {3, 0, 0, 0}));
    version.Set(0, 9, 8, 7);
    EXPECT_TRUE(Holds(version, {0, 9, 8, 7}));
}

struct ParseCase {
    const wchar_t* text;
    Parts expected;
};

TEST(SchemaVersionTest, ParseReadsTheDottedAndTheFdtForm)
{
    const ParseCase cases[] = {
        {L"1.21", {1, 2, 1, 0}},     // FDT form: one digit per part after the dot
        {L"1.2", {1, 2, 0, 0}},
        {L"2.345", {2, 3, 4, 5}},
        {L"10.0", {10, 0, 0, 0}},
        {L"1.2.1.0", {1, 2, 1, 0}},  // dotted form: one number per part
        {L"1.2.1", {1, 2, 1, 0}},
        {L"1.12.0.33", {1, 12, 0, 33}},
    };
    for (const ParseCase& c : cases) {
        // Nines in all parts make a part that Parse fails to write show up, which a version
        // starting at zero would hide.
        SchemaVersion version(9, 9, 9, 9);
        version.Parse(c.text);
        EXPECT_TRUE(Holds(version, c.expected)) << _bstr_t(c.text).utf8();
    }
}

TEST(SchemaVersionTest, ParseResetsThePartsTheTextDoesNotName)
{
    SchemaVersion version(1, 2, 1, 7);
    version.Parse(L"1.2");
    EXPECT_TRUE(Holds(version, {1, 2, 0, 0}));
}

TEST(SchemaVersionTest, UnreadableTextRaisesSchemaVersionErrorAndLeavesZero)
{
    // These texts break the notation itself: no dot, nothing or no digit after a single dot, four
    // digits where three parts are left, or five parts.
    for (const wchar_t* text : {L"12", L"", L"1.", L"1.x", L"1.2345", L"1.2.3.4.5", L"1.-2"}) {
        SchemaVersion version(1, 2, 1, 7);
        try {
            version.Parse(text);
            ADD_FAILURE() << "no error for " << _bstr_t(text).utf8();
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorCode(), 573) << _bstr_t(text).utf8();
            EXPECT_EQ(e.GetText(), _bstr_t(text));
        }
        EXPECT_TRUE(Holds(version, {0, 0, 0, 0})) << _bstr_t(text).utf8();
    }
}

TEST(SchemaVersionTest, UnreadableNumbersRaiseTheConversionErrors)
{
    struct Case {
        const wchar_t* text;
        const char* message;
    };
    // Here the form is recognised but one piece is no usable number, so the conversion's own
    // message arrives instead of error 573. 3000000000 is refused because a LONG ends at
    // 2147483647.
    const Case cases[] = {
        {L".2", "Input is empty"},
        {L"1..2", "Input is empty"},
        {L"a.2", "Input format is not valid"},
        {L"1.2.x", "Input format is not valid"},
        {L"99999999999.2", "Value is out of range"},
        {L"1.2.3000000000", "Value is out of range"},
    };
    for (const Case& c : cases) {
        SchemaVersion version(1, 2, 1, 7);
        try {
            version.Parse(c.text);
            ADD_FAILURE() << "no error for " << _bstr_t(c.text).utf8();
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message) << _bstr_t(c.text).utf8();
        }
        EXPECT_TRUE(Holds(version, {0, 0, 0, 0})) << _bstr_t(c.text).utf8();
    }
}

}  // namespace
