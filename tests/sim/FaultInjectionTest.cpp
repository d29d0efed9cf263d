// Injected faults as the host sees them in the answers, and which transactions they reach.
#include <gtest/gtest.h>

#include "tests/sim/SimTestSupport.h"

namespace {
using namespace std::chrono_literals;
using simtest::SimDevice;
using simtest::Spaced;
using sim::AnswerKind;
using sim::Fault;

// Queues faults on a simulated device, sends commands and compares the answers and the stored
// device values with what each fault should cause. A table drives one parameterised test that
// meets each fault once and then repeats the command without it. The remaining tests cover how
// queued faults are chosen, counted, deferred, combined and cleared. Some faults replace the
// answer and keep the command from running, others distort the answer of a command that ran. A
// fault has to be injected before the transaction it is meant to reach.
constexpr const char* kCommand1 = "A1 41480000";
// This is the undisturbed answer to command 0. The command 0 rows of the table differ from it only
// in the two bytes E4A1 or in the sixth byte, 03.
constexpr const char* kIdentity = "FE E4A1 05 07 03 01 08 00 3A7C21 05 00 0000 00 00F9 00F9 01";

// A row gives the fault, the command to send and the answer expected. The answered command has its
// own field because one fault changes that number, and data is hex text that may be grouped
// freely.
struct FaultCase {
    const char* what;
    Fault fault;
    std::uint8_t command;
    AnswerKind kind;
    std::uint8_t answeredCommand;
    std::uint8_t status;
    const char* data;
    long delayMs;
};

// The undisturbed data of command 1 is five bytes, so -1 leaves A1 414800, 2 appends two zero
// bytes, and -9 stops at empty data. In the first garbled row 0x40 arrives as the status, 0x10 is
// left out of the data and AB CD remains.
const FaultCase kFaultCases[] = {
    {"busy", Fault::Busy(), 1, AnswerKind::Response, 1, 32, "", 0},
    {"response code", Fault::WithResponseCode(16), 1, AnswerKind::Response, 1, 16, "", 0},
    {"no answer", Fault::NoAnswer(), 1, AnswerKind::NoAnswer, 1, 0, "", 0},
    {"communication error", Fault::CommunicationError(), 1, AnswerKind::CommunicationError, 1, 0, "", 0},
    {"communication status", Fault::WithCommunicationStatus(), 1, AnswerKind::Response, 1, 0x82, "", 0},
    {"framing error", Fault::WithCommunicationStatus(0x90), 1, AnswerKind::Response, 1, 0x90, "", 0},
    {"delay", Fault::Delayed(750ms), 1, AnswerKind::Response, 1, 0, kCommand1, 750},
    {"one byte short", Fault::WrongByteCount(-1), 1, AnswerKind::Response, 1, 0, "A1 414800", 0},
    {"two bytes long", Fault::WrongByteCount(2), 1, AnswerKind::Response, 1, 0, "A1 41480000 00 00", 0},
    {"shorter than nothing", Fault::WrongByteCount(-9), 1, AnswerKind::Response, 1, 0, "", 0},
    {"wrong command number", Fault::WrongCommandNumber(3), 1, AnswerKind::Response, 3, 0, kCommand1, 0},
    {"another device type", Fault::WrongIdentity(0x1234, 3), 0, AnswerKind::Response, 0, 0,
     "FE 1234 05 07 03 01 08 00 3A7C21 05 00 0000 00 00F9 00F9 01", 0},
    {"another revision", Fault::WrongIdentity(0xE4A1, 4), 0, AnswerKind::Response, 0, 0,
     "FE E4A1 05 07 04 01 08 00 3A7C21 05 00 0000 00 00F9 00F9 01", 0},
    {"another identity by tag", Fault::WrongIdentity(0xE4A2, 2), 11, AnswerKind::Response, 11, 0,
     "FE E4A2 05 07 02 01 08 00 3A7C21 05 00 0000 00 00F9", 0},
    {"garbled", Fault::Garbled({0x40, 0x10, 0xAB, 0xCD}), 1, AnswerKind::Response, 1, 0x40, "AB CD", 0},
    {"garbled to a communication status alone", Fault::Garbled({0x88}), 1, AnswerKind::Response, 1, 0x88, "", 0},
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.what; }

class InjectedFault : public SimDevice, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFault, ShowsInTheNextAnswerOnly)
{
    const FaultCase& c = GetParam();
    // Command 11 has to carry six bytes, here the packed form of QUILLON1, for the device to
    // answer it. The other commands in the table are sent without data.
    const char* request = c.command == 11 ? "45524C 30F3B1" : "";
    device.InjectFault(c.fault);
    sim::Answer answer = Send(c.command, request);
    EXPECT_EQ(answer.kind, c.kind) << c.what;
    EXPECT_EQ(int(answer.command), int(c.answeredCommand)) << c.what;
    EXPECT_EQ(int(answer.status), int(c.status)) << c.what;
    // The top bit of the status marks a communication status: 0x82, 0x88 and 0x90 have it, while
    // 32, 16 and 0x40 do not.
    EXPECT_EQ(answer.IsCommunicationStatus(), (c.status & 0x80) != 0) << c.what;
    EXPECT_EQ(Spaced(answer.data), Spaced(c.data)) << c.what;
    EXPECT_EQ(answer.delay.count(), c.delayMs) << c.what;
    EXPECT_EQ(device.PendingFaults(), 0u) << c.what;

