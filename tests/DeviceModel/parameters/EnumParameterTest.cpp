// Enumerations (value to label and back, "UNKNOWN_VALUE", defaults) and bit enumerations
// (any bit combination, each listed bit with its status).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"

namespace {

// A list of values with labels and help texts is given to a parameter, its value is set by code,
// by text or from transmitted bytes, and the label is found by looking the current value up in the
// list. How strict the check is depends on the way in: text for a plain enumeration must name a
// listed value, text for a bit enumeration needs to fit the width, and transmitted bytes are kept
// even when unlisted. The last test covers lists shared between parameters. The fixture gives each
// test a fresh store.
class EnumTest : public testing::Test {
protected:
    // Works for any parameter class that is built from a name, a store and an id, which includes
    // the numeric ones.
    template <class P>
    P* Make(std::int32_t id)
    {
        auto* parameter = new P(L"e" + std::to_wstring(id), &store, id);
        store.AddParameter(parameter, id);
        return parameter;
    }

    // The gap between 1 and 4 keeps value and position apart: value 4 is at position 2, and 2 and
    // 3 are unlisted.
    CEnum8Parameter* UnitsWith014()
    {
        auto* p = Make<CEnum8Parameter>(5);
        p->AddPossibleValue(0, L"zero_Label", L"zero_Help");
        p->AddPossibleValue(1, L"one_Label", L"one_Help");
        p->AddPossibleValue(4, L"four_Label", L"four_Help");
        return p;
    }

    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
};

}  // namespace

TEST_F(EnumTest, TheUsersTextMustNameAListedValue)
{
    auto* p = UnitsWith014();
    p->SetValue(1);
    struct Case {
        const wchar_t* text;
        bool accepted;
        const wchar_t* error;
        std::uint32_t stored;
    };
    // The rows share one parameter, so a refused text must leave the value of the last accepted
    // one. 3 fits eight bits and fails at the list, while 300, -1 and 4x fail earlier and get
    // another message. The final 0 shows that zero is a value like the others.
    const Case cases[] = {
        {L"4", true, L"", 4},
        {L"3", false, L"The value is not one of the listed values.", 4},
        {L"300", false, L"The value is not valid.", 4},
        {L"-1", false, L"The value is not valid.", 4},
        {L"4x", false, L"The value is not valid.", 4},
        {L"", false, L"A value must be given.", 4},
        {L"0", true, L"", 0},
    };
    for (const Case& c : cases) {
        std::wstring error;
        EXPECT_EQ(p->SetFromEngineeringValue(c.text, error), c.accepted) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(p->GetCurrentValue(), c.stored) << c.text;
    }
    EXPECT_EQ(p->GetValueOrigin(), EValueOriginText);
}

TEST_F(EnumTest, ValuesAndLabelsMapBothWays)
{
    auto* p = UnitsWith014();
    EXPECT_EQ(p->GetPossibleValueCount(), 3);
    EXPECT_EQ(p->GetValueLabel(4), L"four_Label");
    EXPECT_EQ(p->GetValueHelp(1), L"one_Help");
    // 260 - 256 = 4, so this finds the entry for 4.
    EXPECT_EQ(p->GetValueLabel(260), L"four_Label") << "compared after narrowing to 8 bits";
    EXPECT_EQ(p->GetValueLabel(2), L"UNKNOWN_VALUE");
    EXPECT_EQ(p->GetValueHelp(2), L"UNKNOWN_VALUE");
    std::uint32_t value = 99;
    EXPECT_TRUE(p->GetPossibleValue(2, value));
    EXPECT_EQ(value, 4u);
    // Position 3 is past the end and -1 before the start. Both return false and leave the output
    // alone, so it still holds the 4 from the call before.
    EXPECT_FALSE(p->GetPossibleValue(3, value));
    EXPECT_FALSE(p->GetPossibleValue(-1, value));
    EXPECT_EQ(value, 4u);
    p->SetValue(4);
    EXPECT_EQ(p->GetCurrentValueLabel(), L"four_Label");
    EXPECT_EQ(p->GetCurrentValueHelp(), L"four_Help");
    EXPECT_EQ(p->GetCurrentIndex(), 2);
    p->ClearPossibleValues();
    EXPECT_EQ(p->GetPossibleValueCount(), 0);
}

