// What the real Quillon DTM sends when its online control writes a value that a HART command
// carries with others, what becomes of the DTM's own address when the device's changes, and what
// an online printout reads: each against the simulated device, whose state shows the outcome.
#include <gtest/gtest.h>

#include <map>

#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/dtm/device/ControlAccessFixture.h"

namespace controlapitest {
namespace {

constexpr LONG kPollingAddress = 1;

class DeviceWrites : public ControlAccess {
protected:
    // Writes the polling address through the online control and waits for the device's answer
    // (its value is not read otherwise).
    void WriteAddress(const std::wstring& value)
    {
        ASSERT_EQ(SetValue(kOnlineKind, kPollingAddress, value), L"");
        const std::size_t mark = online->Count();
        ASSERT_TRUE(Write(kPollingAddress));
        ASSERT_GE(online->WaitFor(100, mark, L"1"), 0) << LogText();
    }
    std::wstring Parameters(const ComPtr<IDtm>& which = nullptr)
    {
        BSTR text = nullptr;
        EXPECT_EQ(As<IDtmParameter>(which)->GetParameters(_bstr_t(L""), &text), S_OK);
        return Text(_bstr_t(text, false).GetBSTR());
    }
};

// A write through the online control of a value whose command carries others: the device takes
// the value and keeps every other value the command carries, which the DTM had not read before
// the write. The device starts with values that differ from the DTM's defaults.
struct WriteRow {
    const char* name;
    LONG parameter;
    const wchar_t* value;
    sim::ParameterId written;
    double held;  // what the device holds of it afterwards; -1: the text ROOM-7
    std::vector<sim::ParameterId> kept;
};

void PrintTo(const WriteRow& row, std::ostream* out) { *out << row.name; }

const WriteRow kWriteRows[] = {
    {"UpperRangeValue", 138, L"50", sim::id::upperRange_value, 50, {sim::id::snsrUnits, sim::id::lowerRange_value}},
    {"LowerRangeValue", 139, L"5", sim::id::lowerRange_value, 5, {sim::id::snsrUnits, sim::id::upperRange_value}},
    {"Descriptor", kDescriptor, L"ROOM-7", sim::id::descriptor, -1, {sim::id::tag, sim::id::date}},
    {"PollingAddress", kPollingAddress, L"3", sim::id::polling_address, 3, {sim::id::loop_current_mode}},
};

class CarriedWrites : public DeviceWrites, public ::testing::WithParamInterface<WriteRow> {};

TEST_P(CarriedWrites, TheDeviceKeepsEveryOtherValueTheCommandCarries)
{
    const WriteRow& row = GetParam();
    device->SetNumber(sim::id::lowerRange_value, 10);
    device->SetValue(sim::id::date, sim::EncodeDate({15, 6, 2023}));
    device->SetValue(sim::id::tag, sim::PackAscii("SIM-TAG", 8));
    device->SetNumber(sim::id::loop_current_mode, 1);
    std::map<sim::ParameterId, sim::Bytes> before;
    for (const sim::ParameterId id : row.kept) before[id] = device->Value(id);
    RegisterBoth();
    GoOnline();

    ASSERT_EQ(SetValue(kOnlineKind, row.parameter, row.value), L"");
    ASSERT_TRUE(Write(row.parameter));
    // The command that writes it sends the others along: once the device holds it, they went too.
    EXPECT_TRUE(WaitUntil([&] {
        return row.held >= 0 ? device->Number(row.written) == row.held
                             : sim::UnpackAscii(device->Value(row.written)).rfind("ROOM-7", 0) == 0;
    })) << LogText();
    for (const sim::ParameterId id : row.kept) EXPECT_EQ(device->Value(id), before[id]) << "device value " << id;
    EXPECT_TRUE(frame->CallsOf(L"OnErrorMessage").empty()) << WideToUtf8(frame->CallsOf(L"OnErrorMessage").front());
}

INSTANTIATE_TEST_SUITE_P(Online, CarriedWrites, ::testing::ValuesIn(kWriteRows),
                         [](const ::testing::TestParamInfo<WriteRow>& row) { return std::string(row.param.name); });

// The online polling address is the DTM's own bus address: it is not asked of the device, and a
// write of it moves the device and the DTM's address with it, which the stored DTM keeps: loaded
// again, it finds the device at its new address.
TEST_F(DeviceWrites, TheDtmsAddressFollowsTheDevicesAndTheStoredDtmFindsIt)
{
    RegisterBoth();
    GoOnline();
    {
        IParameters* stores = Model().GetParameters();
        CAutoLock lock(stores->GetLock());
        EXPECT_FALSE(stores->GetVirtualMemory(kOnlineKind)->GetParameter(kPollingAddress)->GetReadFromDevice());
        EXPECT_TRUE(stores->GetVirtualMemory(kOfflineKind)->GetParameter(kPollingAddress)->GetReadFromDevice());
    }
    const unsigned loopReads = Sent(7);
    EXPECT_FALSE(Read(kPollingAddress)) << "no read of the DTM's own address is asked of the device";
    EXPECT_EQ(Sent(7), loopReads);
    EXPECT_EQ(frame::SlaveAddressOf(Parameters()), L"0");

    const std::size_t changes = frame->CallsOf(L"OnParameterChanged").size();
    const std::size_t saveRequests = frame->CallsOf(L"SaveRequest").size();
    WriteAddress(L"3");
    EXPECT_EQ(device->Number(sim::id::polling_address), 3);
    EXPECT_EQ(frame::SlaveAddressOf(Parameters()), L"3") << "the DTM's address follows the device's";
    EXPECT_EQ(ValueOf(Description(kOfflineKind, kPollingAddress)), L"3") << "the offline data set too";
    // The frame may hear of it after the control has its notice of the value.
    EXPECT_TRUE(WaitUntil([&] { return frame->CallsOf(L"OnParameterChanged").size() > changes; }))
        << "the frame hears of it";

    // The frame saves when the DTM asks it to: after the DTM published the new address.
    ASSERT_TRUE(WaitUntil([&] { return frame->CallsOf(L"SaveRequest").size() > saveRequests; })) << LogText();
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return As<IPersistStreamInit>()->Save(stream.get(), TRUE) == S_OK; }));
    ReleaseAsAFrame();
    channel->Close();
    channel = nullptr;
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    dtm = CreateConfigured(stream.get());
    ASSERT_TRUE(dtm);
    EXPECT_EQ(frame::SlaveAddressOf(Parameters()), L"3");
    online = Make<ScriptedControl>();
    offline = Make<ScriptedControl>();
    RegisterBoth();
    GoOnline();
    EXPECT_EQ(ValueOf(Description(kOnlineKind, kPollingAddress)), L"3");
}

