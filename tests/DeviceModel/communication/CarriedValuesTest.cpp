// A write command sends every value of its request: against the simulated Quillon, the values a
// write of the tag carries besides the tag (descriptor and date, HART command 18) reach the device
// only as the device holds them or as the user gave them, never as the store's unread defaults.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/CommunicationRequest.h"
#include "dtm/runtime/errors/BaseException.h"
#include "sim/DeviceParameters.h"
#include "tests/DeviceModel/communication/SimulatedHartTest.h"

namespace hartwritestest {
namespace {

using namespace hartservicetest;

constexpr std::int32_t kTag = 10, kDescriptor = 11, kDate = 12;
constexpr std::uint8_t kReadTexts = 13, kWriteTexts = 18;

class CarriedValues : public SimulatedHartTest {
protected:
    void SetUp() override
    {
        SimulatedHartTest::SetUp();
        store.Numeric(0, EUInt8);
        store.Primitive(store.factory.CreateStringParameter(kTag, L"tag", EPackedAscii, 8));
        store.Primitive(store.factory.CreateStringParameter(kDescriptor, L"descriptor", EPackedAscii, 16));
        store.Primitive(store.factory.CreateDateParameter(kDate, L"date"));
        CCommandAssembler& table = *service.GetCommandAssembler();
        // A warning of the read comes with the read carried out and its values.
        AddCommand(table, kReadTexts, {}, {P(kTag), P(kDescriptor), P(kDate)})
            ->AddResponseCode(std::make_unique<CHARTResponseCode>(8, EResponseMiscWarning, L"update_failure"));
        AddCommand(table, kWriteTexts, {P(kTag), P(kDescriptor), P(kDate)}, {P(kTag), P(kDescriptor), P(kDate)});
        for (std::int32_t id : {kTag, kDescriptor, kDate}) {
            service.GetCommandSelector()->RegisterCommand(id, kReadTexts, 0, false);
            service.GetCommandSelector()->RegisterCommand(id, kWriteTexts, 0, true);
        }
        Connect();
        deviceDescriptor = device->Value(sim::id::descriptor);
        deviceDate = device->Value(sim::id::date);
    }
    std::map<std::uint8_t, unsigned> Commands()
    {
        return static_cast<frame::HartChannel*>(channel.get())->GetStatistics().commands;
    }