TEST_F(EnumTest, AnUnlistedValueFromTheDeviceIsKeptAndLabelledUnknown)
{
    auto* p = UnitsWith014();
    const std::uint8_t bytes[] = {3};
    // Transmitted bytes are not checked against the list, whereas the text "3" would be refused.
    store.SetTransmittedData(5, bytes, 1);
    EXPECT_EQ(p->GetCurrentValue(), 3u);
    EXPECT_EQ(p->GetCurrentValueLabel(), L"UNKNOWN_VALUE");
    // An unlisted value gives index 0, the same as the first entry, so IsPossibleValue is needed
    // to tell the two apart.
    EXPECT_EQ(p->GetCurrentIndex(), 0);
    EXPECT_FALSE(p->IsPossibleValue(3));
}

TEST_F(EnumTest, TheDefaultIsTheSetDefaultElseTheFirstEntryElseNothing)
{
    auto* empty = Make<CEnum8Parameter>(1);
    empty->SetValue(5);
    // With neither a default nor an entry there is nothing to apply, and the 5 stays.
    empty->ApplyDefaultValue();
    EXPECT_EQ(empty->GetCurrentValue(), 5u);

    auto* listed = Make<CEnum16Parameter>(2);
    listed->AddPossibleValue(7, L"", L"");
    listed->AddPossibleValue(9, L"", L"");
    listed->ApplyDefaultValue();
    EXPECT_EQ(listed->GetCurrentValue(), 7u);

    auto* defaulted = Make<CEnum8Parameter>(3);
    defaulted->AddPossibleValue(7, L"", L"");
    // A set default need not be listed: 127 is applied although the list holds only 7.
    defaulted->SetDefaultValue(127);
    defaulted->ApplyDefaultValue();
    EXPECT_EQ(defaulted->GetCurrentValue(), 127u);
}

TEST_F(EnumTest, EntriesAreNarrowedToTheWidth)
{
    auto* e8 = Make<CEnum8Parameter>(1);
    auto* e16 = Make<CEnum16Parameter>(2);
    // 300 - 256 = 44, and for the 16-bit list below 70000 - 65536 = 4464.
    e8->AddPossibleValue(300, L"", L"");
    e16->AddPossibleValue(70000, L"", L"");
    std::uint32_t value = 0;
    e8->GetPossibleValue(0, value);
    EXPECT_EQ(value, 44u);
    e16->GetPossibleValue(0, value);
    EXPECT_EQ(value, 4464u);
}

TEST_F(EnumTest, WiderEnumerationsShowTheirNumberAndRefuseWhatTheyCannotHold)
{
    auto* e16 = Make<CEnum16Parameter>(1);
    e16->SetValue(1002);
    EXPECT_EQ(e16->GetEngineeringValue(), L"1002");
    auto* e24 = Make<CEnum24Parameter>(2);
    // 16777216 is 2^24, one more than 24 bits hold. Adding it to the list does not make its text
    // acceptable, and the message is the one for an invalid value, not for an unlisted one.
    e24->AddPossibleValue(16777216, L"", L"");
    std::wstring error;
    EXPECT_FALSE(e24->SetFromEngineeringValue(L"16777216", error));
    EXPECT_EQ(error, L"The value is not valid.");
    EXPECT_EQ(e24->GetCurrentValue(), 0u);
    // SetValue throws for a value that does not fit, while text input returns false with a
    // message.
    EXPECT_THROW(Make<CEnum8Parameter>(3)->SetValue(256), std::range_error);
    EXPECT_EQ(e24->GetValueOrigin(), EValueOriginNone) << "only 8-bit enumerations record text input";
}

TEST_F(EnumTest, AnEnumerationUnitGivesItsLabelToItsDependants)
{
    auto* unit = UnitsWith014();
    auto* measured = Make<CFloatParameter>(4);
    // The relation is set once. Later changes of the unit show in GetUnit without another call,
    // even when the new value is unlisted.
    measured->SetUnitRelation(unit);
    unit->SetValue(4);
    EXPECT_EQ(measured->GetUnit(), L"##four_Label") << "the label key, translated";
    unit->SetValue(3);
    EXPECT_EQ(measured->GetUnit(), L"##UNKNOWN_VALUE");
}

