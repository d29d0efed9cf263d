// The factory: every type by its value-type code, registration in the store and the name
// lookup, the buffer layout following the order of creation, and the codes it does not create.
#include <gtest/gtest.h>

#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/DateParameters.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IndexParameters.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"

namespace {

// Creates parameters through the factory and checks what each call leaves behind in three places:
// the store's registry, its byte buffer and the name lookup of the common services. A successful
// call returns the registered object and extends the buffer by the value's size, so creation order
// fixes the offsets. A refused call must leave all three untouched. The tests measure buffer
// length before and after creation to tell these outcomes apart.
class FactoryTest : public testing::Test {
protected:
    std::uint32_t Length() { return store.GetBuffer(false)->GetLength(); }

    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    // Declared last because it takes the addresses of both members above, and so it is also
    // destroyed first.
    CParameterFactory factory{&store, &services};
};

// Each instantiation is an ordinary function with the signature that the table's isExpected column
// stores. The cast also accepts classes derived from Expected, so the table compares the
// value-type code separately.
template <class Expected>
bool Is(CParameterBase* parameter)
{
    return dynamic_cast<Expected*>(parameter) != nullptr;
}

}  // namespace

TEST_F(FactoryTest, EveryCodeCreatesItsClassWithItsSize)
{
    struct Case {
        std::int32_t code;
        // Takes the id as an argument because it is only chosen when the row runs, whereas the
        // code and length are bound when the table is built.
        std::function<CParameterBase*(CParameterFactory&, std::int32_t)> create;
        std::function<bool(CParameterBase*)> isExpected;
        std::uint32_t size;
    };
    auto numeric = [](std::int32_t code) {
        // Captures the code by value: the outer call has returned by the time the row runs, so a
        // reference would dangle.
        return [code](CParameterFactory& f, std::int32_t id) { return f.CreateNumericParameter(id, L"n", code); };
    };
    auto enumeration = [](std::int32_t code) {
        return [code](CParameterFactory& f, std::int32_t id) { return f.CreateEnumParameter(id, L"e", code); };
    };
    auto bits = [](std::int32_t code) {
        return [code](CParameterFactory& f, std::int32_t id) { return f.CreateBitEnumParameter(id, L"b", code); };
    };
    auto text = [](std::int32_t code, std::uint32_t length) {
        return [code, length](CParameterFactory& f, std::int32_t id) {
            return f.CreateStringParameter(id, L"s", code, length);
        };
    };
    // Unlike its neighbours this takes a width in bytes, not a type code; the table's first column
    // still holds the code that the finished parameter must report.
    auto index = [](std::int32_t width) {
        return [width](CParameterFactory& f, std::int32_t id) { return f.CreateIndexParameter(id, L"i", width, 46000); };
    };
    // Sizes are in bytes and include no padding, so 24-bit types take 3. Packed ASCII uses 6 bits
    // per character: 8 * 6 = 48 bits = 6 bytes. The bit string's length counts bits, so 16 gives 2
    // bytes, while ASCII and octet strings take one byte per unit.
    const Case cases[] = {
        {EUInt8, numeric(EUInt8), Is<CUInt8Parameter>, 1},
        {EUInt16, numeric(EUInt16), Is<CUInt16Parameter>, 2},
        {EUInt24, numeric(EUInt24), Is<CUInt24Parameter>, 3},
        {EUInt32, numeric(EUInt32), Is<CUInt32Parameter>, 4},
        {EInt8, numeric(EInt8), Is<CInt8Parameter>, 1},
        {EInt16, numeric(EInt16), Is<CInt16Parameter>, 2},
        {EInt24, numeric(EInt24), Is<CInt24Parameter>, 3},
        {EInt32, numeric(EInt32), Is<CInt32Parameter>, 4},
        {EFloat, numeric(EFloat), Is<CFloatParameter>, 4},
        {EDouble, numeric(EDouble), Is<CDoubleParameter>, 8},
        {EEnum8, enumeration(EEnum8), Is<CEnum8Parameter>, 1},
        {EEnum16, enumeration(EEnum16), Is<CEnum16Parameter>, 2},
        {EEnum24, enumeration(EEnum24), Is<CEnum24Parameter>, 3},
        {EEnum32, enumeration(EEnum32), Is<CEnum32Parameter>, 4},
        {EBitEnum8, bits(EBitEnum8), Is<CBitEnum8Parameter>, 1},
        {EBitEnum16, bits(EBitEnum16), Is<CBitEnum16Parameter>, 2},
        {EBitEnum24, bits(EBitEnum24), Is<CBitEnum24Parameter>, 3},
        {EBitEnum32, bits(EBitEnum32), Is<CBitEnum32Parameter>, 4},
        {EIndex8, index(1), Is<CIndex8Parameter>, 1},
        {EIndex16, index(2), Is<CIndex16Parameter>, 2},
        {EIndex24, index(3), Is<CIndex24Parameter>, 3},
        {EIndex32, index(4), Is<CIndex32Parameter>, 4},
        {EPackedAscii, text(EPackedAscii, 8), Is<CStringPackedAsciiParameter>, 6},
        {EAscii, text(EAscii, 32), Is<CStringAsciiParameter>, 32},
        {EBitString, text(EBitString, 16), Is<CStringBitStringParameter>, 2},
        {EOctetString, text(EOctetString, 3), Is<COctetStringParameter>, 3},
        {EDate, [](CParameterFactory& f, std::int32_t id) { return f.CreateDateParameter(id, L"d"); },
         Is<CDateParameter>, 3},
    };
    std::int32_t id = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(GetValueTypeName(c.code).c_str());
        // Read before creation, because the new value must start exactly where the buffer ended.
        const std::uint32_t before = Length();
        CParameterBase* parameter = c.create(factory, id);
        // Stops the test on null, since the lines below dereference the pointer.
        ASSERT_NE(parameter, nullptr);
        EXPECT_TRUE(c.isExpected(parameter));
        EXPECT_EQ(store.GetParameter(id), parameter);
        EXPECT_EQ(static_cast<CPrimitiveParameter*>(parameter)->GetValueType(), c.code);
        EXPECT_EQ(static_cast<CPrimitiveParameter*>(parameter)->GetValueWrapper()->GetOffset(), before);
        EXPECT_EQ(Length() - before, c.size);
        // Moves to a fresh id for the next row, because an id already registered would be refused.
        ++id;
    }
}

