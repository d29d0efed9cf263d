// A small online store of the tests' own, built with the parameter factory, and a command table
// over it: enough of a device model for the command coding, selection and services.
#pragma once

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/HARTCommand.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"

namespace hartservicetest {

// One response or request item of a test command.
struct Item {
    // The kind decides how id is understood and which add call AddCommand makes. Tests fill this
    // struct by position, as in {Item::Indexed, 100, 0, 0, path}, so the order of the fields must
    // not change.
    enum Kind { Parameter, Constant, Indexed } kind = Parameter;
    std::int32_t id = 0;  // parameter id, constant byte or root id
    std::uint32_t mask = 0;
    std::int32_t width = 0;
    // Used for Indexed items: the steps from the root id to the member that takes the value.
    MemberPath path = {};
};

// Bundles one parameter memory with the registry that finds its parameters and the factory that
// fills it. Create a parameter with Numeric before calling Find, Set or Get for its id.
class TestStore {
public:
    TestStore()
    {
        registry.AddVirtualMemory(&online, 2);
        // Selecting the memory just added under 2 lets the registry search there, so Find sees
        // what the factory created.
        registry.SelectVirtualMemory(2);
        online.SetUIManager(&controls);
    }

    CPrimitiveParameter* Numeric(std::int32_t id, std::int32_t valueType)
    {
        // The name is built from the id, so parameter 5 is called p5; some tests look for that
        // name in error texts.
        return Primitive(factory.CreateNumericParameter(id, L"p" + std::to_wstring(id), valueType));
    }
    CPrimitiveParameter* Primitive(CParameterBase* parameter)
    {
        auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
        EXPECT_NE(primitive, nullptr);
        return primitive;
    }
    CPrimitiveParameter* Find(std::int32_t id) { return registry.FindPrimitiveParameter(id); }
    void Set(std::int32_t id, const std::wstring& text)
    {
        std::wstring error;
        // ASSERT leaves Set alone and not the calling test, which goes on with the failure
        // recorded.
        ASSERT_TRUE(Find(id)->SetFromEngineeringValue(text, error)) << id << ": " << error;
    }
    std::wstring Get(std::int32_t id) { return Find(id)->GetEngineeringValue(); }

    // The order is needed: the memory takes the address of the services and the factory that of
    // the memory, so each must be declared before its user.
    FakeCommonServices services;
    RecordingUIManager controls;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters registry;
    CParameterFactory factory{&online, &services};
};

// Files a command with transaction 0 holding the items.
inline CHARTCommand* AddCommand(CCommandAssembler& assembler, std::uint32_t number,
                                std::initializer_list<Item> request, std::initializer_list<Item> response)
{
    // A new command already has transaction 0, so the items below can be added to it directly. On
    // success the assembler takes the command over, and the pointer returned is for further setup.
    auto* command = new CHARTCommand(number);
    for (const Item& item : request) {
        // Request items are constants or plain parameters here; a path has a meaning on the
        // response side alone.
        if (item.kind == Item::Constant) command->AddRequestConstant(static_cast<std::uint8_t>(item.id), 0);
        else command->AddRequestParameter(item.id, 0, item.mask, -1, item.width);
    }
    for (const Item& item : response) {
        if (item.kind == Item::Constant) command->AddResponseConstant(static_cast<std::uint8_t>(item.id), 0);
        else if (item.kind == Item::Indexed) command->AddResponseIndexedParameter(item.id, item.path, 0, item.mask, -1, item.width);
        else command->AddResponseParameter(item.id, 0, item.mask, -1, item.width);
    }
    EXPECT_TRUE(assembler.AddCommand(command, static_cast<std::int32_t>(number)));
    return command;
}

// Shorthand for a plain parameter item. Mask and width default to 0, which suits items without a
// bit mask or a width of their own.
inline Item P(std::int32_t id, std::uint32_t mask = 0, std::int32_t width = 0)
{
    return {Item::Parameter, id, mask, width, {}};
}
// Shorthand for a constant byte. The value travels in the id field and is narrowed back to one
// byte when it is added.
inline Item K(std::uint8_t byte)
{
    return {Item::Constant, byte, 0, 0, {}};
}

}  // namespace hartservicetest
