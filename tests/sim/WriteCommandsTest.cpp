// Commands that change the device: what each stores, what the device refuses and with which
// response code, the configuration-changed flag and write protection.
#include <gtest/gtest.h>

#include <functional>

#include "tests/sim/SimTestSupport.h"

namespace {
using simtest::SimDevice;
using simtest::Spaced;
namespace id = sim::id;
namespace status = sim::status;

// One write and the read that proves it was stored. The echo and the read-back are separate
// because they can differ: command 188 answers without data, and its A5 shows only in command 144.
struct RoundTrip {
    const char* what;
    std::uint8_t write;
    const char* request;
    const char* echo;  // the write's response data
    std::uint8_t read;
    const char* readRequest;
    const char* readBack;
};

// In the old one-byte form of command 6 the address decides the loop mode: 05 gives 05 00 and 00
// gives 00 01. Command 35 takes the unit, then the upper and the lower value, here 50 and 10.
// Where command 0 reads a value back, its change counter is already 0001, because the write itself
// was counted.
const RoundTrip kRoundTrips[] = {
    {"polling address and loop mode", 6, "05 00", "05 00", 7, "", "05 00"},
    {"polling address alone, old form", 6, "05", "05 00", 7, "", "05 00"},
    {"polling address 0 alone keeps the loop", 6, "00", "00 01", 7, "", "00 01"},
    {"message", 17, "4C9355 301505 120455 24C30F 3A01C1 4E0105 5050D4 000000",
     "4C9355 301505 120455 24C30F 3A01C1 4E0105 5050D4 000000", 12, "",
     "4C9355 301505 120455 24C30F 3A01C1 4E0105 5050D4 000000"},
    {"tag, descriptor, date", 18, "514B71 C31820  045555 555555 555555 555555  1D 02 7C",
     "514B71 C31820  045555 555555 555555 555555  1D 02 7C", 13, "",
     "514B71 C31820  045555 555555 555555 555555  1D 02 7C"},
    {"final assembly number", 19, "0A0B0C", "0A0B0C", 16, "", "0A0B0C"},
    {"long tag", 22, "4142430000000000000000000000000000000000000000000000000000000000", "4142430000000000000000000000000000000000000000000000000000000000", 20, "", "4142430000000000000000000000000000000000000000000000000000000000"},
    {"range values", 35, "A1 42480000 41200000", "A1 42480000 41200000", 15, "",
     "00 00 A1 42480000 41200000 40000000 00 FA 00"},
    {"response preambles", 59, "0A", "0A", 0, "", "FE E4A1 05 07 03 01 08 00 3A7C21 0A 00 0001 00 00F9 00F9 01"},
    {"device id", 172, "123456", "123456", 0, "", "FE E4A1 05 07 03 01 08 00 123456 05 00 0001 00 00F9 00F9 01"},
    {"clock", 173, "07 2D", "07 2D", 130, "", "07 2D"},
    {"alarm 2 set point", 174, "01 41F00000", "01 41F00000", 131, "", "41A00000 41F00000 42700000"},
    {"alarm 3 actions", 175, "02 06", "02 06", 132, "", "00 00 06"},
    {"averaging interval", 176, "18", "18", 133, "", "41480000 41480000 41480000 18"},
    {"upper trim point", 177, "42160000", "42160000", 80, "00", "00 A1 00000000 42160000"},
    {"gas table", 178, "15", "15", 135, "", "15"},
    {"swap delay", 180, "01", "01", 140, "", "01"},
    {"calibration signal", 181, "01", "01", 141, "", "01"},
    {"alert option", 187, "01", "01", 142, "", "01"},
    {"relay settings", 188, "A5", "", 144, "", "A5"},
};

// Lets the test framework print a failing case by its description instead of its raw bytes. It has
// to stay in the namespace of the type to be found.
std::ostream& operator<<(std::ostream& out, const RoundTrip& c) { return out << c.what; }

// Each case gets a new device from the fixture, so what one write stores cannot affect the next
// case.
class WriteCommand : public SimDevice, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(WriteCommand, StoresWhatItIsSentAndAnswersWithIt)
{
    const RoundTrip& c = GetParam();
    EXPECT_EQ(Spaced(Expect(c.write, c.request, 0).data), Spaced(c.echo)) << c.what;
    EXPECT_EQ(Spaced(Expect(c.read, c.readRequest, 0).data), Spaced(c.readBack)) << c.what;
}

// Several cases share a command, so the index is added to keep the test names unique.
INSTANTIATE_TEST_SUITE_P(Commands, WriteCommand, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return "Command" + std::to_string(info.param.write) + "_" +
                                                       std::to_string(info.index); });

struct Refusal {
    const char* what;
    std::uint8_t command;
    const char* request;
    std::uint8_t code;
};