TEST_F(EnumTest, EnumerationValuesTravelMostSignificantByteFirst)
{
    // False tells the sender that the stored bytes cannot go out in the order they have.
    EXPECT_FALSE(Make<CEnum16Parameter>(1)->IsTransmittedAsStored());
    EXPECT_FALSE(Make<CBitEnum16Parameter>(2)->IsTransmittedAsStored());
}

TEST_F(EnumTest, PresentationAndOptionLayoutAreKept)
{
    auto* p = Make<CEnum8Parameter>(1);
    // Both variables start with something other than the expected defaults, false and -1, so the
    // test shows that the call writes them.
    bool horizontal = true;
    std::int32_t perLine = 0;
    p->GetOptionLayout(horizontal, perLine);
    EXPECT_FALSE(horizontal);
    EXPECT_EQ(perLine, -1);
    EXPECT_EQ(p->GetPresentation(), 0);
    p->SetPresentation(2);
    p->SetOptionLayout(true, 3);
    p->GetOptionLayout(horizontal, perLine);
    EXPECT_TRUE(horizontal);
    EXPECT_EQ(perLine, 3);
    EXPECT_EQ(p->GetPresentation(), 2);
}

namespace {

// Lists three single bits and leaves out 0x40, which the status test needs as an unlisted one.
CBitEnum8Parameter* Bits(CVirtualMemory& store)
{
    auto* p = new CBitEnum8Parameter(L"alm1Actions", &store, 39);
    store.AddParameter(p, 39);
    p->AddPossibleValue(0x01, L"alm1Actions_1_BitEnumDescr", L"alm1Actions_1_BitEnumHelp");
    p->AddPossibleValue(0x02, L"alm1Actions_2_BitEnumDescr", L"alm1Actions_2_BitEnumHelp");
    p->AddPossibleValue(0x80, L"alm1Actions_80_BitEnumDescr", L"alm1Actions_80_BitEnumHelp");
    return p;
}

}  // namespace

TEST_F(EnumTest, BitEnumerationsAcceptAnyCombinationTheWidthHolds)
{
    auto* p = Bits(store);
    struct Case {
        const wchar_t* text;
        bool accepted;
        std::uint32_t stored;
    };
    // 3 is 0x01 and 0x02 together, and 4 is accepted although no entry has it. 256 needs a ninth
    // bit and is refused.
    const Case cases[] = {{L"3", true, 3}, {L"4", true, 4}, {L"256", false, 4}, {L"", false, 4}, {L"-1", false, 4}};
    for (const Case& c : cases) {
        std::wstring error;
        EXPECT_EQ(p->SetFromEngineeringValue(c.text, error), c.accepted) << c.text;
        EXPECT_EQ(p->GetCurrentValue(), c.stored) << c.text;
    }
    std::wstring error;
    p->SetFromEngineeringValue(L"256", error);
    EXPECT_EQ(error, L"The value is not valid.");
    p->SetFromEngineeringValue(L"", error);
    EXPECT_EQ(error, L"A value must be given.");
    EXPECT_EQ(p->GetEngineeringValue(), L"4");
}

TEST_F(EnumTest, EachListedBitHasItsLabelHelpAndStatus)
{
    auto* p = Bits(store);
    EXPECT_EQ(p->GetPossibleValueCount(), 3);
    EXPECT_EQ(p->GetPossibleValueAt(2), 0x80u);
    try {
        // A bad position throws here, while GetPossibleValue returns false for one.
        p->GetPossibleValueAt(3);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid index");
    }
    EXPECT_EQ(p->GetValueLabel(0x02), L"alm1Actions_2_BitEnumDescr");
    EXPECT_EQ(p->GetValueHelp(0x80), L"alm1Actions_80_BitEnumHelp");
    EXPECT_EQ(p->GetValueLabel(0x03), L"UNKNOWN_VALUE") << "only single listed values have labels";

    // A listed bit starts with status 0.
    EXPECT_EQ(p->GetBitStatus(0x01), 0);
    p->SetBitStatus(0x80, 2);
    EXPECT_EQ(p->GetBitStatus(0x80), 2);
    // 0x40 is not listed. It answers 2, and setting it to 1 changes nothing, so a status of 2 does
    // not prove that the bit is in the list.
    EXPECT_EQ(p->GetBitStatus(0x40), 2);
    p->SetBitStatus(0x40, 1);
    EXPECT_EQ(p->GetBitStatus(0x40), 2);
    std::uint32_t value = 0;
    EXPECT_TRUE(p->GetPossibleValue(1, value));
    EXPECT_EQ(value, 2u);
}