// A device that refuses the new address keeps the old one, and so does the DTM.
TEST_F(DeviceWrites, AnAddressTheDeviceRefusesLeavesTheDtmsAddress)
{
    RegisterBoth();
    GoOnline();
    device->InjectFault(sim::Fault::WithResponseCode(7).ForCommand(6));
    WriteAddress(L"4");
    EXPECT_EQ(device->Number(sim::id::polling_address), 0);
    EXPECT_EQ(frame::SlaveAddressOf(Parameters()), L"0");
}

// An online printout shows the device as it is now: a value read before it is read again. (The
// descriptor's read command answers with no value measured in a unit, so no unit read sends it.)
TEST_F(DeviceWrites, AnOnlinePrintoutReadsAgainWhatWasReadBeforeIt)
{
    RegisterBoth();
    GoOnline();
    auto* commands = dynamic_cast<ICommandBasedCommunication*>(Model().GetCommunicationService());
    ASSERT_TRUE(commands);
    const auto readCommand = static_cast<std::uint8_t>(
        commands->GetCommandSelector()->GetCommandIdentifierForParameter(kDescriptor, false).GetCommandNumber());
    const std::size_t mark = online->Count();
    ASSERT_TRUE(Read(kDescriptor, VARIANT_TRUE));
    ASSERT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_FALSE(Read(kDescriptor)) << "the read optimizer counts it as read";
    const unsigned before = Sent(readCommand);
    const std::wstring printout = Documentation(3);
    ASSERT_NE(printout.find(L"GAS DETECTOR"), std::wstring::npos) << "the printout shows the descriptor\n"
                                                                   << WideToUtf8(printout);
    EXPECT_EQ(Sent(readCommand), before + 1) << "the printout read the descriptor again";
}

}  // namespace
}  // namespace controlapitest