    // The same request again has to succeed at once, which shows that the fault was spent on one
    // transaction and left no status or delay behind.
    sim::Answer next = Send(c.command, request);
    EXPECT_EQ(next.kind, AnswerKind::Response) << c.what;
    EXPECT_EQ(int(next.status), 0) << c.what;
    EXPECT_EQ(next.delay.count(), 0) << c.what;
}

// Rows are named by index because their descriptions contain spaces, which GoogleTest does not
// accept in test names.
INSTANTIATE_TEST_SUITE_P(Faults, InjectedFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SimDevice, AFaultThatStandsInForTheAnswerKeepsTheCommandFromRunning)
{
    for (Fault fault : {Fault::Busy(), Fault::WithResponseCode(6), Fault::NoAnswer(), Fault::CommunicationError(),
                        Fault::WithCommunicationStatus()}) {
        device.InjectFault(fault);
        Send(19, "0A0B0C");
        // 01 D4 E2 is the value from before the loop. Every round checks the same device, so a
        // write let through by one fault would also fail the later rounds.
        EXPECT_EQ(Spaced(device.Value(sim::id::final_assembly_number)), "01 D4 E2");
    }
}

TEST_F(SimDevice, AFaultThatDistortsTheAnswerLetsTheCommandRun)
{
    // Both faults act on the one transaction below: -3 removes all three data bytes and the delay
    // is added. The stored value shows that the write still took place.
    device.InjectFault(Fault::WrongByteCount(-3));
    device.InjectFault(Fault::Delayed(100ms));
    sim::Answer answer = Send(19, "0A0B0C");
    EXPECT_TRUE(answer.data.empty());
    EXPECT_EQ(answer.delay, 100ms);
    EXPECT_EQ(Spaced(device.Value(sim::id::final_assembly_number)), "0A 0B 0C");
}

// A warning comes as a device sends it: the command carried out, its data with the code. A
// warning over a command the device refuses on its own leaves the refusal.
TEST_F(SimDevice, AWarningFaultCarriesTheCommandOutAndAnswersWithItsData)
{
    for (const std::uint8_t warning : {std::uint8_t{8}, std::uint8_t{14}, std::uint8_t{24}, std::uint8_t{96}}) {
        SCOPED_TRACE(int(warning));
        device.InjectFault(Fault::WithResponseCode(warning));
        const sim::Answer answer = Send(19, "0A0B0C");
        EXPECT_EQ(int(answer.status), int(warning));
        EXPECT_EQ(Spaced(answer.data), "0A 0B 0C");
        EXPECT_EQ(Spaced(device.Value(sim::id::final_assembly_number)), "0A 0B 0C");
        // Restoring the old value makes the next round's check meaningful, since otherwise 0A 0B
        // 0C would still be there from the round before. The refused write after the loop relies
        // on it too.
        Send(19, "01D4E2");
    }
    device.InjectFault(Fault::WithResponseCode(8));
    const sim::Answer refused = Send(19, "0A");
    EXPECT_EQ(int(refused.status), 5) << "too few data bytes, as without the fault";
    EXPECT_TRUE(refused.data.empty());
    EXPECT_EQ(Spaced(device.Value(sim::id::final_assembly_number)), "01 D4 E2");
}

