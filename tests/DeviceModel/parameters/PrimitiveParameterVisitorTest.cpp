// Accept hands each class of primitive parameter to the visitor's function for that class; an
// index is a number and a date falls to the function for every other class.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"

namespace {

// Notes which overload of Visit was called, so a test can tell where Accept led. The test builds
// parameters of several kinds with the real factory in one store, lets each accept a new visitor
// and compares the noted word with the expected one. A kind without an overload of its own lands
// in the one for the common base class.
class NamingVisitor : public IPrimitiveParameterVisitor {
public:
    void Visit(CNumericParameter&) override { visited = L"numeric"; }
    void Visit(CEnumParameter&) override { visited = L"enumeration"; }
    void Visit(CBitEnumParameter&) override { visited = L"bits"; }
    void Visit(CStringParameter&) override { visited = L"text"; }
    void Visit(CPrimitiveParameter&) override { visited = L"other"; }

    std::wstring visited;
};

TEST(PrimitiveParameterVisitor, EachClassReachesItsFunction)
{
    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    CParameterFactory factory{&store, &services};
    // Pairs a way to create a parameter with the word the visitor should note. Float and integer
    // numbers share one overload, as do ASCII and octet strings.
    const struct {
        std::function<CParameterBase*(std::int32_t)> create;
        const wchar_t* visited;
    } cases[] = {
        {[&](std::int32_t id) { return factory.CreateNumericParameter(id, L"n", EFloat); }, L"numeric"},
        {[&](std::int32_t id) { return factory.CreateNumericParameter(id, L"n", EUInt16); }, L"numeric"},
        {[&](std::int32_t id) { return factory.CreateIndexParameter(id, L"i", 1, 46000); }, L"numeric"},
        {[&](std::int32_t id) { return factory.CreateEnumParameter(id, L"e", EEnum8); }, L"enumeration"},
        {[&](std::int32_t id) { return factory.CreateBitEnumParameter(id, L"b", EBitEnum8); }, L"bits"},
        {[&](std::int32_t id) { return factory.CreateStringParameter(id, L"s", EAscii, 8); }, L"text"},
        {[&](std::int32_t id) { return factory.CreateStringParameter(id, L"s", EOctetString, 4); }, L"text"},
        {[&](std::int32_t id) { return factory.CreateDateParameter(id, L"d"); }, L"other"},
    };
    // All cases share one store, so the id goes up with each case; it also names the failing case
    // in the messages.
    std::int32_t id = 1;
    for (const auto& c : cases) {
        // The create functions return the general base class, which has to be narrowed before
        // Accept is called. A null result ends the test at the next line, before it is used.
        auto* primitive = dynamic_cast<CPrimitiveParameter*>(c.create(id));
        ASSERT_NE(primitive, nullptr) << id;
        // A new visitor starts with an empty word, so an Accept that calls nothing fails the
        // comparison instead of passing on the previous word.
        NamingVisitor visitor;
        primitive->Accept(visitor);
        EXPECT_EQ(visitor.visited, c.visited) << id;
        ++id;
    }
}

}  // namespace
