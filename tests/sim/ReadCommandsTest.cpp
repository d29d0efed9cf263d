// Every reading command of the device, its request bytes in and its response bytes out, against
// the command layouts worked out by hand for the device as it powers up with 12.5 %LEL of gas.
#include <gtest/gtest.h>

#include "tests/sim/SimTestSupport.h"

namespace {
using simtest::SimDevice;
using simtest::Spaced;

struct ReadCase {
    std::uint8_t command;
    const char* request;
    const char* response;
};

// Identity: 254, expanded device type E4A1, 5 request preambles, HART 7, device revision 3,
// software 1, hardware 1 in the top five bits, Bell 202 current, no flags, device id 3A7C21,
// 5 response preambles, last device variable 0, no changes counted, no extended status,
// manufacturer and distributor 249, process automation profile.
constexpr const char* kIdentity = "FE E4A1 05 07 03 01 08 00 3A7C21 05 00 0000 00 00F9 00F9 01";
// Commands 11 and 21 stop after the manufacturer.
constexpr const char* kShortIdentity = "FE E4A1 05 07 03 01 08 00 3A7C21 05 00 0000 00 00F9";
constexpr const char* kPackedTag = "45524C 30F3B1";  // "QUILLON1"
constexpr const char* kLongTag = "5155494C4C4F4E20 4741532044455445 43544F5200000000 0000000000000000";

const ReadCase kReads[] = {
    {0, "", kIdentity},
    {1, "", "A1 41480000"},               // %LEL, 12.5
    {2, "", "40C00000 41480000"},         // 6 mA, 12.5 % of 0..100
    {3, "", "40C00000 A1 41480000"},       // loop current, then the only dynamic variable
    {7, "", "00 01"},                     // polling address 0, loop current on
    {8, "", "5A FA FA FA"},               // concentration; no secondary, tertiary, quaternary
    // The time stamp ends the answer: noon, in 1/32 ms.
    {9, "00", "00  00 5A A1 41480000 C0  5265C000"},
    // Gas sensor, percent of range, loop current, and a variable the device does not have.
    {9, "00 F4 F5 07",
     "00  00 5A A1 41480000 C0  F4 00 39 41480000 C0  F5 54 27 40C00000 C0  07 00 FA 7FA00000 30  5265C000"},
    {9, "F6 F6 F6 F6",
     "00  F6 5A A1 41480000 C0  F6 5A A1 41480000 C0  F6 5A A1 41480000 C0  F6 5A A1 41480000 C0  5265C000"},
    {11, kPackedTag, kShortIdentity},
    {12, "", "4C9355 301505 120455 24C30F 3A01C1 4E0105 5050D4 3D2820"},  // "SIMULATED QUILLON GAS DETECTOR  "
    {13, "", "45524C 30F3B1  1C14E0 105505 0D43D2 820820  01 03 7C"},   // tag, "GAS DETECTOR", 1.3.2024
    {14, "", "075E61 A1 42C80000 00000000 41200000"},                     // serial, units, 100, 0, span 10
    {15, "", "00 00 A1 42C80000 00000000 40000000 00 FA 00"},
    {16, "", "01D4E2"},
    {20, "", kLongTag},
    {21, kLongTag, kShortIdentity},
    {48, "", "00 00 00 00 00 00  00 00 00"},  // device-specific, extended, operating mode, standardized 0
    {54, "00", "00 075E61 A1 42C80000 00000000 40000000 41200000 5A FA"},
    {54, "F6", "F6 075E61 A1 42C80000 00000000 40000000 41200000 5A FA"},
    {80, "00", "00 A1 00000000 42480000"},  // trim points 0 and 50
    {129, "", "43 41 54 41 4C 59 54 49 43 20"},  // "CATALYTIC "
    {130, "", "0C 00"},                          // 12:00
    {131, "", "41A00000 42200000 42700000"},     // 20, 40, 60
    {132, "", "00 00 01"},                       // the third alarm latches
    {133, "", "41480000 41480000 41480000 08"},  // minimum, maximum, average, 8 h
    {134, "", "0F 01 7C"},                       // 15.1.2024
    {135, "", "01"},
    {136, "", "41C00000"},                       // 24 V
    {137, "", "00"},
    {139, "", "7F"},
    {140, "", "00"},
    {141, "", "00"},
    {142, "", "00"},
    {143, "", "19"},  // 25 degrees
    {144, "", "00"},
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
    return out << "command " << int(c.command) << " request '" << c.request << "'";
}

class ReadCommand : public SimDevice, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadCommand, AnswersWithTheLayoutsBytes)
{
    const ReadCase& c = GetParam();
    sim::Answer answer = Expect(c.command, c.request, 0);
    EXPECT_EQ(int(answer.command), int(c.command));
    EXPECT_EQ(int(answer.deviceStatus), 0);
    EXPECT_EQ(Spaced(answer.data), Spaced(c.response));
    EXPECT_EQ(answer.delay.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, ReadCommand, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return "Command" + std::to_string(info.param.command) + "_" +
                                                       std::to_string(info.index); });

TEST_F(SimDevice, ExtraRequestBytesOfAReadAreIgnored)
{
    EXPECT_EQ(Spaced(Expect(1, "FF FF FF", 0).data), Spaced("A1 41480000"));
    EXPECT_EQ(Spaced(Expect(0, "00", 0).data), Spaced(kIdentity));
}

TEST_F(SimDevice, CommandsTheDeviceDoesNotHaveAreNotImplemented)
{
    for (int command : {4, 5, 10, 23, 31, 44, 128, 138, 145, 171, 189, 255}) {
        sim::Answer answer = Expect(static_cast<std::uint8_t>(command), "", 64);
        EXPECT_TRUE(answer.data.empty()) << command;
    }
}

TEST_F(SimDevice, ATagOfAnotherDeviceGetsNoAnswer)
{
    EXPECT_EQ(Send(11, "514B71 C31820").kind, sim::AnswerKind::NoAnswer);  // "TT-101"
    EXPECT_EQ(Send(21, "5454" + std::string(60, '0')).kind, sim::AnswerKind::NoAnswer);
}

TEST_F(SimDevice, ShortSelectionsAreTooFewDataBytes)
{
    struct Case {
        std::uint8_t command;
        const char* request;
    };
    const Case cases[] = {{9, ""}, {11, "45524C 30F3"}, {21, "5155494C4C4F4E"}, {54, ""}, {80, ""}};
    for (const Case& c : cases) EXPECT_TRUE(Expect(c.command, c.request, 5).data.empty());
}

TEST_F(SimDevice, SelectionsOfVariablesTheDeviceDoesNotHaveAreRefused)
{
    EXPECT_TRUE(Expect(54, "01", 2).data.empty());     // invalid selection
    EXPECT_TRUE(Expect(80, "F5", 17).data.empty());    // invalid device variable
    EXPECT_EQ(int(device.Number(sim::id::device_variable_code)), 0);
}

TEST_F(SimDevice, ReadDeviceVariablesAnswersOneSlotPerCodeUpToEight)
{
    EXPECT_EQ(Expect(9, "00 00", 0).data.size(), 1u + 2 * 8 + 4);
    EXPECT_EQ(Expect(9, "00 00 00 00 00 00 00 00 00 00", 0).data.size(), 1u + 8 * 8 + 4);
}

}  // namespace