TEST_F(EnumTest, BitStatusesHaveTheirNames)
{
    // Codes outside 0 to 7, here 8 and -1, give the same text as 0.
    const std::pair<std::int32_t, const wchar_t*> cases[] = {
        {0, L"ok"},     {1, L"warning"},  {2, L"error"},  {3, L"normal"}, {4, L"maintenance_required"},
        {5, L"out_of_specification"}, {6, L"function_check"}, {7, L"failure"}, {8, L"ok"}, {-1, L"ok"},
    };
    for (const auto& [status, name] : cases) {
        EXPECT_STREQ(CBitEnumParameter::GetStatusName(status), name) << status;
    }
}

TEST_F(EnumTest, WithoutADefaultABitEnumerationStartsAtZero)
{
    auto* p = Bits(store);
    // A value other than 0 makes the reset visible. Unlike a plain enumeration, this one does not
    // fall back to its first entry, 0x01.
    p->SetValue(0x81);
    p->ApplyDefaultValue();
    EXPECT_EQ(p->GetCurrentValue(), 0u);
    // Narrowed to eight bits, 0x102 becomes 0x02.
    p->SetDefaultValue(0x102);
    p->ApplyDefaultValue();
    EXPECT_EQ(p->GetCurrentValue(), 0x02u);
    p->ClearPossibleValues();
    EXPECT_EQ(p->GetPossibleValueCount(), 0);
}

TEST_F(EnumTest, WiderBitEnumerationsUseTheirWholeWidth)
{
    auto* b32 = Make<CBitEnum32Parameter>(1);
    std::wstring error;
    // This is 2^32 - 1, all 32 bits set, and more than a signed 32-bit integer holds.
    EXPECT_TRUE(b32->SetFromEngineeringValue(L"4294967295", error));
    EXPECT_EQ(b32->GetCurrentValue(), 4294967295u);
    auto* b24 = Make<CBitEnum24Parameter>(2);
    EXPECT_FALSE(b24->SetFromEngineeringValue(L"16777216", error));
    EXPECT_EQ(b24->GetTransmitSize(), 3u);
}

// A list built once for many DTMs is theirs to read; a change (a bit's status, another entry)
// reaches only the parameter that made it.
TEST_F(EnumTest, ASharedListChangesOnlyForTheParameterThatChangesIt)
{
    // Declared inside the test, so Build cannot depend on one fixed row type.
    struct Row {
        std::uint32_t value;
        std::wstring label;
        std::wstring help;
    };
    const std::vector<Row> rows = {{0x01, L"low", L"low_help"}, {0x80, L"failure", L""}, {0x100, L"wide", L""}};
    // The mask cuts the values while the list is built: 0x100 & 0xFF is 0, while 0x01 and 0x80
    // stay as they are.
    const auto shared = CPossibleEnumValueList::Build(0xFFu, rows);
    auto* first = Make<CBitEnum8Parameter>(70);
    auto* second = Make<CBitEnum8Parameter>(71);
    first->SharePossibleValues(shared);
    second->SharePossibleValues(shared);
    EXPECT_EQ(second->GetPossibleValueAt(2), 0x00u);  // narrowed when built
    EXPECT_EQ(second->GetValueLabel(0x01), L"low");

    // The first parameter needs entries of its own before the status is written. Copying just the
    // list of pointers would not do, since the shared entry for 0x80 must still report 0.
    first->SetBitStatus(0x80, 2);
    EXPECT_EQ(first->GetBitStatus(0x80), 2);
    EXPECT_EQ(second->GetBitStatus(0x80), 0);
    EXPECT_EQ(shared->at(1)->GetStatus(), 0);

    auto* units = Make<CEnum8Parameter>(72);
    // A plain enumeration can use the same list. Adding to it gives this parameter four entries,
    // while the shared list and the second parameter keep three.
    units->SharePossibleValues(shared);
    units->AddPossibleValue(4, L"four", L"");
    EXPECT_EQ(units->GetPossibleValueCount(), 4);
    EXPECT_EQ(units->GetValueLabel(4), L"four");
    EXPECT_EQ(second->GetPossibleValueCount(), 3);
    EXPECT_EQ(shared->size(), 3u);
}
