// The live side of the device as a host sees it over time: the gas reading, its statistics,
// the alarms against their set points, the clock, the loop current, calibration and the
// status bits that follow from them. Time moves only when a test moves the manual clock.
#include <gtest/gtest.h>

#include "tests/sim/SimTestSupport.h"

namespace {
using namespace std::chrono_literals;
using simtest::Constant;
using simtest::Hex;
using simtest::Spaced;
namespace id = sim::id;
namespace status = sim::status;

// Keeps the fraction: 2500 ms becomes 2.5, where whole seconds would give 2 and a rising gas would
// come out wrong between seconds.
double Seconds(std::chrono::milliseconds t) { return std::chrono::duration<double>(t).count(); }

// A device whose gas follows a profile chosen by the test, from time 0 of a manual clock.
class LiveDevice : public ::testing::Test {
protected:
    // Replaces any earlier device, so a loop over cases can call it again and begin each case with
    // a new one. The clock is shared and keeps the time it has reached.
    void Start(sim::GasSensor::Profile profile)
    {
        device = std::make_unique<sim::QuillonDevice>(clock, std::move(profile));
        device->Transact(0, {});  // the power-up answer with its cold-start bit
    }

    // For commands that should succeed. A test of a refusal calls device->Transact itself, because
    // a response code other than 0 counts as a failure here.
    sim::Answer Send(std::uint8_t command, std::string_view request = "")
    {
        sim::Bytes bytes = Hex(request);
        sim::Answer answer = device->Transact(command, bytes);
        EXPECT_EQ(int(answer.status), 0) << "command " << int(command);
        return answer;
    }
    // Reads four bytes counted from the start of the answer's data, which must reach that far. In
    // command 133 the minimum is at 0, the maximum at 4, the average at 8 and the averaging
    // interval in byte 12.
    float Float(const sim::Answer& answer, std::size_t offset) const
    {
        return sim::DecodeFloat(sim::ByteView(answer.data).subspan(offset, 4));
    }
    // Command 1 puts the unit code in byte 0, so the value starts at 1.
    float Reading() { return Float(Send(1), 1); }

