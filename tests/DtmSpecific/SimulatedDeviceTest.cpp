// The content's parameters and commands against the simulated Quillon, through the HART
// communication service and the frame's channel: the simulator is written from the HART layouts
// on its own, so agreeing with it checks the command table's layouts byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/HARTCommunicationService.h"
#include "DeviceModel/model/HartBaseLibraryInterfaces.h"
#include "DeviceModel/initializers/StandardHartParameterInitializer.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DtmSpecific/initializers/CommunicationInitializers.h"
#include "DtmSpecific/initializers/ParameterInitializer.h"
#include "dtm/runtime/errors/BaseException.h"
#include "platform/com/Com.h"
#include "sim/Clock.h"
#include "sim/QuillonDevice.h"
#include "tests/DeviceModel/communication/FrameDoubles.h"
#include "tests/DeviceModel/communication/SimulatedHartLink.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"

namespace {
using namespace hartservicetest;
using namespace std::chrono_literals;

// Joins a store with the full content to the simulated device. The service sends its commands over
// the link, and the tests compare the bytes in the store with those the device holds.
class ContentOnDevice : public testing::Test {
protected:
    void SetUp() override
    {
        // CoInitialize returns S_FALSE when COM is already set up on the thread, so asking for
        // S_OK also shows that an earlier test balanced its calls.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        link.emplace(device, 1000ms);
        registry.AddVirtualMemory(&online, 2);
        registry.SelectVirtualMemory(2);
        // The standard parameters must come first: the content's initializer needs parameter 0 and
        // throws without it.
        CStandardHartParameterInitializer(&online, &services, nullptr).Initialize();
        CParameterInitializer(&online, &services, nullptr).Initialize();
        // Fills the service's own assembler and selector, without which it would know no command
        // for any parameter.
        CCommandInitializer(service.GetCommandAssembler(), service.GetCommandSelector()).Initialize();
        libraryInterfaces.emplace(&link->access, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        service.SetLibraryInterfaces(&*libraryInterfaces);
    }
    void TearDown() override
    {
        // The link is created after COM starts and must be gone before COM ends; holding it in an
        // optional makes both moments explicit.
        link.reset();
        CoUninitialize();
    }

    CPrimitiveParameter* Find(std::int32_t id) { return online.FindPrimitiveParameter(id); }
    // The value as it goes on the wire: numbers most significant byte first, texts and dates as
    // stored.
    std::vector<std::uint8_t> StoreBytes(std::int32_t id)
    {
        const CPrimitiveParameter* parameter = Find(id);
        const std::uint8_t* data = parameter->GetTransmitData();
        std::vector<std::uint8_t> bytes(data, data + parameter->GetTransmitSize());
        // Relies on the order of the value types: those before EPackedAscii are numbers, stored
        // least significant byte first. A two-byte 0x6039 lies in memory as 39 60 and is turned
        // into 60 39.
        if (parameter->GetValueType() < EPackedAscii) std::reverse(bytes.begin(), bytes.end());
        return bytes;
    }
    // What an upload reads: every readable parameter through its read command. Returns the count.
    std::size_t ReadAll()
    {
        std::size_t read = 0;
        for (std::int32_t id : online.GetReadableParameterIds()) {
            // Readable parameters without a read command can't be fetched from the device, so they
            // are left out and not counted.
            if (!service.GetCommandSelector()->HasReadCommand(id)) continue;
            service.ReadParameter(id);
            EXPECT_TRUE(Find(id)->IsValueValid()) << id;
            EXPECT_EQ(StoreBytes(id), DeviceBytes(id)) << "parameter " << id;
            ++read;
        }
        return read;
    }
    std::vector<std::uint8_t> DeviceBytes(std::int32_t id)
    {
        const sim::Bytes bytes = device->Value(id);
        return {bytes.begin(), bytes.end()};
    }

    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    // Built from the clock, so the clock has to be declared before it.
    std::shared_ptr<sim::QuillonDevice> device = std::make_shared<sim::QuillonDevice>(clock);
    std::optional<SimulatedHartLink> link;
    FakeCommonServices services;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters registry;
    FakeDTM dtm;
    RecordingNotices notices;
    DialogContainer container;
    std::optional<CHartBaseLibraryInterfaces> libraryInterfaces;
    // Declared last because it takes the addresses of the members above: they are constructed
    // before it and destroyed after it.
    CHARTCommunicationService service{&registry, &dtm, &services, &container, &notices};
};

}  // namespace

TEST_F(ContentOnDevice, EveryReadableParameterReadsTheDevicesValue)
{
    // The lower bound keeps the test from passing when most parameters were skipped for want of a
    // read command.
    EXPECT_GE(ReadAll(), 70u);
    // The message is evaluated only when the check fails, and then there is an error, so front()
    // has something to return.
    EXPECT_TRUE(dtm.errors.empty()) << dtm.errors.front();
}

TEST_F(ContentOnDevice, EveryWritableParameterChangesTheDevice)
{
    // Fills the store with the device's values first, so that each write below changes one value
    // in a store that otherwise agrees with the device.
    ReadAll();
    const std::pair<std::int32_t, const wchar_t*> writes[] = {
        {97, L"0"}, {1, L"3"}, {129, L"CHECK GAS LINE A"}, {2, L"QGD-7"}, {130, L"ROOM 4"},
        {131, L"2026-06-24"}, {132, L"654321"}, {124, L"QUILLON LONG TAG"}, {138, L"80"}, {139, L"10"},
        {26, L"3"}, {27, L"14"}, {28, L"35"}, {32, L"12"}, {48, L"1"}, {49, L"1"},
        {53, L"1"}, {18, L"90"},
    };
    std::set<std::int32_t> tested, writable;
    for (const auto& write : writes) tested.insert(write.first);
    for (std::int32_t id : online.GetParameterIds()) {
        auto* parameter = dynamic_cast<CPrimitiveParameter*>(online.LookupParameter(id));
        // Writable means a primitive parameter that is not read-only and has a write command.
        if (parameter && parameter->GetHandling() != EParameterHandlingRead && service.GetCommandSelector()->HasWriteCommand(id))
            writable.insert(id);
    }
    // Equality checks both directions: a new writable parameter fails here until it gets a line in
    // the list above, and so does a listed one that can no longer be written.
    EXPECT_EQ(tested, writable);
    for (const auto& [id, text] : writes) {
        SCOPED_TRACE(id);
        std::wstring error;
        ASSERT_TRUE(Find(id)->SetFromEngineeringValue(text, error)) << error;
        service.WriteParameter(id, false);
        // The device's own copy is compared, so a write that was answered but not carried out
        // would fail.
        EXPECT_EQ(DeviceBytes(id), StoreBytes(id));
    }
    EXPECT_TRUE(dtm.errors.empty()) << dtm.errors.front();
    EXPECT_TRUE(container.requests.empty());
}

TEST_F(ContentOnDevice, ValuesTheDeviceRefusesShowTheirResponseCode)
{
    struct Case {
        sim::ParameterId setting;  // set on the device first
        double settingValue;
        std::int32_t id;
        const wchar_t* value;
        const wchar_t* code;
    };
    // In the first case the device's parameter 12 is set to 50, so writing 80 to 138 lies above it
    // and is answered with code 11.
    const Case cases[] = {
        {12, 50, 138, L"80", L"11"},  // upper range value above the sensor's upper limit
        {94, 1, 129, L"PROTECTED", L"7"},  // write protected
    };
    ReadAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case expects exactly one dialog, so the requests of the case before must be
        // cleared.
        container.requests.clear();
        device->SetNumber(c.setting, c.settingValue);
        // Taken after the setting and before the write, so the comparison below shows that the
        // refused write changed nothing.
        const std::vector<std::uint8_t> before = DeviceBytes(c.id);
        std::wstring error;
        ASSERT_TRUE(Find(c.id)->SetFromEngineeringValue(c.value, error)) << error;
        EXPECT_THROW(service.WriteParameter(c.id, false), CBaseException) << "the refused write fails";
        EXPECT_EQ(DeviceBytes(c.id), before);
        ASSERT_EQ(container.requests.size(), 1u) << "an error code is shown";
        EXPECT_NE(container.requests[0].find(L"messageStop"), std::wstring::npos) << container.requests[0];
        const std::vector<std::wstring> codes = notices.Texts(551);
        ASSERT_FALSE(codes.empty());
        // The notices are not cleared between the cases, so only the last one belongs to this
        // write.
        EXPECT_NE(codes.back().find(std::wstring(L"responseCode=\"") + c.code + L"\""), std::wstring::npos)
            << codes.back();
    }
    // A code outside the enumeration never leaves the DTM.
    std::wstring error;
    EXPECT_FALSE(Find(26)->SetFromEngineeringValue(L"9", error));
}