// The meaning of a code depends on the command: 9 is an impossible date for 18, a lower range
// value too high for 35 and a missing fixed current for 45. Many values lie just past a limit:
// address 40 hex is 64 where 63 is the last, and 42CA0000 is 101 on a sensor that ends at 100.
// Alarm index FF would wrap to 0 if a check added one to it in a single byte.
const Refusal kRefusals[] = {
    {"polling address beyond 63", 6, "40 01", 2},
    {"unknown loop current mode", 6, "05 02", 12},
    {"no polling address", 6, "", 5},
    {"short message", 17, "4C9355 301505", 5},
    {"30 February", 18, "514B71 C31820  045555 555555 555555 555555  1E 02 7C", 9},
    {"month 13", 18, "514B71 C31820  045555 555555 555555 555555  01 0D 7C", 9},
    {"short tag, descriptor, date", 18, "514B71 C31820", 5},
    {"short final assembly number", 19, "0A0B", 5},
    {"short long tag", 22, "414243", 5},
    {"range in other units", 35, "39 42480000 00000000", 18},
    {"lower range above the sensor", 35, "A1 42C80000 42CA0000", 9},
    {"lower range below the sensor", 35, "A1 42480000 C0A00000", 10},
    {"upper range above the sensor", 35, "A1 42CA0000 00000000", 11},
    {"upper range below the sensor", 35, "A1 C0A00000 41200000", 12},
    {"both range values beyond the sensor", 35, "A1 42CA0000 C0A00000", 13},
    {"no span", 35, "A1 41200000 41200000", 29},
    {"short range request", 35, "A1 42480000", 5},
    {"configuration counter of a change not seen", 38, "0005", 9},
    {"half a configuration counter", 38, "00", 5},
    {"fixed current too high", 40, "41C00000", 3},
    {"fixed current too low", 40, "40400000", 4},
    {"short fixed current", 40, "4040", 5},
    {"zero trim without fixed current", 45, "40800000", 9},
    {"gain trim without fixed current", 46, "41A00000", 9},
    {"short trim", 45, "40", 5},
    {"too many response preambles", 59, "15", 3},
    {"too few response preambles", 59, "04", 4},
    {"unknown lock code", 71, "03", 10},
    {"short lock", 71, "", 5},
    {"short device id", 172, "1234", 5},
    {"hour 24", 173, "18 00", 3},
    {"minute 60", 173, "00 3C", 3},
    {"alarm 4", 174, "03 41F00000", 2},
    {"alarm 256", 175, "FF 01", 2},
    {"set point above the sensor", 174, "01 42F00000", 3},
    {"set point below the sensor", 174, "01 C0A00000", 4},
    {"averaging over no time", 176, "00", 4},
    {"averaging over more than a day", 176, "19", 3},
    {"upper trim above its limit", 177, "42CA0000", 3},
    {"upper trim below its limit", 177, "41900000", 4},
    {"unknown gas table", 178, "09", 2},
    {"sensor reset with another byte", 179, "02", 2},
    {"unknown swap delay", 180, "02", 2},
    {"unknown calibration mode", 182, "04", 2},
    {"calibration step without calibration", 184, "01", 16},
    {"alarm acknowledge with another byte", 185, "00", 2},
    {"unknown protect mode", 186, "02", 2},
    {"short relay settings", 188, "", 5},
};

std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.what; }

class RefusedRequest : public SimDevice, public ::testing::WithParamInterface<Refusal> {};

// Goes through the whole parameter table instead of reading back one value, so a side effect on an
// unrelated value is noticed too. As text, the values of a failed comparison can be read.
std::vector<std::string> AllValues(sim::QuillonDevice& device)
{
    std::vector<std::string> values;
    for (const sim::ParameterDefinition& d : sim::DeviceParameters()) values.push_back(Spaced(device.Value(d.id)));
    return values;
}

TEST_P(RefusedRequest, AnswersTheCodeWithoutDataAndChangesNothing)
{
    const Refusal& c = GetParam();
    // Taken before the request and compared after it. The clock stands still in between, so a
    // difference can only come from the request.
    std::vector<std::string> before = AllValues(device);
    sim::Answer answer = Expect(c.command, c.request, c.code);
    EXPECT_TRUE(answer.data.empty()) << c.what;
    // A refused write must not raise the configuration-changed flag either.
    EXPECT_EQ(answer.deviceStatus, 0) << c.what;
    EXPECT_EQ(AllValues(device), before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedRequest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return "Command" + std::to_string(info.param.command) + "_" +
                                                       std::to_string(info.index); });

// ---- Configuration changed ------------------------------------------------------------------

struct Request {
    std::uint8_t command;
    const char* request;
};

