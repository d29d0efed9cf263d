// Records with members, HART index arrays resolving their elements, selectors that follow
// index parameters, member paths, and the value operations these parameters refuse.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/IndexParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/runtime/errors/BaseException.h"
#include "ParameterTestSupport.h"

namespace {

// A small version of the device-variable structures: parameters 4 and 5 in record 41000,
// records 41001 and 41002, an array 46000 with elements 0 to 2 selected by index 125, and a
// record 41003 whose member 29 refers to record 41000 as a whole.
class CollectionTest : public testing::Test {
protected:
    // Builds the parameters and links them by id. Members and elements name their targets by
    // number and are resolved through the store when asked, so the links hold no pointers to the
    // targets.
    CollectionTest()
    {
        value = Byte(4);
        units = Byte(5);
        other = Byte(6);
        index = new CIndex8Parameter(L"device_variable_code", &store, 125, 46000);
        store.AddParameter(index, 125);
        gas = Record(41000);
        gas->AddRecordMember(0, 4, L"value_Label", L"");
        // The first number is the member key and the second the parameter id: key 1 leads to
        // parameter 5. The tests rely on the two being different numbers.
        gas->AddRecordMember(1, 5, L"units_Label", L"");
        Record(41001)->AddRecordMember(2, 6, L"", L"");
        Record(41002)->AddRecordMember(3, 5, L"", L"");
        variables = new CHARTIndexArray(L"deviceVariables", &store, 46000);
        store.AddParameter(variables, 46000);
        variables->AddElement(0, 41000, -1, true, L"gas_Label", L"");
        variables->AddElement(1, 41001, -1, true, L"", L"");
        variables->AddElement(2, 41002, -1, true, L"", L"");
        outer = Record(41003);
        outer->AddRecordMember(29, 41000, -1, true, L"", L"");
    }

    // Returns the pointer that was given to the store, so a test can compare it by identity with
    // what a record or a path resolves to.
    TestByteParameter* Byte(std::int32_t id)
    {
        auto* parameter = new TestByteParameter(L"p" + std::to_wstring(id), &store, id);
        store.AddParameter(parameter, id);
        return parameter;
    }

    CStandardCollectionParameter* Record(std::int32_t id)
    {
        auto* record = new CStandardCollectionParameter(L"r" + std::to_wstring(id), &store, id);
        store.AddParameter(record, id);
        return record;
    }

    // Declared before the store, which receives its address: members are destroyed in reverse
    // order, so the services outlive the store.
    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    TestByteParameter* value;
    TestByteParameter* units;
    TestByteParameter* other;
    CIndex8Parameter* index;
    CStandardCollectionParameter* gas;
    CStandardCollectionParameter* outer;
    CHARTIndexArray* variables;
};

}  // namespace

TEST_F(CollectionTest, RecordsResolveTheirMembers)
{
    EXPECT_EQ(gas->GetKind(), ECollection);
    EXPECT_EQ(gas->GetMemberCount(), 2);
    EXPECT_EQ(gas->GetMember(1), units);
    EXPECT_EQ(gas->GetMemberId(0), 4);
    // Set after the record was built: the record reads the member's current value and holds no
    // earlier copy.
    units->SetValue(57);
    EXPECT_EQ(*gas->GetMemberData(1), 57);
    EXPECT_EQ(outer->GetMember(29), gas) << "a selector of -1 stands for the record itself";
}

TEST_F(CollectionTest, ASecondMemberKeyIsRefusedAndAnUnknownKeyIsNotFound)
{
    try {
        // Key 1 is taken by parameter 5. The second entry names parameter 6 and is refused, not
        // put in its place, so the count stays 2 and the key still gives units.
        gas->AddRecordMember(1, 6, L"", L"");
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "The member or element is already defined.");
    }
    EXPECT_EQ(gas->GetMemberCount(), 2);
    EXPECT_EQ(gas->GetMember(1), units);
    try {
        gas->GetMember(7);
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "The member or element does not exist.");
    }
}

TEST_F(CollectionTest, IndexArraysResolveTheirElements)
{
    EXPECT_EQ(variables->GetKind(), EHARTIndexArray);
    EXPECT_EQ(variables->GetElementCount(), 3);
    EXPECT_EQ(variables->GetParameterAtIndex(1)->GetID(), 41001);
    EXPECT_EQ(variables->GetElements()[0].label, L"gas_Label");
    EXPECT_EQ(variables->GetTransmitSize(), 0u) << "records have no size";
    // Element 2 exists already, and a second one is refused just like a repeated member key in a
    // record.
    EXPECT_THROW(variables->AddElement(2, 41000, -1, true, L"", L""), std::exception);
}

TEST_F(CollectionTest, AnIndexWithoutAnElementRaisesTheModelsException)
{
    try {
        // The array reports the miss as a CBaseException that carries the message as text and
        // names the method in its location.
        variables->GetParameterAtIndex(7);
        FAIL() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_EQ(std::wstring(error.GetText()), L"The member or element does not exist.");
        EXPECT_NE(std::wstring(error.GetLocation()).find(L"CHARTIndexArray::GetParameterAtIndex"),
                  std::wstring::npos);
    }
    CHARTIndexArray dangling(L"dangling", &store, 46009);
    // AddElement accepts an id the store does not hold. The error comes with the lookup, so a
    // wrong id stays unnoticed until the element is used.
    dangling.AddElement(0, 99999, -1, false, L"", L"");
    EXPECT_THROW(dangling.GetParameterAtIndex(0), CBaseException) << "an element whose parameter is missing";
}