TEST_F(FactoryTest, CodesWithoutAClassCreateNothing)
{
    const std::int32_t numeric[] = {14, 17, 22, 25, 40, 60, 0};
    for (std::int32_t code : numeric) {
        EXPECT_EQ(factory.CreateNumericParameter(4, L"n", code), nullptr) << code;
    }
    // The enum and bit enum families are not interchangeable: each creator rejects the other's
    // code although both are 8 bits wide.
    EXPECT_EQ(factory.CreateEnumParameter(4, L"e", EBitEnum8), nullptr);
    EXPECT_EQ(factory.CreateBitEnumParameter(4, L"b", EEnum8), nullptr);
    EXPECT_EQ(factory.CreateStringParameter(4, L"s", ETime, 4), nullptr);
    // Index widths run from 1 to 4 bytes; 5 and 0 probe just outside both ends.
    EXPECT_EQ(factory.CreateIndexParameter(4, L"i", 5, 46000), nullptr);
    EXPECT_EQ(factory.CreateIndexParameter(4, L"i", 0, 46000), nullptr);
    // Id 4 was used for each attempt and is still free, so the refusals came from the code or
    // width and not from a duplicate id.
    EXPECT_EQ(store.GetParameterCount(), 0);
    EXPECT_EQ(Length(), 0u);
    EXPECT_FALSE(services.lookup.HasID(4));
}

TEST_F(FactoryTest, TheBufferLayoutFollowsTheOrderOfCreation)
{
    auto* first = factory.CreateNumericParameter(4, L"a", EUInt8);
    auto* second = factory.CreateNumericParameter(5, L"b", EInt16);
    EXPECT_EQ(static_cast<CPrimitiveParameter*>(first)->GetValueWrapper()->GetOffset(), 0u);
    // The 16-bit value starts at byte 1, directly after the 8-bit one. Values are packed without
    // alignment, so inserting a parameter shifts the offset of those created after it.
    EXPECT_EQ(static_cast<CPrimitiveParameter*>(second)->GetValueWrapper()->GetOffset(), 1u);
    // The factory picks a display format by signedness, %u or %d, and leaves a float's empty so
    // that default formatting applies.
    EXPECT_EQ(static_cast<CNumericParameter*>(first)->GetOptions()->GetDisplayFormat(), L"%u");
    EXPECT_EQ(static_cast<CNumericParameter*>(second)->GetOptions()->GetDisplayFormat(), L"%d");
    auto* floating = static_cast<CNumericParameter*>(factory.CreateNumericParameter(6, L"c", EFloat));
    EXPECT_EQ(floating->GetOptions()->GetDisplayFormat(), L"");
}

TEST_F(FactoryTest, TheSameCallsOnTwoStoresGiveTheSameLayout)
{
    CVirtualMemory offline(nullptr, nullptr, L"OfflineParameters", false);
    CParameterFactory offlineFactory(&offline, nullptr);
    // Runs one sequence against both stores. Each should end with 4 + 1 + 10 + 3 = 18 bytes.
    // Reordering the calls for one store alone would move its offsets and break the match that the
    // comparison below relies on.
    for (CParameterFactory* f : {&factory, &offlineFactory}) {
        f->CreateNumericParameter(4, L"snsrValue", EFloat);
        f->CreateEnumParameter(5, L"snsrUnits", EEnum8);
        f->CreateStringParameter(6, L"snsrType", EAscii, 10);
        f->CreateDateParameter(47, L"lastCalDate");
    }
    EXPECT_TRUE(store.GetBuffer(false)->IsEqual(*offline.GetBuffer(false)));
    EXPECT_EQ(store.GetParameterIds(), offline.GetParameterIds());
}