    sim::Bytes deviceDescriptor;
    sim::Bytes deviceDate;
};

struct Case {
    const char* name;
    // What the DTM knows before the write, and what the device does.
    std::function<void(CHARTCommunicationService&, TestStore&, sim::QuillonDevice&)> before;
    bool byCommand;                              // a control's request names the command, no value
    std::map<std::uint8_t, unsigned> sent;       // commands of the write, counted
    bool refused;
    bool userDescriptor;  // the device takes the descriptor the user gave
    const wchar_t* said = nullptr;  // what the frame hears first of a refused write
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"NothingReadBefore", [](CHARTCommunicationService&, TestStore&, sim::QuillonDevice&) {}, false, {{kReadTexts, 1}, {kWriteTexts, 1}}, false, false},
    {"ReadEarlier",
     [](CHARTCommunicationService& service, TestStore&, sim::QuillonDevice&) { service.ReadParameter(kDate); },
     false,
     {{kWriteTexts, 1}},
     false,
     false},
    {"DescriptorGivenDateNot",
     [](CHARTCommunicationService&, TestStore& store, sim::QuillonDevice&) {
         store.Set(kDescriptor, L"GIVEN BY USER");
         store.registry.MarkPendingWrite(kDescriptor);
     },
     false,
     {{kReadTexts, 1}, {kWriteTexts, 1}},
     false,
     true},
    // The read the write needs first fails as the device refuses it, with the device's reason.
    {"TheDeviceRefusesTheRead",
     [](CHARTCommunicationService&, TestStore&, sim::QuillonDevice& device) {
         device.InjectFault(sim::Fault::WithResponseCode(16).ForCommand(kReadTexts));
     },
     false,
     {{kReadTexts, 1}},
     true,
     false,
     L"HART command 13, transaction 0 answered with response code 16"},
    {"TheReadBringsAWarningWithItsValues",
     [](CHARTCommunicationService&, TestStore&, sim::QuillonDevice& device) {
         device.InjectFault(sim::Fault::WithResponseCode(8).ForCommand(kReadTexts));
     },
     false,
     {{kReadTexts, 1}, {kWriteTexts, 1}},
     false,
     false},
    // A warning without the data the command brings is an answer cut short: nothing of it is
    // taken, and the write does not go out.
    {"TheReadBringsAWarningAndNoValues",
     [](CHARTCommunicationService&, TestStore&, sim::QuillonDevice& device) {
         device.InjectFault(sim::Fault::Garbled({8, 0}).ForCommand(kReadTexts));
     },
     false,
     {{kReadTexts, 1}},
     true,
     false,
     L"The command could not be exchanged with the device."},
    {"ACommandRequestNamesNoValue", [](CHARTCommunicationService&, TestStore&, sim::QuillonDevice&) {}, true, {{kReadTexts, 1}, {kWriteTexts, 1}}, false, false},
};

class CarriedValuesTable : public CarriedValues, public ::testing::WithParamInterface<Case> {};

TEST_P(CarriedValuesTable, ReachTheDeviceAsItHoldsThemOrAsTheUserGaveThem)
{
    const Case& c = GetParam();
    const sim::Bytes deviceTag = device->Value(sim::id::tag);
    c.before(service, store, *device);
    const auto before = Commands();
    if (!c.byCommand) store.Set(kTag, L"NEWTAG");
    try {
        if (c.byCommand) {
            CCommunicationRequest request(ECommunicationExecuteCommand,
                                          _bstr_t(L"<CommandIdentifier commandNumber='18' commandTransaction='0'/>"), L"");
            service.HandleCommunicationRequest(&request);
        } else {
            service.WriteParameter(kTag, false);
        }
        EXPECT_FALSE(c.refused) << "the write went out";
    } catch (const CBaseException& error) {
        EXPECT_TRUE(c.refused) << WideToUtf8(error.GetDescription().str());
    }
    std::map<std::uint8_t, unsigned> sent;
    for (const auto& [command, count] : Commands()) {
        const auto earlier = before.find(command);
        if (const unsigned now = count - (earlier == before.end() ? 0 : earlier->second)) sent[command] = now;
    }
    EXPECT_EQ(sent, c.sent);

    const sim::Bytes descriptor = device->Value(sim::id::descriptor);
    if (c.userDescriptor) {
        EXPECT_NE(descriptor, deviceDescriptor) << "the device takes the descriptor the user gave";
        EXPECT_EQ(store.Get(kDescriptor).substr(0, 13), L"GIVEN BY USER");
    } else {
        EXPECT_EQ(descriptor, deviceDescriptor) << "the device keeps its descriptor";
    }
    EXPECT_EQ(device->Value(sim::id::date), deviceDate) << "the device keeps its date";
    if (c.refused || c.byCommand) {
        EXPECT_EQ(device->Value(sim::id::tag), deviceTag) << "the device keeps its tag";
    } else {
        EXPECT_NE(device->Value(sim::id::tag), deviceTag) << "the device takes the new tag";
        EXPECT_EQ(store.Get(kTag).substr(0, 6), L"NEWTAG") << "the read before the write kept the new tag";
    }
    if (c.refused) {
        ASSERT_FALSE(dtm.errors.empty());
        EXPECT_NE(dtm.errors.front().find(c.said), std::wstring::npos) << WideToUtf8(dtm.errors.front());
    }
}

INSTANTIATE_TEST_SUITE_P(Write, CarriedValuesTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace hartwritestest