// All of these run on one device, so 186 is sent with 00: with 01 it would turn protection on and
// the writes after it would be refused. A write counts even when it changes nothing, as with 186
// here, since protection is off, and 177 with the trim point of 50 that is already set.
const Request kConfigurationWrites[] = {
    {6, "01 01"},        {17, "000000 000000 000000 000000 000000 000000 000000 000000"},
    {18, "000000 000000 000000 000000 000000 000000 01 01 7D"},
    {19, "000001"},      {22, "4100000000000000000000000000000000000000000000000000000000000000"},
    {35, "A1 42480000 00000000"},
    {59, "06"},          {172, "000001"}, {174, "01 41F00000"}, {175, "01 01"},
    {176, "01"},         {177, "42480000"}, {178, "02"}, {180, "01"}, {181, "01"},
    {186, "00"},         {187, "01"},     {188, "01"},
};

TEST_F(SimDevice, EveryConfigurationWriteRaisesTheFlagAndCountsTheChange)
{
    double counter = device.Number(id::config_change_counter);
    for (const Request& w : kConfigurationWrites) {
        // Clears the flag left by the write before, so that the flag checked below belongs to this
        // write alone.
        Expect(38, "", 0);
        sim::Answer answer = Expect(w.command, w.request, 0);
        EXPECT_NE(answer.deviceStatus & status::kConfigurationChanged, 0) << int(w.command);
        // Each write adds exactly one. The clearing command 38 must add nothing, or the count
        // would run ahead.
        EXPECT_EQ(device.Number(id::config_change_counter), ++counter) << int(w.command);
    }
}

TEST_F(SimDevice, ResetConfigurationChangedClearsTheFlagButNotTheCounter)
{
    Expect(19, "000001", 0);
    EXPECT_NE(Expect(1, "", 0).deviceStatus & status::kConfigurationChanged, 0);
    // The flag is cleared before the answer is built, so the answer to command 38 is already
    // without it.
    EXPECT_EQ(Expect(38, "", 0).deviceStatus & status::kConfigurationChanged, 0);
    EXPECT_EQ(Expect(1, "", 0).deviceStatus & status::kConfigurationChanged, 0);
    EXPECT_EQ(device.Number(id::config_change_counter), 1);
}

TEST_F(SimDevice, ResettingWithTheCounterClearsTheFlagOnlyForTheChangeThatWasSeen)
{
    Expect(19, "000001", 0);
    Expect(19, "000002", 0);
    // Two writes have brought the counter to 2. A host that names 1 has not seen the second
    // change, so it is refused and the flag stays; naming 2 clears it. This keeps a host from
    // wiping out a change it does not know of.
    EXPECT_NE(Expect(38, "0001", 9).deviceStatus & status::kConfigurationChanged, 0);
    sim::Answer reset = Expect(38, "0002", 0);
    EXPECT_EQ(Spaced(reset.data), "00 02");
    EXPECT_EQ(reset.deviceStatus & status::kConfigurationChanged, 0);
}

TEST_F(SimDevice, ReadsAndOperationsLeaveTheConfigurationAlone)
{
    // Setting the clock (173) stores a value but is not configuration. The order matters little
    // except that 182 starts a calibration and 183 then aborts it.
    const Request operations[] = {{1, ""},     {12, ""},   {48, ""},   {54, "00"}, {71, "01"}, {72, ""},
                                  {80, "00"},  {173, "01 02"}, {179, "01"}, {182, "01"}, {183, "01"}, {185, "01"}};
    for (const Request& r : operations)
        EXPECT_EQ(Expect(r.command, r.request, 0).deviceStatus & status::kConfigurationChanged, 0) << int(r.command);
    EXPECT_EQ(device.Number(id::config_change_counter), 0);
}

TEST_F(SimDevice, TheCounterWrapsAfter65535)
{
    // Set directly to avoid 65535 writes. The counter travels as two bytes, so the next change
    // takes it from FFFF to 0000.
    device.SetNumber(id::config_change_counter, 65535);
    Expect(19, "000001", 0);
    EXPECT_EQ(device.Number(id::config_change_counter), 0);
}

TEST_F(SimDevice, ASpanBelowTheMinimumIsTakenWithAWarning)
{
    // Span 5 against a minimum span of 10: the values are set and the answer carries them.
    EXPECT_EQ(Spaced(Expect(35, "A1 40A00000 00000000", 14).data), Spaced("A1 40A00000 00000000"));
    // Code 14 is a warning: unlike a refusal, it comes with data and the new range is kept.
    EXPECT_EQ(device.Number(id::upperRange_value), 5);
    // 12.5 %LEL is now 250 % of range: the loop saturates at 20.5 mA.
    sim::Answer loop = Expect(2, "", 0);
    // Without the limit the current would be 4 + 16 × 2.5 = 44 mA. The percentage is not limited
    // and goes out as 250 (437A0000).
    EXPECT_EQ(Spaced(loop.data), Spaced("41A40000 437A0000"));
    EXPECT_NE(loop.deviceStatus & status::kLoopCurrentSaturated, 0);
}

