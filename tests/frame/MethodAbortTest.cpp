// The gate's one way open after a stop during a device method: the requests of that method's abort
// pass until the method has ended or the gate is sealed, and nothing else does; and the account of
// the abort from the record: what it sent, how the device answered, and the state the method may
// have left the device in where the abort did not take it out of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/ControlWrites.h"
#include "frame/JobAccount.h"
#include "frame/MethodAbort.h"
#include "sim/HartCoding.h"

namespace methodabort {
using frame::ChannelGate;
using frame::MethodAbort;
using Bytes = std::vector<std::uint8_t>;

const Bytes kZeroMilliamps = sim::EncodeFloat(0.0F);
const Bytes kFourMilliamps = sim::EncodeFloat(4.0F);

// A request of the table: the command, its data, and whether it is sent after the stop.
struct Request {
    unsigned command;
    Bytes data;
    bool afterStop;
    bool passes;
};

struct PassRow {
    const char* name;
    const char* method;
    std::vector<Request> requests;
};

void PrintTo(const PassRow& row, std::ostream* out) { *out << row.name; }

const PassRow kPassRows[] = {
    // After the stop only the command that leaves fixed current mode passes, the body's own fixing
    // of the current and every other request are turned away.
    {"LoopTestLeavesFixedCurrentOnly",
     "transmitter_loop_test",
     {{40, kFourMilliamps, false, true},
      {40, kFourMilliamps, true, false},
      {48, {}, true, false},
      {40, kZeroMilliamps, true, true},
      {40, kZeroMilliamps, true, true}}},
    {"OutputTrimLeavesFixedCurrentOnly",
     "transmitter_dac_trim",
     {{40, kFourMilliamps, false, true}, {45, kFourMilliamps, true, false}, {40, kZeroMilliamps, true, true}}},
    // The read of the device variables passes only as the abort's own, right after its end of the
    // calibration: the body reads them too.
    {"SensorTrimEndsItsCalibration",
     "device_variable_trim",
     {{182, {1}, false, true},
      {9, {}, true, false},
      {183, {0}, true, false},
      {183, {1}, true, true},
      {9, {}, true, true},
      {9, {}, true, false}}},
    // A method whose abort asks the device for nothing leaves the gate shut.
    {"MasterResetSendsNothing", "device_master_reset", {{42, {}, false, true}, {48, {}, true, false}}},
};

class AbortWay : public ::testing::TestWithParam<PassRow> {};

TEST_P(AbortWay, PassesTheAbortsRequestsAndNothingElse)
{
    const PassRow& row = GetParam();
    ChannelGate gate;
    gate.MethodRuns(MethodAbort::Of(row.method));
    for (const Request& request : row.requests) {
        if (request.afterStop && !gate.Stopped()) gate.Stop("the job was interrupted (SIGINT)");
        const std::optional<std::size_t> passed = gate.Pass(request.command, request.data);
        EXPECT_EQ(passed.has_value(), request.passes) << "command " << request.command;
        if (passed) gate.Answered(*passed, ChannelGate::Came::Answer, 0);
    }
    // Once the method has ended, nothing passes at all.
    gate.MethodEnded();
    for (const Request& request : row.requests) EXPECT_FALSE(gate.Pass(request.command, request.data));
}

INSTANTIATE_TEST_SUITE_P(Frame, AbortWay, ::testing::ValuesIn(kPassRows),
                         [](const ::testing::TestParamInfo<PassRow>& info) { return std::string(info.param.name); });

TEST(AbortWay, ASealedGatePassesNoAbortEither)
{
    ChannelGate gate;
    gate.MethodRuns(MethodAbort::Of("transmitter_loop_test"));
    gate.Pass(40, kFourMilliamps);
    gate.Seal("the job did not finish within 12000 ms (--job-timeout)");
    EXPECT_FALSE(gate.Pass(40, kZeroMilliamps));
    EXPECT_TRUE(gate.MethodRunning());
}

// A stop after the method ended met no method; what the method left in the device is the record's
// all the same, however the DTM said it ended.
TEST(AbortWay, AStopAfterTheMethodEndedMeetsNoMethodButTheRecordSaysWhatItLeft)
{
    ChannelGate gate;
    gate.MethodRuns(MethodAbort::Of("transmitter_loop_test"));
    gate.MethodStarted();
    gate.Answered(*gate.Pass(40, kFourMilliamps), ChannelGate::Came::Answer, 0);
    gate.MethodEnded();
    gate.Stop("the job's step failed");
    EXPECT_EQ(gate.AtStop().method, "");
    EXPECT_EQ(gate.StateLines(),
              std::vector<std::string>{"the loop current may still be fixed at 4.000 mA: method transmitter_loop_test "
                                       "sent command 40 and its abort asked the device for nothing; the online "
                                       "control's Loop test (transmitter_loop_test) leaves it at its end"});
}

// A method the DTM never took (it refused the device or the start, or a stop came first) leaves the
// gate as it was before its start: no method runs, a stop meanwhile met none, and its abort's
// requests are turned away like any other. Before it, a method that ran and ended, or none.
struct NotStartedRow {
    const char* name;
    const char* before;     // the method that ran and ended before; empty: none
    bool stopDuringStart;   // the gate closed while the start was asked for
    bool stopAfter;         // the gate closed once the start was given up
};

void PrintTo(const NotStartedRow& row, std::ostream* out) { *out << row.name; }

const NotStartedRow kNotStartedRows[] = {
    {"RefusedWithNoMethodBefore", "", false, true},
    {"RefusedAfterAMethodThatEnded", "transmitter_dac_trim", false, true},
    {"StoppedDuringItsStart", "", true, false},
    {"StoppedDuringItsStartAfterAMethodThatEnded", "device_variable_trim", true, false},
};

class MethodNotStarted : public ::testing::TestWithParam<NotStartedRow> {};

TEST_P(MethodNotStarted, LeavesTheGateAsItWasBeforeTheStart)
{
    const NotStartedRow& row = GetParam();
    ChannelGate gate;
    if (*row.before) {
        gate.MethodRuns(MethodAbort::Of(row.before));
        gate.MethodStarted();
        gate.Answered(*gate.Pass(48, Bytes{}), ChannelGate::Came::Answer, 0);
        gate.MethodEnded();
    }
    gate.MethodRuns(MethodAbort::Of("transmitter_loop_test"));
    EXPECT_TRUE(gate.MethodRunning());
    EXPECT_TRUE(gate.MethodStarting());
    if (row.stopDuringStart) gate.Stop("the job was interrupted (SIGINT)");
    gate.MethodNotStarted();
    if (row.stopAfter) gate.Stop("the job's step failed");
    EXPECT_FALSE(gate.MethodRunning());
    EXPECT_FALSE(gate.MethodStarting());
    EXPECT_FALSE(gate.Pass(40, kZeroMilliamps)) << "the abort of a method that never ran is turned away";
    EXPECT_TRUE(gate.StateLines().empty());
    EXPECT_EQ(gate.AtStop().method, "");
    EXPECT_EQ(gate.AtStop().abortPassed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Frame, MethodNotStarted, ::testing::ValuesIn(kNotStartedRows),
                         [](const ::testing::TestParamInfo<NotStartedRow>& info) {
                             return std::string(info.param.name);
                         });

// A method the DTM took is one that runs: its abort passes after a stop until it has ended.
TEST(MethodNotStarted, AMethodTheDtmTookRunsOn)
{
    ChannelGate gate;
    gate.MethodRuns(MethodAbort::Of("transmitter_loop_test"));
    gate.MethodStarted();
    gate.MethodNotStarted();
    EXPECT_TRUE(gate.MethodRunning());
    EXPECT_FALSE(gate.MethodStarting());
    gate.Stop("the job was interrupted (SIGINT)");
    EXPECT_TRUE(gate.Pass(40, kZeroMilliamps));
    EXPECT_EQ(gate.AtStop().method, "transmitter_loop_test");
}

// What the method sent before the stop, and the abort after it, with how each was answered; how
// the method ended; the account's lines of the method: each command in the order the device received
// it with its method and answer, then the state the device may be left in.
struct AccountRow {
    const char* name;
    const char* method;
    struct Sent {
        unsigned command;
        Bytes data;
        ChannelGate::Came came;
        std::uint8_t code;
    };
    std::vector<Sent> before;
    std::vector<Sent> abort;
    bool ended;
    std::vector<std::string> lines;
};

void PrintTo(const AccountRow& row, std::ostream* out) { *out << row.name; }

constexpr auto kAnswer = ChannelGate::Came::Answer;
constexpr auto kBroken = ChannelGate::Came::Broken;
constexpr auto kNothing = ChannelGate::Came::Nothing;
#define FIXED_AT_FOUR                                                                                               \
    "method transmitter_loop_test sent command 40 (fixing the loop current at 4.000 mA): command 40 answered with " \
    "response code 0"
#define LEAVES "method transmitter_loop_test's abort sent command 40 (leaving fixed current mode at 0 mA): "
#define LEFT_FIXED \
    "the loop current may still be fixed at 4.000 mA: method transmitter_loop_test sent command 40 and its abort "
#define LOOP_TEST_LEAVES "; the online control's Loop test (transmitter_loop_test) leaves it at its end"
#define CALIBRATION_STARTED                                                                                    \
    "method device_variable_trim sent command 182 (starting the zero calibration): command 182 answered with " \
    "response code 0"

const AccountRow kAccountRows[] = {
    {"AbortLeftFixedCurrent",
     "transmitter_loop_test",
     {{40, kFourMilliamps, kAnswer, 0}},
     {{40, kZeroMilliamps, kAnswer, 0}},
     true,
     {FIXED_AT_FOUR, LEAVES "command 40 answered with response code 0"}},
    // A warning is carried out as a success is.
    {"AbortLeftItWithAWarning",
     "transmitter_loop_test",
     {{40, kFourMilliamps, kAnswer, 0}},
     {{40, kZeroMilliamps, kAnswer, 8}},
     true,
     {FIXED_AT_FOUR, LEAVES "command 40 answered with response code 8"}},
    {"AbortRefused",
     "transmitter_loop_test",
     {{40, kFourMilliamps, kAnswer, 0}},
     {{40, kZeroMilliamps, kAnswer, 7}},
     false,
     {FIXED_AT_FOUR, LEAVES "command 40 answered with response code 7",
      LEFT_FIXED "did not take it out of that: command 40 answered with response code 7" LOOP_TEST_LEAVES}},
    // Refused again and again, asked every three seconds: one line with its count, in its place.
    {"AbortRefusedThreeTimes",
     "transmitter_loop_test",
     {{40, kFourMilliamps, kAnswer, 0}},
     {{40, kZeroMilliamps, kAnswer, 7}, {40, kZeroMilliamps, kAnswer, 7}, {40, kZeroMilliamps, kAnswer, 7}},
     true,
     {FIXED_AT_FOUR, LEAVES "command 40 answered with response code 7 (3 times)",
      LEFT_FIXED "did not take it out of that: command 40 answered with response code 7" LOOP_TEST_LEAVES}},
    {"AbortsLinkBroke",
     "transmitter_loop_test",
     {{40, kFourMilliamps, kAnswer, 0}},
     {{40, kZeroMilliamps, kBroken, 0}},
     false,
     {FIXED_AT_FOUR, LEAVES "command 40 had no answer (the link to the device broke)",
      LEFT_FIXED
      "did not take it out of that: command 40 had no answer (the link to the device broke)" LOOP_TEST_LEAVES}},
    // The grace ran out before the abort reached the device: the current the body fixed, or may
    // have fixed (its command had no answer yet), stays.
    {"GraceRanOutBeforeTheAbort",
     "transmitter_loop_test",
     {{40, kFourMilliamps, kNothing, 0}},
     {},
     false,
     {"method transmitter_loop_test sent command 40 (fixing the loop current at 4.000 mA): command 40 brought no "
      "answer the DTM could take; the device may have carried it out",
      LEFT_FIXED "did not reach the device before the job ended" LOOP_TEST_LEAVES}},
    {"GraceRanOutUnderTheAbort",
     "transmitter_loop_test",
     {{40, kFourMilliamps, kAnswer, 0}},
     {{40, kZeroMilliamps, kNothing, 0}},
     false,
     {FIXED_AT_FOUR, LEAVES "command 40 was on the wire without an answer when the job ended",
      LEFT_FIXED
      "did not take it out of that: command 40 was on the wire without an answer when the job ended" LOOP_TEST_LEAVES}},
    // A current the device refused to fix was never fixed.
    {"CurrentNeverFixed",
     "transmitter_loop_test",
     {{40, kFourMilliamps, kAnswer, 3}},
     {},
     true,
     {"method transmitter_loop_test sent command 40 (fixing the loop current at 4.000 mA): the device refused it "
      "(command 40 answered with response code 3: Value too large)"}},
    {"MethodWithoutCommandsInItsAbort",
     "device_master_reset",
     {{42, {}, kAnswer, 0}},
     {},
     true,
     {"method device_master_reset sent command 42 (resetting the device): command 42 answered with response code 0; "
      "the device was reset"}},
    {"CalibrationLeftRunning",
     "device_variable_trim",
     {{182, {1}, kAnswer, 0}},
     {},
     false,
     {CALIBRATION_STARTED,
      "the device may still be in its calibration: method device_variable_trim sent command 182 and its abort did not "
      "reach the device before the job ended; the online control's Sensor trim (device_variable_trim) ends it when "
      "it is cancelled"}},
    {"CalibrationEnded",
     "device_variable_trim",
     {{182, {1}, kAnswer, 0}},
     {{183, {1}, kAnswer, 0}, {9, {}, kAnswer, 0}},
     true,
     {CALIBRATION_STARTED,
      "method device_variable_trim's abort sent command 183 (ending the calibration): command 183 answered with "
      "response code 0",
      "method device_variable_trim's abort sent command 9 (reading the device variables): command 9 answered with "
      "response code 0"}},
};

class AbortAccount : public ::testing::TestWithParam<AccountRow> {};

TEST_P(AbortAccount, SaysEachCommandInItsOrderThenWhatTheDeviceMayHold)
{
    const AccountRow& row = GetParam();
    ChannelGate gate;
    gate.MethodRuns(MethodAbort::Of(row.method));
    gate.MethodStarted();
    const auto send = [&](const AccountRow::Sent& sent) {
        const std::optional<std::size_t> at = gate.Pass(sent.command, sent.data);
        ASSERT_TRUE(at.has_value()) << sent.command;
        if (sent.came != kNothing) gate.Answered(*at, sent.came, sent.code);
    };
    for (const AccountRow::Sent& sent : row.before) send(sent);
    gate.Stop("the job was interrupted (SIGTERM)");
    for (const AccountRow::Sent& sent : row.abort) send(sent);
    if (row.ended) gate.MethodEnded();
    std::vector<std::string> lines = frame::MethodRunLines(gate);
    const std::vector<std::string> states = gate.StateLines();
    lines.insert(lines.end(), states.begin(), states.end());
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(gate.AtStop().abortPassed, row.abort.size());
}

INSTANTIATE_TEST_SUITE_P(Frame, AbortAccount, ::testing::ValuesIn(kAccountRows),
                         [](const ::testing::TestParamInfo<AccountRow>& info) { return std::string(info.param.name); });

// The job's account opens with the stop and what passed after it, then the method's commands in
// the order the device received them.
TEST(AbortAccount, FollowsTheStopInTheJobsAccount)
{
    auto gate = std::make_shared<ChannelGate>();
    frame::JobAccount account({}, gate);
    account.RecordFrom([gate](bool) { return frame::MethodRunLines(*gate); });
    gate->MethodRuns(MethodAbort::Of("transmitter_dac_trim"));
    gate->MethodStarted();
    gate->Answered(*gate->Pass(40, kFourMilliamps), kAnswer, 0);
    account.CutShort("the job's time (--job-timeout 12000 ms) was nearly out during method transmitter_dac_trim");
    gate->Answered(*gate->Pass(40, kZeroMilliamps), kAnswer, 0);
    gate->MethodEnded();
    const std::vector<std::string> lines = account.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "the job's time (--job-timeout 12000 ms) was nearly out during method transmitter_dac_trim: the device "
              "was asked for nothing after that but method transmitter_dac_trim's abort");
    EXPECT_EQ(lines[1],
              "method transmitter_dac_trim sent command 40 (fixing the loop current at 4.000 mA): command 40 answered "
              "with response code 0");
    EXPECT_EQ(lines[2],
              "method transmitter_dac_trim's abort sent command 40 (leaving fixed current mode at 0 mA): command 40 "
              "answered with response code 0");
}

// The states are judged on the whole record, whatever the DTM said of each method's end: a later
// method's release of the loop current takes the device out of what an earlier one left, and a
// calibration the device reported running and then ended needs no 183.
TEST(AbortAccount, TheRecordJudgesEveryMethodsEnd)
{
    ChannelGate gate;
    const auto run = [&](const char* method, const std::vector<std::pair<unsigned, Bytes>>& requests,
                         std::uint8_t code = 0, Bytes response = {}) {
        gate.MethodRuns(MethodAbort::Of(method));
        gate.MethodStarted();
        for (const auto& [command, data] : requests) gate.Answered(*gate.Pass(command, data), kAnswer, code, response);
        gate.MethodEnded();
    };
    run("transmitter_loop_test", {{40, kFourMilliamps}});
    EXPECT_EQ(
        gate.DeviceLeftChanged(),
        std::vector<std::string>{"the loop current may still be fixed at 4.000 mA (method transmitter_loop_test)"});
    run("transmitter_dac_trim", {{40, kZeroMilliamps}});
    EXPECT_TRUE(gate.DeviceLeftChanged().empty());
    run("device_variable_trim", {{182, {3}}});
    EXPECT_EQ(gate.DeviceLeftChanged(),
              std::vector<std::string>{"the device may still be in its calibration (method device_variable_trim)"});
    // The additional status: the calibration runs (0x01), then it is complete (0x80).
    run("device_self_test", {{48, {}}}, 0, {0, 0, 0x01, 0, 0, 0});
    EXPECT_EQ(gate.DeviceLeftChanged().size(), 1u);
    run("device_self_test", {{48, {}}}, 0, {0, 0, 0x80, 0, 0, 0});
    EXPECT_TRUE(gate.DeviceLeftChanged().empty());
}

}  // namespace methodabort