TEST_F(FactoryTest, NamesEnterTheLookupExceptEmptyNumericNamesAndOctetStrings)
{
    // An empty name keeps numeric and index parameters out of the lookup. The octet string further
    // down has a name and is left out all the same.
    factory.CreateNumericParameter(4, L"", EUInt8);
    factory.CreateIndexParameter(5, L"", 1, 46000);
    factory.CreateStringParameter(6, L"octets", EOctetString, 2);
    factory.CreateStringParameter(7, L"longTag", EAscii, 32);
    factory.CreateEnumParameter(8, L"snsrUnits", EEnum8);
    factory.CreateCollection(41000, L"gasSnsr");
    factory.CreateIndexArray(46000, L"deviceVariables");
    // All seven objects are in the store, collection and index array included, so absence from the
    // lookup does not mean absence from the store.
    EXPECT_EQ(store.GetParameterCount(), 7);
    EXPECT_FALSE(services.lookup.HasID(4));
    EXPECT_FALSE(services.lookup.HasID(5));
    EXPECT_FALSE(services.lookup.HasID(6));
    EXPECT_EQ(services.lookup.GetIDForName(L"longTag"), 7);
    EXPECT_EQ(services.lookup.GetIDForName(L"snsrUnits"), 8);
    EXPECT_EQ(services.lookup.GetIDForName(L"gasSnsr"), 41000);
    EXPECT_EQ(services.lookup.GetIDForName(L"deviceVariables"), 46000);
}

TEST_F(FactoryTest, WithoutCommonServicesParametersAreStillRegistered)
{
    // Null services mean there is no lookup to enter names in; creation and registration must not
    // depend on it.
    CParameterFactory bare(&store, nullptr);
    EXPECT_NE(bare.CreateNumericParameter(4, L"a", EUInt8), nullptr);
    EXPECT_NE(bare.CreateStringParameter(5, L"b", EPackedAscii, 8), nullptr);
    EXPECT_NE(bare.CreateCollection(41000, L"c"), nullptr);
    EXPECT_EQ(store.GetParameterCount(), 3);
}

TEST_F(FactoryTest, StringsAndDatesGetTheirInitialValues)
{
    auto* date = factory.CreateDateParameter(47, L"lastCalDate");
    EXPECT_EQ(date->GetEngineeringValue(), L"2013-01-01");
    auto* bits = factory.CreateStringParameter(48, L"bits", EBitString, 8);
    // One character stands for one bit, so a length of 8 starts as eight zeros.
    EXPECT_EQ(bits->GetEngineeringValue(), L"00000000");
}

TEST_F(FactoryTest, ASecondIdIsRefusedWithoutAClaimOnTheBuffer)
{
    auto* first = factory.CreateNumericParameter(4, L"snsrValue", EFloat);
    // Taken after the first creation, when the float occupies 4 bytes. The refused calls would
    // have added 4 and 32 bytes if space were claimed before the id is checked.
    const std::uint32_t length = Length();
    EXPECT_EQ(factory.CreateNumericParameter(4, L"again", EUInt32), nullptr);
    EXPECT_EQ(factory.CreateStringParameter(4, L"again", EAscii, 32), nullptr);
    EXPECT_EQ(store.GetParameter(4), first);
    EXPECT_EQ(Length(), length);
    EXPECT_FALSE(services.lookup.HasName(L"again"));
    // One entry for each refusal and none for the successful creation before them.
    EXPECT_EQ(services.logger.entries.size(), 2u);
    auto* next = factory.CreateNumericParameter(5, L"next", EUInt8);
    // The next parameter starts right at the old end, which confirms that the refused calls left
    // no gap.
    EXPECT_EQ(static_cast<CPrimitiveParameter*>(next)->GetValueWrapper()->GetOffset(), length);
}

TEST_F(FactoryTest, APackedAsciiLengthThatIsNoMultipleOfFourFailsBeforeRegistration)
{
    // Four 6-bit characters fill three bytes, so lengths must come in fours: 10 characters would
    // need 60 bits, or 7.5 bytes. This case throws, whereas an unknown code or a duplicate id
    // returns null, so callers have two kinds of failure to handle.
    EXPECT_THROW(factory.CreateStringParameter(2, L"tag", EPackedAscii, 10), std::range_error);
    EXPECT_EQ(store.GetParameterCount(), 0);
    EXPECT_EQ(Length(), 0u);
}