TEST_F(SimDevice, LockDeviceKeepsTheLockCode)
{
    EXPECT_EQ(Spaced(Expect(71, "02", 0).data), "02");
    EXPECT_EQ(device.Number(id::lock_device_code), 2);
    // Code 00 releases the lock and is stored and echoed like the others.
    EXPECT_EQ(Spaced(Expect(71, "00", 0).data), "00");
    EXPECT_EQ(device.Number(id::lock_device_code), 0);
}

// ---- Write protection -----------------------------------------------------------------------

class WriteProtected : public SimDevice {
protected:
    // Runs after the base class has collected the power-up answer, so each test starts with
    // protection on. Command 186 is itself a configuration write, so the configuration-changed
    // flag is already up and the counter at 1.
    WriteProtected() { Expect(186, "01", 0); }
};

TEST_F(WriteProtected, ProtectModeSetsWriteProtect)
{
    // The third byte from the end is the write-protect code, 00 on an unprotected device and 01
    // here.
    EXPECT_EQ(Spaced(Expect(15, "", 0).data), Spaced("00 00 A1 42C80000 00000000 40000000 01 FA 00"));
}

TEST_F(WriteProtected, RefusesEveryChangeWithCodeSeven)
{
    // Includes operations that leave the configuration alone, such as the clock (173) and the
    // calibration start (182). Protection is checked before the state of the device: 45 and 46
    // without a fixed current would otherwise give 9, and 184 without a calibration 16.
    const Request refused[] = {{6, "01 01"},    {17, "000000 000000 000000 000000 000000 000000 000000 000000"},
                               {19, "000001"},  {35, "A1 42480000 00000000"}, {38, ""}, {40, "40A00000"},
                               {43, ""},        {45, "40800000"}, {46, "41A00000"}, {59, "06"}, {172, "000001"},
                               {173, "01 02"},  {174, "01 41F00000"}, {175, "01 01"}, {176, "01"},
                               {177, "42480000"}, {178, "02"}, {179, "01"}, {180, "01"}, {181, "01"},
                               {182, "01"},     {183, "01"},  {184, "01"}, {187, "01"}, {188, "01"}};
    for (const Request& r : refused) EXPECT_TRUE(Expect(r.command, r.request, 7).data.empty()) << int(r.command);
    // The final assembly number still has its power-up value, so the refused command 19 did not
    // store anything.
    EXPECT_EQ(Spaced(Expect(16, "", 0).data), Spaced("01D4E2"));
}

TEST_F(WriteProtected, StillAnswersReadsAcknowledgesAlarmsAndLiftsProtection)
{
    Expect(1, "", 0);
    Expect(185, "01", 0);
    // Command 186 has to be let through, or protection could never be lifted by a command. The
    // write after it succeeds again.
    Expect(186, "00", 0);
    Expect(19, "000001", 0);
}

TEST_F(WriteProtected, TooFewDataBytesComeBeforeProtection)
{
    // Command 19 needs three bytes. With one, the length is judged first and the answer is 5
    // instead of 7.
    Expect(19, "00", 5);
}

// ---- Setting the device up directly ---------------------------------------------------------

TEST_F(SimDevice, DirectSettingsRefuseWhatTheValueCannotTakeAndChangeNothing)
{
    struct Case {
        const char* what;
        std::function<void(sim::QuillonDevice&)> set;
        // EXPECT_THROW needs the right type, and neither of these two exceptions derives from the
        // other, so each case says which one it expects.
        bool unknownId;  // std::out_of_range; otherwise std::invalid_argument
    };
    // The number 65 would be the letter A if it were stored as a byte. Text, packed text and dates
    // must refuse a plain number instead of taking it as a character or a day.
    const Case cases[] = {
        {"a value the device does not have", [](sim::QuillonDevice& d) { d.SetNumber(3, 1); }, true},
        {"bytes of another width", [](sim::QuillonDevice& d) { d.SetValue(id::device_id, sim::Bytes{1, 2}); }, false},
        {"a number for the long tag", [](sim::QuillonDevice& d) { d.SetNumber(id::longTag, 65); }, false},
        {"a number for the packed tag", [](sim::QuillonDevice& d) { d.SetNumber(id::tag, 65); }, false},
        {"a number for a date", [](sim::QuillonDevice& d) { d.SetNumber(id::date, 1); }, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> before = AllValues(device);
        if (c.unknownId) {
            EXPECT_THROW(c.set(device), std::out_of_range) << c.what;
        } else {
            EXPECT_THROW(c.set(device), std::invalid_argument) << c.what;
        }
        // The id, width and kind must be checked before anything is stored, so an exception leaves
        // no half-written value.
        EXPECT_EQ(AllValues(device), before) << c.what;
    }
}

}  // namespace