    // Held by the test and given to each device, so advancing it here moves the device's time too.
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::unique_ptr<sim::QuillonDevice> device;
};

// ---- Reading and statistics -----------------------------------------------------------------

TEST_F(LiveDevice, TheReadingFollowsTheGasOverTime)
{
    Start([](auto t) { return 2 * Seconds(t); });  // 2 %LEL more every second
    EXPECT_EQ(Reading(), 0.0f);
    clock->Advance(5s);
    EXPECT_EQ(Reading(), 10.0f);
    clock->Advance(2500ms);
    EXPECT_EQ(Reading(), 15.0f);
}

TEST_F(LiveDevice, WithoutAProfileTheGasWandersBetweenTwoAndEight)
{
    // An empty profile leaves the choice of gas to the device.
    Start({});
    for (int i = 0; i < 24; ++i) {
        float reading = Reading();
        EXPECT_GE(reading, 2.0f);
        EXPECT_LE(reading, 8.0f);
        clock->Advance(5s);
    }
    // The bounds alone would also hold for a steady gas. The extremes must therefore lie more than
    // 5 apart, out of the 6 possible, within the two minutes of the loop.
    sim::Answer stats = Send(133);
    EXPECT_GT(Float(stats, 4) - Float(stats, 0), 5.0f);
}

TEST_F(LiveDevice, MinimumMaximumAndAverageCoverEverySecondBetweenTransactions)
{
    Start([](auto t) { return t < 10s ? 10.0 : t < 20s ? 30.0 : 20.0; });
    // One jump of 25 s with no command in between. Sampling only at transactions would see 10 and
    // 20 and miss the 30. Seconds 0 and 25 both count, so the average is (100 + 300 + 120) / 26 =
    // 20.
    clock->Advance(25s);
    sim::Answer stats = Send(133);
    EXPECT_EQ(Float(stats, 0), 10.0f);
    EXPECT_EQ(Float(stats, 4), 30.0f);
    EXPECT_EQ(Float(stats, 8), 20.0f);  // 26 samples: 10 ten times, 30 ten times, 20 six times
}

TEST_F(LiveDevice, TheAverageStartsAgainAfterEachInterval)
{
    Start([](auto t) { return t < 1h ? 10.0 : 30.0; });
    Send(176, "01");
    // Stops 10 s into the second interval, where the gas has been 30 throughout, so an average of
    // 30 shows that the first hour was dropped. The minimum is not tied to the interval and still
    // holds the 10.
    clock->Advance(1h + 10s);
    sim::Answer stats = Send(133);
    EXPECT_EQ(Float(stats, 0), 10.0f);
    EXPECT_EQ(Float(stats, 8), 30.0f);
    EXPECT_EQ(stats.data[12], 1);
}

TEST_F(LiveDevice, ResettingTheSensorStartsTheStatisticsFromThePresentReading)
{
    Start([](auto t) { return t < 10s ? 50.0 : 5.0; });
    clock->Advance(20s);
    // The gas has been 50 and is now 5. After the reset the minimum, maximum and average are all 5
    // (40A00000), while the averaging interval of 8 hours stays.
    Send(179, "01");
    EXPECT_EQ(Spaced(Send(133).data), Spaced("40A00000 40A00000 40A00000 08"));
}

// ---- Alarms -----------------------------------------------------------------------------------

TEST_F(LiveDevice, AnAlarmComesOnAtItsSetPointAndRaisesMoreStatus)
{
    Start([](auto t) { return Seconds(t); });
    // The set point of alarm 1 is 20 and the gas rises by 1 a second: 19 s is just below it and 20
    // s exactly on it, so reaching the set point is enough.
    clock->Advance(19s);
    EXPECT_EQ(Send(1).deviceStatus, 0);
    EXPECT_FALSE(device->AlarmActive(1));
    clock->Advance(1s);
    EXPECT_EQ(Send(1).deviceStatus, status::kMoreStatusAvailable);
    EXPECT_TRUE(device->AlarmActive(1));
    // Alarm 1 in the first device-specific status byte, device variable alert in the extended status.
    sim::Answer more = Send(48);
    EXPECT_EQ(Spaced(more.data), Spaced("01 00 00 00 00 00  02 00 00"));
    // More status reports a change, not a state. Command 48 collects the change, so its own answer
    // and the next no longer offer it, although alarm 1 is still on.
    EXPECT_EQ(more.deviceStatus, 0);
    EXPECT_EQ(Send(1).deviceStatus, 0);
    // At 40 alarm 2 joins alarm 1. The first byte goes from 01 to 03, and this new change offers
    // more status again.
    clock->Advance(20s);
    EXPECT_EQ(Send(1).deviceStatus, status::kMoreStatusAvailable);
    EXPECT_EQ(Spaced(Send(48).data), Spaced("03 00 00 00 00 00  02 00 00"));
}

TEST_F(LiveDevice, ANonLatchingAlarmGoesWhenTheGasGoes)
{
    Start([](auto t) { return t < 10s ? 25.0 : 5.0; });
    EXPECT_TRUE(device->AlarmActive(1));
    // No command is sent between this and the next check, so the alarm has to follow the clock
    // without one.
    clock->Advance(10s);
    EXPECT_FALSE(device->AlarmActive(1));
    EXPECT_EQ(Spaced(Send(48).data), Spaced("00 00 00 00 00 00  00 00 00"));
}

TEST_F(LiveDevice, ALatchingAlarmCatchesASpikeBetweenTransactionsAndWaitsForAcknowledgement)
{
    // The spike covers a single sample, at second 5, and 70 is above all three set points (20, 40
    // and 60). Ten seconds later the gas is back at 5, so only the latching alarm can still show
    // it.
    Start([](auto t) { return t >= 5s && t < 6s ? 70.0 : 5.0; });
    clock->Advance(10s);
    EXPECT_FALSE(device->AlarmActive(1));  // alarms 1 and 2 do not latch
    EXPECT_TRUE(device->AlarmActive(3));
    EXPECT_EQ(Spaced(Send(48).data), Spaced("0C 00 00 00 00 00  02 00 00"));  // alarm 3, latched
    EXPECT_EQ(Float(Send(133), 4), 70.0f);
    // With the gas gone, the latch is all that holds the alarm, so acknowledging ends it.
    Send(185, "01");
    EXPECT_FALSE(device->AlarmActive(3));
}

TEST_F(LiveDevice, AcknowledgingWhileTheGasIsStillThereKeepsTheAlarm)
{
    Start(Constant(65));
    // 65 is still above the set point of 60. Acknowledging releases the latch but not the
    // condition, so the alarm stays on.
    Send(185, "01");
    EXPECT_TRUE(device->AlarmActive(3));
}

TEST_F(LiveDevice, AFallingAlarmTripsBelowItsSetPoint)
{
    Start(Constant(12.5));
    EXPECT_FALSE(device->AlarmActive(1));
    // The first byte counts alarms from 0, so this is alarm 1, and action 02 turns its direction
    // round. The reading of 12.5 lies below the set point of 20 and now trips it.
    Send(175, "00 02");
    EXPECT_TRUE(device->AlarmActive(1));
}

TEST_F(LiveDevice, ANewSetPointTakesEffectAtOnce)
{
    Start(Constant(12.5));
    sim::Answer answer = Send(174, "01 41200000");  // alarm 2 at 10
    EXPECT_TRUE(device->AlarmActive(2));
    // The answer to the write itself must offer more status, so the alarms have to be judged again
    // before it is built. The bit is masked out because the write also raises the
    // configuration-changed flag.
    EXPECT_NE(answer.deviceStatus & status::kMoreStatusAvailable, 0);
    EXPECT_EQ(Spaced(Send(131).data), Spaced("41A00000 41200000 42700000"));
}

// ---- Clock ------------------------------------------------------------------------------------

TEST_F(LiveDevice, TheClockRunsFromNoonAndCanBeSet)
{
    Start(Constant(5));
    EXPECT_EQ(Spaced(Send(130).data), "0C 00");
    clock->Advance(90min + 59s);
    EXPECT_EQ(Spaced(Send(130).data), "0D 1E");
    // Sets 23:59, so the two minutes cross midnight and the hour must wrap from 23 to 0. Command
    // 130 gives hours and minutes only: 13:30:59 above reads as 0D 1E.
    Send(173, "17 3B");
    clock->Advance(2min);
    EXPECT_EQ(Spaced(Send(130).data), "00 01");
}

TEST_F(LiveDevice, ReadDeviceVariablesStampsItsAnswerWithTheTimeOfDay)
{
    Start(Constant(5));
    auto stamp = [this] { return Spaced(sim::ByteView(Send(9, "00").data).last(4)); };
    EXPECT_EQ(stamp(), "52 65 C0 00");  // 12:00:00 in 1/32 ms
    clock->Advance(90min + 59s);
    EXPECT_EQ(stamp(), "5C CF 47 00");  // 13:30:59
    // Setting the time also starts the minute afresh. The clock stood at 13:30:59, and if those 59
    // s were kept the stamp below would not be exactly 00:01:00, which is 60 s × 32000 = 1920000 =
    // 1D4C00.
    Send(173, "17 3B");
    clock->Advance(2min);
    EXPECT_EQ(stamp(), "00 1D 4C 00");  // 00:01 of the next day
}

// ---- Loop current and limits ----------------------------------------------------------------

TEST_F(LiveDevice, TheLoopCurrentFollowsThePercentOfRange)
{
    struct Case {
        double gas;
        const char* command2;
        std::uint8_t status;
    };
    // The current is 4 mA plus 16 mA times the fraction of range, held between 3.8 and 20.5 mA.
    // Gas of 110 would give 21.6 and is cut to 20.5 (41A40000); -5 would give 3.2 and is raised to
    // 3.8 (40733333). The percentage beside it is not cut, so it still shows 110 or -5.
    const Case cases[] = {
        {0, "40800000 00000000", 0},                             // 4 mA at 0 %
        {50, "41400000 42480000", 0},                            // 12 mA at 50 %
        {100, "41A00000 42C80000", 0},                           // 20 mA at 100 %
        {102, "41A28F5C 42CC0000", status::kPrimaryOutOfLimits},  // 20.32 mA, beyond the sensor
        {110, "41A40000 42DC0000", status::kPrimaryOutOfLimits | status::kLoopCurrentSaturated},
        {-5, "40733333 C0A00000", status::kPrimaryOutOfLimits | status::kLoopCurrentSaturated},
    };
    for (const Case& c : cases) {
        Start(Constant(c.gas));
        sim::Answer answer = Send(2);
        EXPECT_EQ(Spaced(answer.data), Spaced(c.command2)) << c.gas;
        EXPECT_EQ(answer.deviceStatus & ~status::kMoreStatusAvailable, c.status) << c.gas;
    }
}

TEST_F(LiveDevice, BeyondTheSensorTheVariableStatusTurnsPoorAndLimited)
{
    Start(Constant(110));
    // Byte 0 is the extended status. The variable's slot follows with its code, classification,
    // unit and four value bytes, which puts its status in byte 8.
    EXPECT_EQ(Send(9, "00").data[8], 0x60);  // poor accuracy, high limited
    EXPECT_EQ(Send(48).data[0] & sim::specific::kOverRange, sim::specific::kOverRange);
}

TEST_F(LiveDevice, AFixedCurrentHoldsTheLoopUntilReleased)
{
    Start(Constant(50));
    sim::Answer fixed = Send(40, "40A00000");
    EXPECT_EQ(Spaced(fixed.data), Spaced("40A00000"));
    // The alarms were on from power-up and have not changed since, so more status stays off and
    // the whole status byte can be compared.
    EXPECT_EQ(fixed.deviceStatus, status::kLoopCurrentFixed);
    EXPECT_EQ(Spaced(Send(9, "F5").data), Spaced("02 F5 54 27 40A00000 B0 5265C000"));  // alarms 1 and 2 are on at 50
    // A request of 0 mA releases the loop instead of setting it. The answer carries the live
    // current again, 12 mA for 50 % (41400000).
    EXPECT_EQ(Spaced(Send(40, "00000000").data), Spaced("41400000"));
    EXPECT_EQ(Send(2).deviceStatus, 0);
}

TEST_F(LiveDevice, MultidropParksTheLoopAtFourMilliamps)
{
    Start(Constant(50));
    // Polling address 5 with loop mode 0. The current stops at 4 mA while the percentage goes on
    // showing 50.
    Send(6, "05 00");
    sim::Answer answer = Send(2);
    EXPECT_EQ(Spaced(answer.data), Spaced("40800000 42480000"));
    EXPECT_NE(answer.deviceStatus & status::kLoopCurrentFixed, 0);
    EXPECT_EQ(device->Transact(40, Hex("40A00000")).status, 11);  // in multidrop mode
    EXPECT_EQ(device->Transact(45, Hex("40800000")).status, 11);
}

TEST_F(LiveDevice, LoopTrimsNeedTheMatchingFixedCurrentAndAMeasurementNearIt)
{
    Start(Constant(50));
    // Command 45 trims at 4 mA and command 46 at 20 mA, so each needs its own fixed current first.
    // The measurements of 5.5 and 2.5 are both 1.5 mA off and refused in different directions,
    // with codes 3 and 4.
    Send(40, "40800000");
    EXPECT_EQ(Spaced(Send(45, "40833333").data), Spaced("40833333"));  // 4.1 measured
    EXPECT_EQ(device->Transact(45, Hex("40B00000")).status, 3);          // 5.5: too far above
    EXPECT_EQ(device->Transact(45, Hex("40200000")).status, 4);          // 2.5: too far below
    EXPECT_EQ(device->Transact(46, Hex("41A00000")).status, 9);          // not at 20 mA
    Send(40, "41A00000");
    EXPECT_EQ(Spaced(Send(46, "41A00000").data), Spaced("41A00000"));
}

// ---- Zero and calibration --------------------------------------------------------------------

TEST_F(LiveDevice, SetZeroTakesOnlyASmallReading)
{
    struct Case {
        double gas;
        std::uint8_t code;
    };
    // Readings of 2 and -4 are small enough to become the new zero. 12.5 is too high (code 9) and
    // -6 too low (code 10), and after a refusal the reading must be what it was before.
    for (const Case& c : {Case{2, 0}, Case{-4, 0}, Case{12.5, 9}, Case{-6, 10}}) {
        Start(Constant(c.gas));
        EXPECT_EQ(int(device->Transact(43, {}).status), int(c.code)) << c.gas;
        EXPECT_EQ(Reading(), c.code == 0 ? 0.0f : static_cast<float>(c.gas)) << c.gas;
    }
}

TEST_F(LiveDevice, AZeroCalibrationSetsTheZeroAndTheCalibrationDate)
{
    Start(Constant(3));
    clock->Advance(36h);  // from noon on 1 March 2024 to midnight after 2 March
    Send(182, "01");
    EXPECT_EQ(Send(48).data[0] & sim::specific::kCalibrating, sim::specific::kCalibrating);
    // Takes the present reading of 3 as the new zero and ends the calibration, so the mode returns
    // to 0 and the calibrating bit goes.
    Send(184, "01");
    EXPECT_EQ(Reading(), 0.0f);
    // Day, month and years since 1900: 7C is 124, for 2024. The date has passed midnight twice and
    // must already be 3 March.
    EXPECT_EQ(Spaced(Send(134).data), "03 03 7C");
    EXPECT_EQ(device->Number(id::calMode), 0);
    EXPECT_EQ(Send(48).data[0] & sim::specific::kCalibrating, 0);
}

TEST_F(LiveDevice, ASpanCalibrationScalesToTheUpperTrimPoint)
{
    Start(Constant(25));
    Send(177, "42480000");  // calibration gas of 50
    Send(182, "02");
    // The reading of 25 is taken as the gas of 50, so the gain doubles.
    Send(184, "01");
    EXPECT_EQ(Reading(), 50.0f);
}

TEST_F(LiveDevice, ZeroAndSpanCalibrationTakesTwoSteps)
{
    double gas = 2;
    // The profile refers to the local variable, so assigning to it changes the gas at once without
    // moving the clock.
    Start([&gas](auto) { return gas; });
    Send(182, "03");
    // The first go takes 2 as the zero and moves to step 2; mode 3 stays until the span is done.
    // The second go then scales 27 - 2 = 25 to 50.
    Send(184, "01");
    EXPECT_EQ(device->Number(id::cal_step), 2);
    EXPECT_EQ(device->Number(id::calMode), 3);
    gas = 27;  // 25 above the new zero, against a calibration gas of 50
    Send(184, "01");
    EXPECT_EQ(Reading(), 50.0f);
    EXPECT_EQ(device->Number(id::calMode), 0);
}

TEST_F(LiveDevice, ASpanWithoutGasIsRefused)
{
    Start(Constant(0));
    Send(182, "02");
    // A reading of 0 cannot be scaled to 50. The refusal does not end the calibration: mode 2 is
    // still set afterwards.
    EXPECT_EQ(device->Transact(184, Hex("01")).status, 4);
    EXPECT_EQ(device->Number(id::calMode), 2);
}

TEST_F(LiveDevice, AbortingACalibrationKeepsTheOldOne)
{
    Start(Constant(3));
    Send(182, "01");
    Send(183, "01");
    EXPECT_EQ(device->Number(id::calMode), 0);
    EXPECT_EQ(Reading(), 3.0f);
    // No calibration is running after the abort, so there is nothing for a go to act on and the
    // answer is code 16.
    EXPECT_EQ(device->Transact(184, Hex("01")).status, 16);
}

// The third byte of the command-48 answer follows the calibration one step at a time.
TEST_F(LiveDevice, TheCalibrationReportsItsStepInTheAdditionalStatus)
{
    namespace cal = sim::calibration;
    const auto step = [this] { return int(Send(48).data[2]); };
    struct Case {
        const char* what;
        const char* mode;
        double gas;
        std::vector<int> steps;  // after the start, then after each settling time
    };
    const Case cases[] = {
        {"zero: settles, then the device takes it", "01", 3, {cal::kFirstSettling, cal::kComplete, cal::kComplete}},
        {"span: settles, then the device takes it", "02", 25, {cal::kFirstSettling, cal::kComplete}},
        {"span without gas fails", "02", 0, {cal::kFirstSettling, cal::kSpanFailed}},
        {"zero and span wait for the host", "03", 2, {cal::kFirstSettling, cal::kFirstReady, cal::kFirstReady}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(Constant(c.gas));
        Send(177, "42480000");
        Send(182, c.mode);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // The first entry is checked without waiting, right after the start. The zero and
            // complete span cases finish by time alone, while zero and span stays at kFirstReady
            // however long it waits.
            if (i > 0) clock->Advance(cal::kSettling);
            EXPECT_EQ(step(), c.steps[i]) << i;
        }
    }
    // Zero and span: the host's go takes each settled reading.
    double gas = 2;
    Start([&gas](auto) { return gas; });
    Send(177, "42480000");
    Send(182, "03");
    clock->Advance(cal::kSettling);
    Send(184, "01");
    EXPECT_EQ(step(), cal::kSecondSettling);
    // Changed before the second settling time passes, so the settled reading is 27 - 2 = 25 and
    // the go can scale it to 50.
    gas = 27;
    clock->Advance(cal::kSettling);
    EXPECT_EQ(step(), cal::kSecondReady);
    Send(184, "01");
    EXPECT_EQ(step(), cal::kComplete);
    EXPECT_EQ(Reading(), 50.0f);
    // An abort ends a running calibration only; a new start clears the step.
    Send(182, "01");
    Send(183, "01");
    EXPECT_EQ(step(), cal::kAborted);
    Send(183, "01");
    EXPECT_EQ(step(), cal::kAborted);
    Send(182, "00");
    EXPECT_EQ(step(), 0);
}

TEST_F(LiveDevice, EverySquawkIsCounted)
{
    Start(Constant(0));
    for (int i = 0; i < 3; ++i) Send(72);
    EXPECT_EQ(device->Squawks(), 3);
}

// ---- Status bits ------------------------------------------------------------------------------

TEST_F(LiveDevice, TheFirstAnswerAfterPowerUpOrResetReportsAColdStart)
{
    // Built without Start, which would already have collected the answer with the cold-start bit.
    device = std::make_unique<sim::QuillonDevice>(clock, Constant(5));
    EXPECT_EQ(device->Transact(1, {}).deviceStatus, status::kColdStart);
    EXPECT_EQ(device->Transact(1, {}).deviceStatus, 0);
    Send(40, "40A00000");
    // The reset takes effect after its own answer, which still shows the fixed current. The next
    // answer has the cold start and no longer the fixed loop.
    EXPECT_EQ(Send(42).deviceStatus, status::kLoopCurrentFixed);
    EXPECT_EQ(Send(1).deviceStatus, status::kColdStart);  // the loop is free again after the reset
    EXPECT_EQ(Send(1).deviceStatus, 0);
}

TEST_F(LiveDevice, AResetKeepsTheConfigurationChangedFlag)
{
    Start(Constant(5));
    Send(19, "000001");
    Send(42);
    // Equality checks both sides: the flag from command 19 outlives the reset, and nothing else is
    // raised with it.
    EXPECT_EQ(Send(1).deviceStatus, status::kColdStart | status::kConfigurationChanged);
}

TEST_F(LiveDevice, AMalfunctionShowsInEveryAnswer)
{
    Start(Constant(5));
    device->SetMalfunction(true);
    EXPECT_EQ(Send(1).deviceStatus, status::kMalfunction);
    EXPECT_EQ(Send(0).deviceStatus, status::kMalfunction);
    // The bit follows the state directly and goes with the next answer, without a command 48 to
    // collect it.
    device->SetMalfunction(false);
    EXPECT_EQ(Send(1).deviceStatus, 0);
}

TEST_F(LiveDevice, AnyChangeOfTheAdditionalStatusOffersMoreStatus)
{
    Start(Constant(5));
    // Counts on the ids of the device-specific status bytes following one another, so + 3 is the
    // fourth byte of the command-48 answer.
    device->SetNumber(id::device_specific_status_0 + 3, 0x40);
    EXPECT_EQ(Send(1).deviceStatus, status::kMoreStatusAvailable);
    EXPECT_EQ(Spaced(Send(48).data), Spaced("00 00 00 40 00 00  00 00 00"));
    EXPECT_EQ(Send(1).deviceStatus, 0);
    device->SetNumber(id::device_specific_status_0 + 3, 0);  // going away is news too
    EXPECT_EQ(Send(1).deviceStatus, status::kMoreStatusAvailable);
    // Collects the change just seen. Without it, more status would still be pending and the next
    // check would prove nothing about the standardized status.
    Send(48);
    device->SetNumber(id::standardized_status_0, 0x01);  // simulation active
    EXPECT_EQ(Send(1).deviceStatus, status::kMoreStatusAvailable);
    EXPECT_EQ(Spaced(Send(48).data), Spaced("00 00 00 00 00 00  00 00 01"));
}

}  // namespace