TEST_F(ContentOnDevice, TheCommandsOnlyMethodsSendAreAnswered)
{
    ReadAll();
    // Kept before the commands run: 36 must copy this reading to the upper range value and 37 must
    // copy it to the lower one.
    const double reading = device->Number(sim::id::snsrValue);
    EXPECT_EQ(service.ExecuteCommand({36, 0}).code, 0);
    EXPECT_FLOAT_EQ(device->Number(sim::id::upperRange_value), reading);
    EXPECT_EQ(service.ExecuteCommand({37, 0}).code, 0);
    EXPECT_FLOAT_EQ(device->Number(sim::id::lowerRange_value), reading);
    EXPECT_EQ(service.ExecuteCommand({41, 0}).code, 0);
    EXPECT_EQ(service.ExecuteCommand({83, 0}).code, 0);
    EXPECT_TRUE(container.requests.empty());

    std::wstring error;
    // Changes the value in the store only; the device learns of it when command 83 carries it. The
    // same command was answered with 0 before, so the new value alone causes the refusal.
    ASSERT_TRUE(Find(147)->SetFromEngineeringValue(L"5", error)) << error;
    EXPECT_EQ(service.ExecuteCommand({83, 0}).code, 17) << "no such device variable";
    // The refusal brings up one dialog, but unlike WriteParameter in the test above ExecuteCommand
    // returns the code and does not throw.
    EXPECT_EQ(container.requests.size(), 1u);
}
