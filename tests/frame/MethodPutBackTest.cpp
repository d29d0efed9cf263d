// A device method's end on the console (`--method`), judged on the commands the simulated device
// received (the probed frame's log of the wire, with each request's data) and on the account:
//
// - two signals while the method's own request that fixes the loop current (command 40 at 4 mA) is
//   on the wire end the job only after that request's answer and then the answer to the abort's
//   request that puts the device back (40 at 0 mA), with
//   --wire-time (a transaction takes about 0.35 s, the signals come 20 ms after the device took the
//   request and 0.1 s after that) and without (the request's answer held at the channel);
// - a put-back the device refuses, retried every three seconds until the job's time is out, is one
//   line of the account with its count, the account says the loop current may still be fixed and
//   at what, and the job fails;
// - every command a method sent that changed the device is named once with its answer: the device
//   reset (42), the alarm acknowledge (185), the sensor's reset (179) and the D/A trim's loop
//   current fixed at 4 mA.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/StoppedRun.h"
#include "tests/frame/TempFolder.h"

namespace methodputback {
namespace {

using frametest::BackgroundFrame;
using frametest::TempFolder;

// The requests as the wire log writes them: the command and its data in hexadecimal.
constexpr const char* kFixAtFour = "40 40800000";
constexpr const char* kLeaveFixedCurrent = "40 00000000";

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The account the job said, from its heading on.
std::string AccountOf(const std::string& out)
{
    const std::size_t at = out.find("the job's account:\n");
    return at == std::string::npos ? "" : out.substr(at);
}

// ---- two signals while the method's own request is on the wire

struct OnTheWireRow {
    const char* name;
    const char* method;
    const char* fixing;   // the body's request that puts the device in its state, as the log writes it
    const char* putBack;  // the abort's request that puts it back
    const char* abortLine;
    bool wireTime;  // else the fixing request's answer is held at the channel
};

void PrintTo(const OnTheWireRow& row, std::ostream* out) { *out << row.name; }

const char* const kDacPutBack =
    "method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): command 40 answered "
    "with response code 0";

// Of the methods that put the device in a state, --method (which gives no page a value) gets only
// the D/A trim as far as that: the sensor trim asks for its calibration before command 182, the loop
// test for its current before command 40. The window's tests run those.
const OnTheWireRow kOnTheWireRows[] = {
    {"DacTrimWireTime", "transmitter_dac_trim", kFixAtFour, kLeaveFixedCurrent, kDacPutBack, true},
    {"DacTrimHeldAnswer", "transmitter_dac_trim", kFixAtFour, kLeaveFixedCurrent, kDacPutBack, false},
};

// Waits up to a minute for the log to hold a line; its place, or -1.
int AwaitLine(const std::string& log, const std::string& line)
{
    for (int waited = 0; waited < 60000; waited += 2) {
        const std::vector<std::string> lines = frametest::WireLines(log);
        if (const auto found = std::find(lines.begin(), lines.end(), line); found != lines.end())
            return static_cast<int>(found - lines.begin());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

class TwoSignalsOnTheWire : public testing::TestWithParam<OnTheWireRow> {};

TEST_P(TwoSignalsOnTheWire, EndTheJobOnlyAfterTheRequestsAnswerAndThePutBacksAnswer)
{
    const OnTheWireRow& row = GetParam();
    TempFolder folder;
    const std::string wire = folder.File("wire");
    const std::string hold = frametest::MakePipe(folder, "hold");
    const std::string command = std::string(row.fixing).substr(0, std::string(row.fixing).find(' '));
    std::string environment = "QUILLON_FRAME_TEST_WIRE_LOG=" + wire;
    if (!row.wireTime) environment += " QUILLON_FRAME_TEST_HOLD_ANSWER=" + command + "@1:" + hold;
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH,
                        std::string(row.wireTime ? "--wire-time " : "") + "--method " + row.method, environment);
    int held = -1;
    if (row.wireTime) {
        ASSERT_GE(AwaitLine(wire, row.fixing), 0) << "the device never took " << row.fixing;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
        held = frametest::OpenWhenHeld(hold);
        ASSERT_GE(held, 0) << "the channel never held the answer to " << row.fixing;
    }
    job.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    job.Signal(SIGTERM);
    if (held >= 0) {
        // The second signal waits for the answer the channel holds: it goes now (to a job that ended
        // without it, the write fails rather than ending the test).
        std::signal(SIGPIPE, SIG_IGN);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(write(held, "go\n", 3), 3);
    }
    const int exitCode = job.Wait();
    if (held >= 0) close(held);
    const std::string& out = job.Output();
    const std::vector<std::string> lines = frametest::WireLines(wire);
    const std::string said = out + "wire:\n" + Joined(lines);
    EXPECT_EQ(exitCode, 1) << said;
    // The put-back went to the device after the method's request, and the job ended only after its
    // answer: the account, said from the channel's record at the end, names that answer.
    const auto fixing = std::find(lines.begin(), lines.end(), row.fixing);
    ASSERT_NE(fixing, lines.end()) << said;
    EXPECT_NE(std::find(fixing, lines.end(), row.putBack), lines.end()) << said;
    EXPECT_NE(out.find("quillon-frame: the job was interrupted again (SIGTERM)"), std::string::npos) << said;
    const std::string account = AccountOf(out);
    EXPECT_NE(account.find("  " + std::string(row.abortLine) + "\n"), std::string::npos) << said;
    EXPECT_EQ(account.find("may still be"), std::string::npos) << said;
    // The stop line says what was asked after the stop: the abort's put-back.
    EXPECT_NE(account.find("the job was interrupted (SIGTERM): the device was asked for nothing after the request "
                           "under way but method " +
                           std::string(row.method) + "'s abort\n"),
              std::string::npos)
        << said;
}

INSTANTIATE_TEST_SUITE_P(Console, TwoSignalsOnTheWire, testing::ValuesIn(kOnTheWireRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a put-back the device refuses

// The D/A trim run on the console until the job's time is out, the device taking the method's own
// command 40 and refusing every later one (write protected): the exit code, the output and the
// record of the wire.
struct Refused {
    int exitCode = -1;
    std::string out;
    std::vector<std::string> wire;
    long tries = 0;  // of the put-back
    std::string Said() const { return out + "wire:\n" + Joined(wire); }
};

Refused RunRefusingThePutBack()
{
    TempFolder folder;
    const std::string wire = folder.File("wire");
    BackgroundFrame job(folder, QUILLON_PROBED_FRAME_PATH, "--job-timeout 16000 --method transmitter_dac_trim",
                        "QUILLON_FRAME_TEST_WIRE_LOG=" + wire + " QUILLON_FRAME_TEST_DEVICE_FAULT=40@2:7");
    Refused refused;
    refused.exitCode = job.Wait();
    refused.out = job.Output();
    refused.wire = frametest::WireLines(wire);
    refused.tries = std::count(refused.wire.begin(), refused.wire.end(), kLeaveFixedCurrent);
    return refused;
}

TEST(PutBackRefused, IsOneLineWithItsCountAndTheJobFailsSayingWhatTheDeviceHolds)
{
    const Refused job = RunRefusingThePutBack();
    const std::string said = job.Said();
    EXPECT_EQ(job.exitCode, 1) << said;
    EXPECT_EQ(job.out.find("\ndone\n"), std::string::npos) << said;
    ASSERT_GE(job.tries, 2) << said;
    const std::string account = AccountOf(job.out);
    const std::string refused =
        "method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): command 40 "
        "answered with response code 7";
    // Each try that went on the wire, said once with the count.
    EXPECT_NE(account.find("  " + refused + " (" + std::to_string(job.tries) + " times)\n"), std::string::npos)
        << said;
    EXPECT_EQ(account.find(refused + "\n"), std::string::npos) << "said more than once\n" << said;
    EXPECT_NE(account.find("  the loop current may still be fixed at 4.000 mA: method transmitter_dac_trim sent "
                           "command 40 and its abort did not take it out of that: command 40 answered with response "
                           "code 7; the online control's Loop test (transmitter_loop_test) leaves it at its end\n"),
              std::string::npos)
        << said;
}

// While the device refuses the put-back, the console says what the abort waits for as the wait
// lasts, not only in the account at the job's end: after each refusal the next try is at least three
// seconds away, and the wait is said again within that time.
TEST(PutBackRefused, TheWaitIsSaidAsItLasts)
{
    const Refused job = RunRefusingThePutBack();
    const std::string said = job.Said();
    EXPECT_EQ(job.exitCode, 1) << said;
    ASSERT_GE(job.tries, 2) << said;
    const std::string waits =
        "method transmitter_dac_trim's abort waits for the device to take command 40 (leaving fixed current mode at 0 "
        "mA): it did not take it ";
    long waitLines = 0;
    const std::size_t account = job.out.find("the job's account:");
    for (std::size_t at = job.out.find(waits); at != std::string::npos && at < account;
         at = job.out.find(waits, at + 1))
        ++waitLines;
    EXPECT_GE(waitLines, std::max<long>(2, job.tries - 1)) << said;
    EXPECT_NE(job.out.find(waits + "once (the last: command 40 answered with response code 7)"), std::string::npos)
        << said;
}

// ---- every command that changed the device, named once with its answer

struct NamedRow {
    const char* method;
    int exitCode;
    std::vector<std::string> lines;  // the account's lines of the method's commands, in order
};

void PrintTo(const NamedRow& row, std::ostream* out) { *out << row.method; }

const NamedRow kNamedRows[] = {
    {"device_master_reset",
     0,
     {"method device_master_reset sent command 42 (resetting the device): command 42 answered with response code 0; "
      "the device was reset"}},
    {"AlarmAck",
     0,
     {"method AlarmAck sent command 185 (acknowledging the alarms): command 185 answered with response code 0"}},
    {"resetSensor",
     0,
     {"method resetSensor sent command 179 (resetting the sensor's statistics): command 179 answered with response "
      "code 0"}},
    // The trim fails at the page that asks for the meter's reading (--method gives no value): its
    // abort leaves fixed current mode, said in the abort's own line after it.
    {"transmitter_dac_trim",
     1,
     {"method transmitter_dac_trim sent command 40 (fixing the loop current at 4.000 mA): command 40 answered with "
      "response code 0",
      "method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): command 40 answered "
      "with response code 0"}},
};

class MethodCommandsNamed : public testing::TestWithParam<NamedRow> {};

TEST_P(MethodCommandsNamed, EachOnceWithItsAnswer)
{
    const NamedRow& row = GetParam();
    TempFolder folder;
    const frametest::Outcome run = frametest::Frame(folder, std::string("--method ") + row.method);
    const std::string said = run.out + run.errors;
    EXPECT_EQ(run.exitCode, row.exitCode) << said;
    const std::string account = AccountOf(row.exitCode == 0 ? run.out : run.errors);
    std::vector<std::string> named;
    std::size_t at = 0;
    while ((at = account.find("\n  method " + std::string(row.method), at)) != std::string::npos) {
        const std::size_t end = account.find('\n', at + 1);
        named.push_back(account.substr(at + 3, end - at - 3));
        at = end;
    }
    EXPECT_EQ(named, row.lines) << said;
    EXPECT_EQ(account.find("may still be"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Console, MethodCommandsNamed, testing::ValuesIn(kNamedRows),
                         [](const auto& info) { return std::string(info.param.method); });

}  // namespace
}  // namespace methodputback
