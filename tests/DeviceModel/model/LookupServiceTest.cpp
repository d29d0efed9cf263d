// The name lookup: first entries win in each direction, removal, and the misses.
#include <gtest/gtest.h>

#include "DeviceModel/model/LookupService.h"
#include "dtm/runtime/errors/BaseException.h"

// Each test starts from an empty lookup, registers pairs of number and text, and then asks in both
// directions. The two directions are filled independently: a registration fills whichever side is
// still free and leaves an existing entry alone. So 5 with "b" makes "b" lead to 5, while 5 goes
// on answering "a". The misses differ too: an unknown id gets a text, an unknown name an
// exception.
TEST(NameLookup, EachDirectionKeepsItsFirstEntry)
{
    CLookupService lookup;
    lookup.RegisterName(5, L"a");
    lookup.RegisterName(5, L"b");
    EXPECT_EQ(lookup.GetNameForID(5), L"a");
    EXPECT_EQ(lookup.GetIDForName(L"b"), 5);
    EXPECT_EQ(lookup.GetIDForName(L"a"), 5);

    lookup.RegisterName(6, L"a");
    EXPECT_EQ(lookup.GetIDForName(L"a"), 5);
    EXPECT_EQ(lookup.GetNameForID(6), L"a");
}

TEST(NameLookup, RemovingANameForgetsItAndTheNameOfItsId)
{
    CLookupService lookup;
    lookup.RegisterName(5, L"a");
    lookup.RegisterName(6, L"a");
    // The name still leads to 5, so 5 loses its text with it. Id 6 keeps "a", although "a" no
    // longer leads to an id.
    lookup.RemoveName(L"a");
    EXPECT_FALSE(lookup.HasName(L"a"));
    EXPECT_FALSE(lookup.HasID(5));
    EXPECT_TRUE(lookup.HasID(6));
    EXPECT_EQ(lookup.GetNameForID(6), L"a");
    lookup.RemoveName(L"never registered");
    EXPECT_TRUE(lookup.HasID(6));
}

TEST(NameLookup, AnIdWithoutANameAnswersWithAText)
{
    CLookupService lookup;
    EXPECT_EQ(lookup.GetNameForID(77), L"No name for 77");
    EXPECT_EQ(lookup.GetNameForID(-3), L"No name for -3");
}

TEST(NameLookup, AnUnknownNameRaisesTheModelsException)
{
    CLookupService lookup;
    try {
        lookup.GetIDForName(L"zero_trim");
        FAIL() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetErrorCode(), 512);
        EXPECT_EQ(error.GetDescription(), _bstr_t(L"no id for name zero_trim found"));
        EXPECT_EQ(error.GetText(), _bstr_t(L""));
        EXPECT_NE(std::wstring(error.GetLocation()).find(L"CLookupService::GetIDForName"), std::wstring::npos);
    }
}

TEST(NameLookup, ParametersAndMethodsShareOneLookup)
{
    CLookupService lookup;
    lookup.RegisterName(4, L"snsrValue");
    lookup.RegisterName(20000, L"zero_trim");
    EXPECT_TRUE(lookup.HasName(L"snsrValue"));
    EXPECT_TRUE(lookup.HasID(20000));
    EXPECT_EQ(lookup.GetIDForName(L"zero_trim"), 20000);
}