TEST_F(CollectionTest, AMemberWithAReferenceSelectorFollowsTheIndexValue)
{
    auto* selected = Record(41010);
    // The selector {125, true} stands for the value of parameter 125, not for the number 125. That
    // value is read again for a later GetMember: with 1 the member is 41001, with 2 it is 41002.
    selected->AddArrayMember(0, 46000, {125, true}, nullptr, L"", L"");
    index->SetValue(1);
    EXPECT_EQ(selected->GetMember(0)->GetID(), 41001);
    index->SetValue(2);
    EXPECT_EQ(selected->GetMember(0)->GetID(), 41002);
    // The index parameter itself takes 9 although the array ends at 2, so the failure appears in
    // GetMember and not here.
    index->SetValue(9);
    EXPECT_THROW(selected->GetMember(0), CBaseException);
}

TEST_F(CollectionTest, PathsStepThroughArraysAndRecordsUntilAPrimitive)
{
    EXPECT_EQ(GetParameterByPath(&store, 46000, {}), variables);
    // A step with false is taken literally: element 0 of the array is record 41000, and its key 1
    // is parameter 5, units.
    EXPECT_EQ(GetParameterByPath(&store, 46000, {{0, false}, {1, false}}), units);
    // The first step reads parameter 125, which has not been set and selects element 0. Key 0 of
    // record 41000 is then value, and the step {5, false} is left over.
    EXPECT_EQ(GetParameterByPath(&store, 46000, {{125, true}, {0, false}, {5, false}}), value)
        << "the walk stops at the primitive parameter";
    // The walk may start at a record as well: key 29 gives record 41000, and its key 1 gives
    // units.
    EXPECT_EQ(GetParameterByPath(&store, 41003, {{29, false}, {1, false}}), units);
    // An unknown start id gives null and no exception, so a caller has to test the result.
    EXPECT_EQ(GetParameterByPath(&store, 77, {{0, false}}), nullptr);

    auto* viaPath = Record(41011);
    // The selector is empty and the path does the work: element 2 is record 41002, and its key 3
    // is parameter 5.
    viaPath->AddArrayMember(0, 46000, {}, std::make_shared<MemberPath>(MemberPath{{2, false}, {3, false}}), L"", L"");
    EXPECT_EQ(viaPath->GetMember(0), units);
}

TEST_F(CollectionTest, ValueOperationsAreRefused)
{
    // Member 29 of outer is refused because it is a whole record. The same call on gas works for
    // key 1, where the member is a primitive.
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"data", [&] { gas->GetData(); }},
        {"transmit data", [&] { variables->GetTransmitData(); }},
        {"wrapper", [&] { gas->GetValueWrapper(); }},
        {"value text", [&] { variables->GetEngineeringValue(); }},
        {"unit", [&] { gas->GetUnit(); }},
        {"member data of a record", [&] { outer->GetMemberData(29); }},
    };
    for (const auto& [name, call] : refused) {
        EXPECT_THROW(call(), std::exception) << name;
    }
    // These two queries do answer for a record. The size of 0 lets an array ask its elements for a
    // size without an exception.
    EXPECT_EQ(gas->GetAdditionalDescription(), L"<AdditionalDescription/>");
    EXPECT_EQ(gas->GetTransmitSize(), 0u);
}

TEST_F(CollectionTest, AnArrayOfValuesTakesTheSizeOfItsFirstSizedElement)
{
    CHARTIndexArray values(L"values", &store, 46001);
    values.AddElement(0, 41000, -1, true, L"", L"");
    values.AddElement(1, 4, -1, false, L"", L"");
    // Element 0 is a record of size 0 and is passed over. Element 1 is the one-byte parameter 4,
    // so the result is 1.
    EXPECT_EQ(values.GetTransmitSize(), 1u);
}

TEST(ImageParameter, OnlyItsKindAndPathAreAvailable)
{
    CImageParameter image(L"logo", nullptr, 60000, L"images/logo.png");
    EXPECT_EQ(image.GetKind(), EImage);
    EXPECT_EQ(image.GetImagePath(), L"images/logo.png");
    EXPECT_EQ(image.GetAdditionalDescription(), L"<AdditionalDescription/>");
    EXPECT_THROW(image.GetLabel(), std::exception);
    EXPECT_THROW(image.GetTransmitSize(), std::exception);
}

TEST_F(CollectionTest, EachParameterAnswersForItsClassAsACastDoes)
{
    CImageParameter image(L"logo", nullptr, 60000, L"images/logo.png");
    CParameterBase* const parameters[] = {value, index, gas, outer, variables, &image};
    for (CParameterBase* parameter : parameters) {
        SCOPED_TRACE(parameter->GetID());
        // The As methods must agree with dynamic_cast, null included, so a derived class that
        // answers wrongly shows up here. The mixed list gives them both hits and misses.
        EXPECT_EQ(parameter->AsPrimitive(), dynamic_cast<CPrimitiveParameter*>(parameter));
        EXPECT_EQ(parameter->AsRecord(), dynamic_cast<CStandardCollectionParameter*>(parameter));
        EXPECT_EQ(parameter->AsIndexArray(), dynamic_cast<CHARTIndexArray*>(parameter));
    }
}
