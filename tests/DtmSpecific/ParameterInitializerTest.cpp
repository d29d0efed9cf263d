/*
 * Builds the parameter content into a store and compares it with the parameter tables and with
 * fixed values. The tests create their own stores, so a value set in one does not reach another.
 * They go from ids, types and buffer size over labels, formats and start values to unit relations,
 * member paths and a save and reload. The test of a failing build makes its store by hand, because
 * it needs the standard parameters left out. The last group sets values in the enumerations 61, 91
 * and 92 and reads back the names they show.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericOptions.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "DtmSpecific/initializers/ParameterInitializer.h"
#include "DtmSpecific/initializers/ParameterTables.h"
#include "dtm/runtime/errors/BaseException.h"
#include "tests/DtmSpecific/ContentTestSupport.h"
#include "tests/dtm/runtime/RecordingLog.h"

namespace {

CPrimitiveParameter* Primitive(ContentStore& content, std::int32_t id)
{
    return content.store.FindPrimitiveParameter(id);
}

std::uint32_t EnumValue(ContentStore& content, std::int32_t id)
{
    return Primitive(content, id)->GetValueWrapper()->GetUInt32();
}

}  // namespace

TEST(ParameterContent, StoreHoldsEveryIdInCreationOrderWithItsType)
{
    ContentStore content;
    // The standard parameters come first, in the order they are created and not by number; there
    // is no id 3. With the 146 ids from 4 to 149 and the seven records and collections that makes
    // 156 ids, and the comparison below is sensitive to their order.
    std::vector<std::int32_t> expected = {1, 2, 0};
    for (std::int32_t id = 4; id <= 149; ++id) expected.push_back(id);
    for (std::int32_t id : {41000, 41001, 41002, 41003, 46000, 46001, 46002}) expected.push_back(id);
    EXPECT_EQ(content.store.GetParameterIds(), expected);

    using namespace QuillonContent;
    for (const auto& row : NumericRows()) EXPECT_EQ(Primitive(content, row.id)->GetValueType(), row.type) << row.id;
    for (const auto& row : EnumRows()) EXPECT_EQ(Primitive(content, row.id)->GetValueType(), row.type) << row.id;
    for (const auto& row : TextRows()) EXPECT_EQ(Primitive(content, row.id)->GetValueType(), row.type) << row.id;
    // The index rows are compared with one fixed type, where the other tables are compared with
    // the type in each row.
    for (const auto& row : IndexRows()) EXPECT_EQ(Primitive(content, row.id)->GetValueType(), EIndex8) << row.id;

    // The standard parameters take 8 bytes, ids 4-55 take 125, 56-92 take 40, 93-149 take 146.
    EXPECT_EQ(content.store.GetBuffer(true)->GetLength(), 8u + 125u + 40u + 146u);
}

TEST(ParameterContent, AttributesFollowTheRows)
{
    ContentStore content;
    auto* value = dynamic_cast<CNumericParameter*>(Primitive(content, 4));
    // A parameter of another class makes the cast null, so the test stops here before the pointer
    // is used.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetLabel(), L"snsrValue_Label");
    EXPECT_EQ(value->GetOptions()->GetDisplayFormat(), L"%.2f");
    // The lowest finite value of a 32-bit float, written as a double.
    EXPECT_EQ(value->GetFirstRange()->GetMinimum(), -3.4028234663852886e38);
    EXPECT_TRUE(value->IsDynamic());
    EXPECT_EQ(value->GetHandling(), QuillonContent::kRead);

    auto* hours = dynamic_cast<CNumericParameter*>(Primitive(content, 27));
    EXPECT_EQ(hours->GetOptions()->GetEditFormat(), L"%3d");
    EXPECT_EQ(hours->GetUnitText(), L"hours_ConstantUnit");
    EXPECT_EQ(hours->GetFirstRange()->GetMaximum(), 23);
    auto* almNum = dynamic_cast<CNumericParameter*>(Primitive(content, 37));
    EXPECT_EQ(almNum->GetOptions()->GetDisplayFormat(), L"%u");
    EXPECT_FALSE(almNum->GetReadFromDevice());
    EXPECT_EQ(dynamic_cast<CNumericParameter*>(Primitive(content, 52))->GetOptions()->GetDisplayFormat(), L"%d");

    // Bit enumerations, parameter 0 included, show as LED controls.
    for (std::int32_t id : {0, 11, 38, 41, 55, 98, 145})
        EXPECT_EQ(dynamic_cast<CBitEnumParameter*>(Primitive(content, id))->GetPresentation(), 1) << id;

    auto* units = dynamic_cast<CEnumParameter*>(Primitive(content, 56));
    // With 174 entries the last index is 173, and the check below finds the value 253 there. 157
    // is not among the values, so asking for its label gives UNKNOWN_VALUE.
    EXPECT_EQ(units->GetPossibleValueCount(), 174);
    EXPECT_EQ(units->GetValueLabel(32), L"degC");
    EXPECT_EQ(units->GetValueHelp(13), L"torr_help");
    EXPECT_EQ(units->GetValueLabel(157), L"UNKNOWN_VALUE");
    // Units is a code table that is never shown: it has no label and its handling is kNone, the
    // mark by which the language text test leaves out a table's entries.
    EXPECT_EQ(units->GetLabel(), L"");
    EXPECT_EQ(units->GetHandling(), QuillonContent::kNone);
    std::uint32_t last = 0;
    EXPECT_TRUE(units->GetPossibleValue(173, last));
    EXPECT_EQ(last, 253u);

    auto* distributor = dynamic_cast<CEnumParameter*>(Primitive(content, 92));
    EXPECT_EQ(distributor->GetPossibleValueCount(), 288);
    EXPECT_EQ(distributor->GetValueLabel(0), L"Standard");
    // 24633 and 24634 lie on both sides of an upper end of the list: the first has a name, the
    // second has none.
    EXPECT_EQ(distributor->GetValueLabel(24634), L"UNKNOWN_VALUE");
    EXPECT_NE(distributor->GetValueLabel(24633), L"UNKNOWN_VALUE");
    EXPECT_EQ(dynamic_cast<CEnumParameter*>(Primitive(content, 99))->GetValueLabel(129), L"device_profile_129_EnumDescr");
    EXPECT_EQ(dynamic_cast<CEnumParameter*>(Primitive(content, 64))->GetValueLabel(252), L"reserved");
}

TEST(ParameterContent, InitialValuesFollowFirstEntriesAndDefaults)
{
    ContentStore content;
    // Pairs of a parameter id and the value it holds in a newly built store, before anything is
    // read or set.
    const std::pair<std::int32_t, std::uint32_t> enums[] = {
        {5, 57}, {7, 4}, {8, 0}, {19, 1}, {26, 1}, {51, 127}, {56, 32}, {63, 1}, {70, 4}, {83, 243}, {90, 8},
        {61, 0}, {91, 249}, {92, 0}, {93, 0xE4A1}, {99, 1}, {100, 21843}, {111, 21843}, {38, 0}, {102, 0},
    };
    for (const auto& [id, value] : enums) EXPECT_EQ(EnumValue(content, id), value) << id;

    // These are read as single bytes, while EnumValue above asks the wrapper for 32 bits.
    for (std::int32_t id : {43, 44, 45, 50})
        EXPECT_EQ(Primitive(content, id)->GetValueWrapper()->GetUInt8(), 1) << id;
    for (std::int32_t id : {32, 116, 121, 37})
        EXPECT_EQ(Primitive(content, id)->GetValueWrapper()->GetUInt8(), 0) << id;
    // Dates start at 1 January 2013; day, month and year are compared one by one.
    for (std::int32_t id : {47, 131, 149}) {
        auto* date = Primitive(content, id)->GetValueWrapper();
        EXPECT_EQ(date->GetDay(), 1);
        EXPECT_EQ(date->GetMonth(), 1);
        EXPECT_EQ(date->GetYear(), 2013);
    }
}

TEST(ParameterContent, UnitRelationsRecordsAndCollectionsResolve)
{
    ContentStore content;
    std::vector<std::int32_t> dependents;
    for (auto* dependent : Primitive(content, 5)->GetDependants()) dependents.push_back(dependent->GetID());
    // Compares the order as well as the ids, so the dependents must be attached in the order the
    // table lists them.
    EXPECT_EQ(dependents, QuillonContent::UnitDependents());
    // Compares pointers: the unit relation of 138 must be the very parameter object 5 of this
    // store, not another one with the same id.
    EXPECT_EQ(Primitive(content, 138)->GetUnitRelation(), Primitive(content, 5));
    EXPECT_FALSE(Primitive(content, 133)->HasUnitRelation());

    // A path is walked from the root one step at a time. From 46002 the steps 0 and 29 reach the
    // collection 41000, and one more step, 0 or 1, reaches its members 4 or 5.
    struct Case {
        std::int32_t root;
        MemberPath path;
        std::int32_t reached;
    };
    const Case cases[] = {
        {46002, {{0, false}, {29, false}, {1, false}}, 5},
        {46002, {{0, false}, {29, false}, {0, false}}, 4},
        {46002, {{0, false}, {30, false}, {26, false}}, 138},
        {46002, {{0, false}, {31, false}, {21, false}}, 133},
        {46000, {{125, true}, {5, false}}, 8},
        {46001, {{147, true}, {12, false}}, 5},
        {46002, {{0, false}, {29, false}}, 41000},
    };
    for (const auto& c : cases) {
        CParameterBase* reached = GetParameterByPath(&content.store, c.root, c.path);
        // Stops the test when a path leads nowhere, before the result is asked for its id.
        ASSERT_NE(reached, nullptr);
        EXPECT_EQ(reached->GetID(), c.reached);
    }
    auto* pv = dynamic_cast<CStandardCollectionParameter*>(content.store.GetParameter(41003));
    EXPECT_EQ(pv->GetMemberCount(), 3);
    EXPECT_EQ(content.store.GetParameter(41003)->GetNotifyFlag(), false);
}

TEST(ParameterContent, NamesEnterTheLookupOfTheOnlineStoreOnly)
{
    ContentStore online;
    EXPECT_EQ(online.services.lookup.GetNameForID(4), L"snsrValue");
    EXPECT_EQ(online.services.lookup.GetNameForID(46002), L"dynamic_variables");
    // Built with false, the store gets the same ids in the same order, but its lookup does not
    // learn the names.
    ContentStore offline(false);
    EXPECT_EQ(offline.store.GetParameterIds(), online.store.GetParameterIds());
    EXPECT_NE(offline.services.lookup.GetNameForID(4), L"snsrValue");
}

TEST(ParameterContent, SavedDataSetLoadsBackByteIdentical)
{
    // Changes numbers, texts and enumerations before saving, so that the comparison covers more
    // than start values.
    ContentStore source;
    std::wstring error;
    Primitive(source, 4)->SetFromEngineeringValue(L"12.5", error);
    Primitive(source, 5)->SetFromEngineeringValue(L"139", error);
    Primitive(source, 129)->SetFromEngineeringValue(L"GAS DETECTOR ROOM 4", error);
    Primitive(source, 124)->SetFromEngineeringValue(L"QUILLON LONG TAG", error);
    Primitive(source, 92)->SetFromEngineeringValue(L"24600", error);
    CBinaryBuffer saved;
    source.store.CopyOut(saved);

    // The target is an offline store, so the round trip also shows that data saved from an online
    // store fits its layout.
    ContentStore target(false);
    target.store.CopyIn(saved);
    CBinaryBuffer reloaded;
    target.store.CopyOut(reloaded);
    // Compares the two saved buffers byte for byte; the checks after it read single values back
    // through the parameters.
    EXPECT_TRUE(reloaded.IsEqual(saved));
    EXPECT_EQ(Primitive(target, 129)->GetEngineeringValue(), Primitive(source, 129)->GetEngineeringValue());
    // 24600 is 0x6018 and does not fit one byte, so reading it back shows that both bytes were
    // saved and loaded.
    EXPECT_EQ(EnumValue(target, 92), 24600u);
}

TEST(ParameterContent, FailureIsLoggedOnceAndFailsTheBuild)
{
    // Empties the shared log first, so that the count below sees only the entries of this build.
    quillon::test::ClearLog();
    FakeCommonServices services;
    CVirtualMemory store(nullptr, &services, L"OnlineParameters", true);
    // Without the standard parameters there is no parameter 0 to show as an LED control.
    EXPECT_THROW(CParameterInitializer(&store, &services, nullptr).Initialize(), CBaseException);
    const auto entries = quillon::test::LoggedEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 1);
    // Compares only the start of the location, up to the colon, so whatever follows it may change
    // freely.
    EXPECT_EQ(entries[0].location.rfind(L"CParameterInitializer::Initialize (.\\DtmSpecific\\ParameterInitializer:", 0), 0u)
        << entries[0].location;
    // The failed build leaves the store without parameter 4, the first id the content adds after
    // the standard ones.
    EXPECT_FALSE(store.ExistsParameter(4));
}

namespace manufacturers {

constexpr std::int32_t kCompany = 61;
constexpr std::int32_t kMaker = 91;
constexpr std::int32_t kDistributor = 92;

CEnumParameter* Enum(ContentStore& content, std::int32_t id)
{
    return dynamic_cast<CEnumParameter*>(Primitive(content, id));
}

// Sets the value and returns the label it then shows. The value stays in the store, so a check of
// start values needs a store that has not been through here.
std::wstring Shown(ContentStore& content, std::int32_t id, std::uint32_t value)
{
    Enum(content, id)->SetValue(value);
    return Enum(content, id)->GetCurrentValueLabel();
}

// What a value of the three manufacturer parameters shows, as the table of codes gives it.
TEST(ManufacturerTable, EachValueShowsTheTablesNameOrUnknown)
{
    using QuillonContent::kManufacturerCode;
    struct Case {
        std::int32_t id;
        std::uint32_t value;
        const wchar_t* shown;
    };
    // The same code can read differently in each parameter: 0 is Standard for company and
    // distributor but unknown for the maker. The codes 224, 225, 248 and 249 mark the edges of a
    // gap, and the loop below goes through every code inside it.
    const Case cases[] = {
        {kCompany, 0, L"Standard"},
        {kDistributor, 0, L"Standard"},
        {kDistributor, 17, L"Endress_Hauser"},
        {kDistributor, 93, L"PEPPERL_FUCHS"},
        {kDistributor, 125, L"Fisher_Rosemount_Performance_Te"},
        {kDistributor, 166, L"Fluid_Components_Intl"},
        {kDistributor, 224, L"Manufacturer_Expansion"},
        {kDistributor, 225, L"UNKNOWN_VALUE"},
        {kCompany, 248, L"UNKNOWN_VALUE"},
        {kDistributor, 249, L"HART_Communication_Foundation"},
        {kCompany, 253, L"special"},
        {kDistributor, 254, L"UNKNOWN_VALUE"},
        {kDistributor, 24575, L"UNKNOWN_VALUE"},
        {kDistributor, 24634, L"UNKNOWN_VALUE"},
        {kMaker, kManufacturerCode, L"manufacturer_id_249_EnumDescr"},
        {kMaker, 38, L"UNKNOWN_VALUE"},
        {kMaker, 0, L"UNKNOWN_VALUE"},
    };
    ContentStore content;
    for (const auto& c : cases) EXPECT_EQ(Shown(content, c.id, c.value), c.shown) << c.id << " = " << c.value;

    // A second store, because the loop above has already changed the values in the first one.
    ContentStore fresh;
    EXPECT_EQ(Enum(fresh, kMaker)->GetCurrentValueLabel(), L"manufacturer_id_249_EnumDescr");
    for (std::int32_t id : {kCompany, kDistributor}) EXPECT_EQ(Enum(fresh, id)->GetCurrentValueLabel(), L"Standard");
    for (std::uint32_t code = 225; code <= 248; ++code) {
        EXPECT_EQ(Shown(content, kCompany, code), L"UNKNOWN_VALUE") << code;
        EXPECT_EQ(Shown(content, kDistributor, code), L"UNKNOWN_VALUE") << code;
    }
}

TEST(ManufacturerTable, DistributorCarriesTheCompanyListAndTwoBytes)
{
    ContentStore content;
    const auto& company = Enum(content, kCompany)->GetPossibleValues();
    const auto& distributor = Enum(content, kDistributor)->GetPossibleValues();
    ASSERT_EQ(company.size(), 288u);
    // Equal sizes are required before the loop, which uses one index for both lists.
    ASSERT_EQ(distributor.size(), company.size());
    std::map<std::wstring, int> codesOfKey;
    for (std::size_t i = 0; i < company.size(); ++i) {
        EXPECT_EQ(distributor[i]->GetValue(), company[i]->GetValue()) << i;
        EXPECT_EQ(distributor[i]->GetLabel(), company[i]->GetLabel()) << i;
        EXPECT_EQ(company[i]->GetHelp(), L"") << i;
        const std::wstring& key = company[i]->GetLabel();
        // Keys are at most 31 characters long; Fisher_Rosemount_Performance_Te, in the cases
        // above, has exactly 31.
        EXPECT_LE(key.size(), 31u) << key;
        // A key may hold only letters without accents, digits and underscores; npos means that no
        // other character was found.
        EXPECT_EQ(key.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_"),
                  std::wstring::npos)
            << key;
        ++codesOfKey[key];
    }
    // A company the table lists under two codes shows one name for both.
    for (const wchar_t* key : {L"Elsag_Bailey", L"ABB_Automation", L"Metso_Automation", L"Action_Instruments"})
        EXPECT_EQ(codesOfKey[key], 2) << _bstr_t(key).utf8();
    EXPECT_EQ(Shown(content, kCompany, 5), Shown(content, kDistributor, 18));

    for (std::int32_t id : {kCompany, kMaker, kDistributor}) {
        EXPECT_EQ(Primitive(content, id)->GetValueWrapper()->GetSize(), 2u) << id;
        // 24633 is 0x6039, so it comes back unchanged only if both bytes are kept.
        Enum(content, id)->SetValue(24633);
        EXPECT_EQ(EnumValue(content, id), 24633u) << id;
    }
}

}  // namespace manufacturers