TEST_F(SimDevice, AFaultForOneCommandWaitsForIt)
{
    // Commands 0 and 2 pass without using up either of the two repetitions, so both are spent on
    // command 1 and its third transaction succeeds.
    device.InjectFault(Fault::Busy().ForCommand(1).Times(2));
    Expect(0, "", 0);
    Expect(1, "", 32);
    Expect(2, "", 0);
    Expect(1, "", 32);
    Expect(1, "", 0);
    EXPECT_EQ(device.PendingFaults(), 0u);
}

TEST_F(SimDevice, AFaultForAnyCommandTakesTheNextTransactions)
{
    device.InjectFault(Fault::Busy().Times(3));
    Expect(0, "", 32);
    Expect(12, "", 32);
    Expect(48, "", 32);
    Expect(1, "", 0);
}

TEST_F(SimDevice, APermanentFaultLastsUntilCleared)
{
    device.InjectFault(Fault::NoAnswer().ForCommand(48).Always());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Send(48).kind, AnswerKind::NoAnswer);
    Expect(1, "", 0);
    // Five unanswered transactions have not used the fault up: it still counts as one pending
    // entry, and ClearFaults is what removes it.
    EXPECT_EQ(device.PendingFaults(), 1u);
    device.ClearFaults();
    Expect(48, "", 0);
}

TEST_F(SimDevice, ALostLinkLetsItsTransactionsThroughThenFailsForGood)
{
    // The two transactions let through may be any commands. After them each one fails until the
    // faults are cleared.
    device.InjectFault(Fault::LinkLostAfter(2));
    Expect(0, "", 0);
    Expect(1, "", 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Send(12).kind, AnswerKind::CommunicationError);
    device.ClearFaults();
    Expect(12, "", 0);
}

TEST_F(SimDevice, ADeferredFaultCountsOnlyTheTransactionsItMeets)
{
    // Only command 48 counts towards the deferral. The first 48 passes, the command 1 after it
    // changes nothing, the second 48 goes unanswered and the third is normal again.
    device.InjectFault(Fault::NoAnswer().ForCommand(48).After(1));
    Expect(1, "", 0);
    Expect(48, "", 0);
    Expect(1, "", 0);
    EXPECT_EQ(Send(48).kind, AnswerKind::NoAnswer);
    Expect(48, "", 0);
}

TEST_F(SimDevice, AWrongIdentityWaitsForAnIdentityCommand)
{
    device.InjectFault(Fault::WrongIdentity(0x0101, 1));
    Expect(1, "", 0);
    Expect(13, "", 0);
    // Eight characters cover three bytes in spaced hex: six digits and two spaces.
    EXPECT_EQ(Spaced(Expect(0, "", 0).data).substr(0, 8), "FE 01 01");
    EXPECT_EQ(Spaced(Expect(0, "", 0).data), Spaced(kIdentity));
}

TEST_F(SimDevice, OnlyOneReplacingFaultActsPerTransaction)
{
    // Replacing faults are spent in the order they were injected, so 16 waits until the busy
    // answer has been given.
    device.InjectFault(Fault::Busy());
    device.InjectFault(Fault::WithResponseCode(16));
    Expect(1, "", 32);
    Expect(1, "", 16);
    Expect(1, "", 0);
}

TEST_F(SimDevice, DistortionsApplyToAReplacedAnswerButNotToAMissingOne)
{
    device.InjectFault(Fault::Busy());
    device.InjectFault(Fault::Delayed(40ms));
    sim::Answer busy = Expect(1, "", 32);
    EXPECT_EQ(busy.delay, 40ms);

    device.InjectFault(Fault::NoAnswer());
    device.InjectFault(Fault::WrongCommandNumber(9));
    EXPECT_EQ(Send(1).kind, AnswerKind::NoAnswer);
    EXPECT_EQ(int(Expect(1, "", 0).command), 9);  // still waiting, now applied
}

TEST_F(SimDevice, AFaultForNoTransactionsIsIgnored)
{
    device.InjectFault(Fault::Busy().Times(0));
    // The count is zero before any transaction, so the fault is dropped on injection and not
    // merely skipped later.
    EXPECT_EQ(device.PendingFaults(), 0u);
    Expect(1, "", 0);
}

TEST_F(SimDevice, ABusyAnswerStillCarriesTheDeviceStatus)
{
    // The write gives the device status a flag to show, so the busy answer can be seen to carry
    // the device's current status.
    Expect(19, "000001", 0);
    device.InjectFault(Fault::Busy());
    EXPECT_EQ(Expect(1, "", 32).deviceStatus, sim::status::kConfigurationChanged);
}

}  // namespace
