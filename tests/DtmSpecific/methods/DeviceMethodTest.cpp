// The device's methods against the simulated Quillon: the Quillon's parameters, commands and
// method table, a control that answers the method pages as scripted, and the simulator's state
// to show what each method did to the device.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <mutex>

#include "DeviceModel/communication/DeviceAnswer.h"
#include "DeviceModel/communication/HARTCommand.h"
#include "DeviceModel/communication/HARTIdentificationService.h"
#include "DeviceModel/communication/HARTResponseCode.h"
#include "DeviceModel/initializers/StandardHartParameterInitializer.h"
#include "DeviceModel/methods/BuiltInDelay.h"
#include "DtmSpecific/initializers/CommunicationInitializers.h"
#include "DtmSpecific/initializers/MethodInitializer.h"
#include "DtmSpecific/initializers/ParameterInitializer.h"
#include "DtmSpecific/methods/DeviceMethod.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "sim/Clock.h"
#include "sim/DeviceCommands.h"
#include "sim/DeviceParameters.h"
#include "sim/HartCoding.h"
#include "sim/DeviceState.h"
#include "tests/DeviceModel/communication/SimulatedHartTest.h"
#include "tests/DeviceModel/methods/MethodTestSupport.h"

namespace {

using namespace hartservicetest;
using methodtest::AnswerText;
using methodtest::ScriptedControl;

// An answer without a value, enough where a page asks for a confirmation. A page that wants a
// choice does not accept it as one: the row "a choice answered without its value" ends as failed
// for that reason.
const std::wstring kOk = AnswerText(L"ok");
const std::wstring kCancel = AnswerText(L"cancel");
// The answer that picks the entry with this index from a list, or enters this value.
std::wstring Choice(int index) { return AnswerText(L"ok", std::to_wstring(index), true); }

// Real time, except while a test has it tick: then time stands still but for a fixed step at
// every look of the device, so that a calibration settles after a fixed number of transactions
// however fast or slow they go.
class TickingClock : public sim::Clock {
public:
    // While step_ is zero this is real time plus whatever earlier ticking has added. Otherwise
    // each call first moves ahead_ on by one step. Frozen at 100 s with a step of 2 s, successive
    // calls give 102 s and 104 s.
    std::chrono::milliseconds Now() const override
    {
        // Reading the time changes ahead_ while ticking, so even this const function is a writer
        // and has to hold the lock.
        std::lock_guard<std::mutex> lock(lock_);
        if (step_ == std::chrono::milliseconds::zero()) return real_.Now() + ahead_;
        ahead_ += step_;
        return frozen_ + ahead_;
    }
    // Starts ticking with a nonzero step and goes back to real time with zero. ahead_ is kept in
    // both cases, so time does not jump back: after 104 s from a clock frozen at 100 s, a return
    // at real time 101 s reads 105 s.
    void Tick(std::chrono::milliseconds step)
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Stored without ahead_, because Now() adds it in both modes; including it here would
        // count the earlier ticks twice.
        frozen_ = real_.Now();
        step_ = step;
    }

private:
    sim::SteadyClock real_;
    mutable std::mutex lock_;
    // Sum of all the steps taken so far. It is mutable because the const Now() advances it, and it
    // is not reset when ticking stops.
    mutable std::chrono::milliseconds ahead_{0};
    std::chrono::milliseconds frozen_{0};
    std::chrono::milliseconds step_{0};
};

// Wires the methods to a simulated device whose clock the tests control. The members are public
// because the arrange and check functions of a MethodCase are plain lambdas that reach the fixture
// through a DeviceMethods reference.
class DeviceMethods : public SimulatedHartTest {
public:
    // The members' default initializers have run by now, so clock exists when the new device takes
    // it. The replacement happens before SetUp, which connects and reads the device's identity.
    DeviceMethods() { device = std::make_shared<sim::QuillonDevice>(clock); }

    // Fills the store with the standard and the device's own parameters, registers the commands,
    // connects, and only then registers the methods. The method settings and the delay tick are
    // shared by the whole process, so whatever is changed here has to be put back in TearDown.
    void SetUp() override
    {
        SimulatedHartTest::SetUp();
        CStandardHartParameterInitializer(&store.online, &store.services, nullptr).Initialize();
        CParameterInitializer(&store.online, &store.services, nullptr).Initialize();
        CCommandInitializer(service.GetCommandAssembler(), service.GetCommandSelector()).Initialize();
        Connect();
        // The expected identity is taken from the simulated device's own answer to command 0, so
        // the identification matches whatever identity the simulator reports instead of repeating
        // its numbers here.
        const sim::Bytes identity = device->Transact(0, {}).data;
        identification.SetExpectedIdentity(identity[1], identity[2], identity[5]);
        environment.SetOperations(&operations);
        control.SetOperations(&operations);
        CMethodInitializer(&environment).Initialize();
        // The copy has to be taken before the first assignment below, or TearDown would restore
        // the shortened values for the tests that follow.
        saved = GetDeviceMethodSettings();
        GetDeviceMethodSettings().busyPause = std::chrono::milliseconds(1);
        // Small bounds and pauses of one millisecond let a device that stays busy, or a
        // calibration that does not get on, run into its limit quickly. The expected page counts
        // of such cases depend on these numbers.
        GetDeviceMethodSettings().busyTries = 2;
        GetDeviceMethodSettings().calibrationPolls = 10;
        GetDeviceMethodSettings().calibrationPause = std::chrono::milliseconds(1);
        // Delays count down quickly; their pages need no answer.
        CBuiltInDelay::SetTickMilliseconds(2);
        control.AnswerOnlyPagesWithOk(true);
    }
    // Undoes the process-wide changes of SetUp, so that later tests see the normal tick and
    // settings.
    void TearDown() override
    {
        CBuiltInDelay::SetTickMilliseconds(CBuiltInDelay::kTickMilliseconds);
        GetDeviceMethodSettings() = saved;
        // The control is declared before operations and so outlives it; clearing the pointer keeps
        // it from referring to a destroyed object.
        control.SetOperations(nullptr);
        SimulatedHartTest::TearDown();
    }

    // Runs the method with the answers (the start screen's first) and returns the pages shown.
    std::size_t Run(std::int32_t id, std::vector<std::wstring> answers)
    {
        // The control's page log grows over the whole test, so only the difference belongs to this
        // run: 7 pages before and 9 after give 2.
        const std::size_t before = control.Pages().size();
        control.Answer(std::move(answers));
        operations.RunMethod(id, L"key");
        return control.Pages().size() - before;
    }
    sim::QuillonDevice& Device() { return *device; }
    std::uint8_t DeviceStatus() { return device->DeviceStatus(); }
    // Command 40 is HART's command to enter or leave fixed current mode. It goes straight to the
    // simulator, past the DTM's communication, and a current other than 0 fixes the loop.
    void FixLoopCurrent(float milliamps) { device->Transact(40, sim::EncodeFloat(milliamps)); }
    // Whether the page before the last one (the last is the abort method's) shows the text.
    bool ShownBeforeTheEnd(const std::wstring& text)
    {
        const std::vector<std::wstring> pages = control.Pages();
        // The size is checked first because size() - 2 would wrap around with fewer than two
        // pages; in that case the answer is false.
        return pages.size() >= 2 && pages[pages.size() - 2].find(text) != std::wstring::npos;
    }
    // Sets a gas profile that ignores the time it is given, so the concentration stays constant
    // however far the clock is moved. The value is captured by copy because the device keeps the
    // function after this call has returned.
    void ApplyGas(double lel)
    {
        device->SetGasProfile([lel](std::chrono::milliseconds) { return lel; });
    }
    // Raises the configuration-changed flag as any configuration write does.
    void ChangeConfiguration()
    {
        // Command 6 writes the polling address. It is used here for its side effect on the flag,
        // not for the address.
        const std::vector<std::uint8_t> address{0, 1};
        device->Transact(6, address);
    }

    // No offset and unit gain, as the sensor left the factory.
    void RestoreFactoryTrim()
    {
        // Command 83 resets the trim of one device variable, here number 0, the gas variable. Rows
        // that leave a zero trim behind call this, since the rows after them expect untrimmed
        // readings from the same device.
        const std::vector<std::uint8_t> gasVariable{0};
        device->Transact(83, gasVariable);
    }
    // Narrowed to a byte so that it compares directly with the steps in sim::calibration.
    std::uint8_t CalibrationStep() { return static_cast<std::uint8_t>(device->Number(142)); }

    std::shared_ptr<TickingClock> clock = std::make_shared<TickingClock>();
    // The simulator counts squawks over its whole life, so a row notes the count before its run
    // and checks the difference.
    int squawksBefore = 0;
    // From here on the order of the declarations matters: the environment holds pointers to the
    // control and the identification, and operations holds one to the environment. Each is
    // therefore built after what it points at and destroyed before it.
    CHARTIdentificationService identification{&access};
    ScriptedControl control;
    CHARTMethodEnvironment environment{&control, &store.registry, &service, &store.services, &identification};
    COperations operations{&environment};
    DeviceMethodSettings saved;
};

// One method run: its answers, the pages it shows (start screen and abort methods included) and
// what the device shows afterwards.
struct MethodCase {
    // Shown as the trace of a failing row. For the parameterized rows it also becomes the name of
    // the test through RowName, so it has to stay distinct there even when punctuation is ignored.
    const char* what;
    std::int32_t id;
    // Brings the device, the dictionary texts and the clock into the state that the row needs,
    // immediately before the method runs.
    std::function<void(DeviceMethods&)> arrange;
    std::vector<std::wstring> answers;
    // An exact count, not a lower bound. It catches a page too many or too few even when the
    // device ends up in the right state.
    std::size_t pages;
    std::function<void(DeviceMethods&)> check;
};

// All rows run one after the other on one device. Faults and ticking are reset after each row, but
// gas, trims, range values, statistics and write protection carry over, so a row either sets what
// it relies on or depends on the row before it.
TEST_F(DeviceMethods, EachBuiltMethodRunsToItsEndOnTheDevice)
{
    const auto none = [](DeviceMethods&) {};
    const auto configurationCleared = [](DeviceMethods& t) {
        EXPECT_EQ(t.DeviceStatus() & sim::status::kConfigurationChanged, 0);
    };
    const std::vector<std::wstring> sixOks(6, kOk);
    // 2 %LEL applied and taken as the zero: the device reads 0 until its trim is reset.
    const auto zeroTrimmedAt2 = [](DeviceMethods& t) {
        t.ApplyGas(2.0);
        t.Device().Transact(43, {});
        // A failed ASSERT leaves only this lambda, not the test: the method still runs and the row
        // reports its further failures as well. The same holds for the other arrange functions.
        ASSERT_NEAR(t.Device().Number(sim::id::snsrValue), 0.0, 0.1);
    };
    // A self test against a device fault: the outcome's text and the faults the device has not used.
    const auto selfTest = [&sixOks](const char* what, const sim::Fault& fault, const wchar_t* outcome,
                                    std::size_t faultsLeft) {
        // Builds one self test row. The fault and the key are captured by value because the
        // lambdas are stored in the row and run long after this helper has returned.
        return MethodCase{what, 20015,
                          [fault, outcome](DeviceMethods& t) {
                              t.Device().InjectFault(fault);
                              // Gives the expected dictionary key a recognisable text, so that the
                              // check can tell from the page which outcome the method reported.
                              GetLanguageSupport()->SetText(outcome, L"self test outcome");
                          },
                          sixOks, 6,
                          [faultsLeft](DeviceMethods& t) {
                              // The faults left tell how often the command was sent. Nine queued
                              // answers with none left mean that the method kept reading until the
                              // device was ready; eleven with one left mean that it stopped after
                              // exactly ten reads.
                              EXPECT_EQ(t.Device().PendingFaults(), faultsLeft);
                              EXPECT_TRUE(t.ShownBeforeTheEnd(L"self test outcome"));
                          }};
    };
    const auto gasReading = [](double lel) {
        return [lel](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), lel, 0.1); };
    };
    const auto busyForEver = [](DeviceMethods& t, std::uint8_t command) {
        // The fault applies to the one command and does not run out, so the method can end only
        // through its own bound on tries. The other commands, among them those of the abort
        // methods, still work.
        t.Device().InjectFault(sim::Fault::Busy().ForCommand(command).Always());
        GetLanguageSupport()->SetText(L"abort_last_error", L"gave up");
    };
    // The reading peaked at 15 %LEL and is 5 now.
    const auto peakOf15Then5 = [](DeviceMethods& t) {
        // The maximum is a statistic of the device and may still hold an earlier row's value. The
        // rows before apply at most 12.5 %LEL, so 15 becomes the new peak; 5 afterwards keeps the
        // peak and the current reading apart.
        t.ApplyGas(15.0);
        t.ApplyGas(5.0);
        ASSERT_NEAR(t.Device().Number(sim::id::maxValue), 15.0, 0.1);
    };
    const auto statisticsKept = [](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::maxValue), 15.0, 0.1); };
    const auto countSquawks = [](DeviceMethods& t) { t.squawksBefore = t.Device().Squawks(); };
    // Compares with the count that countSquawks noted, so the two have to be used together in a
    // row.
    const auto squawked = [](int times) {
        return [times](DeviceMethods& t) { EXPECT_EQ(t.Device().Squawks() - t.squawksBefore, times); };
    };
    // The gas on the sensor, the calibration gas at the upper trim point, and time that moves on
    // by a few seconds at every transaction so that the calibration settles within a run.
    const auto calibrating = [](double lel) {
        return [lel](DeviceMethods& t) {
            t.ApplyGas(lel);
            t.Device().SetNumber(sim::id::snsrUpperTrimPoint, 50.0);
            GetLanguageSupport()->SetText(L"device_variable_trim_21", L"calibration complete");
            // Comes last, so that time starts to step only once the gas and the trim point are in
            // place. The loop below returns the clock to real time after the run.
            t.clock->Tick(std::chrono::seconds(2));
        };
    };
    const std::vector<MethodCase> cases = {
        {"return_to_normal: start screen, one text", 20013, none, {kOk, kOk}, 2, none},
        {"warning_message", 20014, none, {kOk, kOk}, 2, none},
        {"trim_warning", 20020, none, {kOk, kOk}, 2, none},
        {"cal_fault", 20002, none, {kOk, kOk}, 2, none},
        {"clear_config_chg_flag: the flag is cleared, the method ends normally", 20005,
         [](DeviceMethods& t) {
             t.ChangeConfiguration();
             // Makes sure that the flag is really raised; otherwise the later check for a cleared
             // flag would pass without the method having done anything.
             ASSERT_NE(t.DeviceStatus() & sim::status::kConfigurationChanged, 0);
         },
         {kOk, kOk}, 2, configurationCleared},
        {"clear_config_chg_flag: a busy device is asked again", 20005,
         [](DeviceMethods& t) {
             t.ChangeConfiguration();
             // Six busy answers stay within the eleven repeats that the HART service makes by
             // itself, so the method does not notice them and the row shows the same 2 pages as
             // the one without a fault.
             t.Device().InjectFault(sim::Fault::Busy().ForCommand(38).Times(6));
         },
         {kOk, kOk}, 2, configurationCleared},
        {"selectAvgInterval: the third entry writes 24", 20007, none,
         {kOk, AnswerText(L"ok", L"2", true), kOk}, 3,
         [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::avgInterval), 24.0); }},
        {"selectAvgInterval: the first entry writes 1", 20007, none,
         {kOk, AnswerText(L"ok", L"0", true), kOk}, 3,
         [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::avgInterval), 1.0); }},
        {"zero_trim: the applied gas becomes the zero, return_to_normal ends", 20012,
         [](DeviceMethods& t) { t.ApplyGas(2.0); }, std::vector<std::wstring>(5, kOk), 11,
         [](DeviceMethods& t) {
             EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), 0.0, 0.1);
             // The next row expects a reading of 12.5 %LEL, which the zero taken here at 2 %LEL
             // would shift.
             t.RestoreFactoryTrim();
         }},
        {"zero_trim: too much gas is shown, the user tries again and then leaves", 20012,
         [](DeviceMethods& t) { t.ApplyGas(12.5); },
         {kOk, kOk, kOk, kOk, kOk, Choice(0), kOk, kOk, Choice(1), kOk}, 16, gasReading(12.5)},
        {"zero_trim: a device busy for ever ends with the failure text", 20012,
         [&busyForEver](DeviceMethods& t) {
             t.ApplyGas(2.0);
             busyForEver(t, 43);
         },
         std::vector<std::wstring>(6, kOk), 11,
         [](DeviceMethods& t) {
             EXPECT_TRUE(t.ShownBeforeTheEnd(L"gave up"));
             // The reading still shows the applied gas, so the trim command had no effect on the
             // device.
             EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), 2.0, 0.1);
         }},
        {"zero_trim: a cancel runs return_to_normal and leaves the zero", 20012,
         [](DeviceMethods& t) { t.ApplyGas(2.0); }, {kOk, kOk, kOk, kCancel, kOk}, 5, gasReading(2.0)},
        {"resetSensor: the statistics start again, the method ends normally", 20008, peakOf15Then5,
         {kOk, kOk, kOk, kOk}, 9, [](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::maxValue), 5.0, 0.1); }},
        {"resetSensor: a refused reset is shown, return_to_normal ends", 20008,
         [&peakOf15Then5](DeviceMethods& t) {
             peakOf15Then5(t);
             // Queued after the peak has been set up, for command 179, the sensor reset. The
             // refusal leaves the maximum at 15, which statisticsKept checks.
             t.Device().InjectFault(sim::Fault::WithResponseCode(16).ForCommand(179));
         },
         {kOk, kOk, kOk, kOk, kOk}, 7, statisticsKept},
        {"resetSensor: a cancel before the reset leaves the statistics", 20008, peakOf15Then5, {kOk, kOk, kCancel}, 3,
         statisticsKept},
        {"resetSensor: a cancel after the reset runs return_to_normal", 20008, peakOf15Then5,
         {kOk, kOk, kOk, kCancel, kOk}, 10,
         [](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::maxValue), 5.0, 0.1); }},
        {"configProtectMode: the second entry protects the device", 20009, none, {kOk, Choice(1)}, 7,
         [](DeviceMethods& t) {
             // Both the chosen mode and the resulting write protection are checked. The protection
             // stays on after this row; the next one lifts it, and the cancel row after that
             // relies on finding it off, so these three have to keep their order.
             EXPECT_EQ(t.Device().Number(sim::id::protectMode), 1.0);
             EXPECT_EQ(t.Device().Number(sim::id::write_protect), 1.0);
         }},
        {"configProtectMode: the first entry lifts the protection", 20009, none, {kOk, Choice(0)}, 7,
         [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::write_protect), 0.0); }},
        {"configProtectMode: a cancel changes nothing", 20009, none, {kOk, kCancel}, 2,
         [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::write_protect), 0.0); }},
        {"makeItSquawk: five squawks by default", 20019, countSquawks, {kOk, Choice(1), Choice(2)}, 8, squawked(5)},
        {"makeItSquawk: the user sets two squawks", 20019, countSquawks,
         {kOk, Choice(0), Choice(2), Choice(1), Choice(2)}, 7, squawked(2)},
        {"makeItSquawk: no squawk for a count of 0", 20019, countSquawks,
         {kOk, Choice(0), Choice(0), Choice(1), Choice(2)}, 5, squawked(0)},
        {"makeItSquawk: a cancel ends it", 20019, countSquawks, {kOk, kCancel}, 2, squawked(0)},
        {"device_variable_trim: a zero settles, the device takes it, the method ends normally", 20000,
         calibrating(2.0), {kOk, kOk, kOk, Choice(1), kOk}, 30,
         [](DeviceMethods& t) {
             EXPECT_TRUE(t.ShownBeforeTheEnd(L"calibration complete"));
             // The page text alone would not show that the device finished; its own calibration
             // step and the zeroed reading do.
             EXPECT_EQ(t.CalibrationStep(), sim::calibration::kComplete);
             EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), 0.0, 0.1);
             t.RestoreFactoryTrim();
         }},
        {"device_variable_trim: a span without gas fails, both abort methods run", 20000, calibrating(0.0),
         {kOk, kOk, kOk, Choice(2), kOk}, 35,
         [](DeviceMethods& t) {
             // Without gas the span cannot be reached, so the device reports the failed step. A
             // calMode of 0 shows that the abort methods also took the device out of calibration
             // mode.
             EXPECT_EQ(t.CalibrationStep(), sim::calibration::kSpanFailed);
             EXPECT_EQ(t.Device().Number(sim::id::calMode), 0.0);
         }},
        {"device_variable_trim: a cancel at the confirmation aborts the calibration", 20000, calibrating(2.0),
         {kOk, kOk, kOk, Choice(3), kCancel, kOk}, 36,
         [](DeviceMethods& t) {
             EXPECT_EQ(t.CalibrationStep(), sim::calibration::kAborted);
             EXPECT_EQ(t.Device().Number(sim::id::calMode), 0.0);
             // Cancelled before the zero was confirmed, so the sensor keeps its old trim and reads
             // the applied 2 %LEL.
             EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), 2.0, 0.1);
         }},
        {"device_variable_trim: the zero is confirmed, a cancel at the span aborts the calibration", 20000,
         calibrating(2.0), {kOk, kOk, kOk, Choice(3), Choice(0), kCancel, kOk}, 57,
         [](DeviceMethods& t) {
             EXPECT_EQ(t.CalibrationStep(), sim::calibration::kAborted);
             // Here the zero had already been confirmed when the span was cancelled. The abort
             // does not take it back, so the device reads 0 at 2 %LEL and the trim has to be reset
             // for the rows that follow.
             EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), 0.0, 0.1);
             t.RestoreFactoryTrim();
         }},
        {"device_variable_trim: a calibration that never starts ends with the failure text", 20000, calibrating(2.0),
         {kOk, kOk, kOk, Choice(0), kOk}, 27,
         [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::calMode), 0.0); }},
        {"device_variable_trim: a device busy for ever is asked twice, then given up", 20000,
         [&busyForEver](DeviceMethods& t) { busyForEver(t, 182); }, {kOk, kOk, kOk, Choice(1), Choice(1), kOk}, 28,
         [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::calMode), 0.0); }},
        {"clear_config_chg_flag: a device busy for ever ends with the failure text", 20005,
         [&busyForEver](DeviceMethods& t) { busyForEver(t, 38); }, {kOk, kOk}, 4,
         [](DeviceMethods& t) { EXPECT_TRUE(t.ShownBeforeTheEnd(L"gave up")); }},
        {"device_master_reset: the reset releases a fixed loop current, return_to_normal ends", 20016,
         [](DeviceMethods& t) {
             t.FixLoopCurrent(12.0F);
             // Confirms that the loop is fixed beforehand, so that the cleared bit after the run
             // is the effect of the reset.
             ASSERT_NE(t.DeviceStatus() & sim::status::kLoopCurrentFixed, 0);
             GetLanguageSupport()->SetText(L"device_reset_ok", L"reset went well");
         },
         sixOks, 6,
         [](DeviceMethods& t) {
             EXPECT_EQ(t.DeviceStatus() & sim::status::kLoopCurrentFixed, 0);
             EXPECT_TRUE(t.ShownBeforeTheEnd(L"reset went well"));
         }},
        selfTest("device_self_test: command 41 reaches the device, the test is reported good",
                 sim::Fault::Delayed(std::chrono::milliseconds(1)).ForCommand(41), L"self_test_ok", 0),
        selfTest("device_self_test: more status is read again while the device is updating",
                 sim::Fault::WithResponseCode(8).ForCommand(48).Times(9), L"self_test_ok", 0),
        selfTest("device_self_test: still updating after ten reads is reported stuck",
                 sim::Fault::WithResponseCode(8).ForCommand(48).Times(11), L"device_stuck_in_self_test", 1),
        {"applied_rerange: the applied input becomes the upper range value", 20011,
         [](DeviceMethods& t) { t.ApplyGas(30.0); },
         {kOk, kOk, AnswerText(L"ok", L"1", true), kOk, AnswerText(L"ok", L"0", true),
          AnswerText(L"ok", L"2", true), kOk},
         7,
         [](DeviceMethods& t) {
             // The method copies the measured input, so the range value has to match the reading
             // closely. The second, wider check ties both to the applied gas, so that two equal
             // but wrong numbers do not pass.
             EXPECT_NEAR(t.Device().Number(sim::id::upperRange_value), t.Device().Number(sim::id::snsrValue), 0.01);
             EXPECT_NEAR(t.Device().Number(sim::id::upperRange_value), 30.0, 1.0);
         }},
        {"applied_rerange: reading the input again, then setting the lower range value", 20011,
         [](DeviceMethods& t) { t.ApplyGas(10.0); },
         {kOk, kOk, AnswerText(L"ok", L"0", true), kOk, AnswerText(L"ok", L"1", true),
          AnswerText(L"ok", L"0", true), AnswerText(L"ok", L"2", true), kOk},
         8,
         [](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::lowerRange_value), 10.0, 1.0); }},
        {"applied_rerange: a refused range value is shown and the method goes on", 20011,
         [](DeviceMethods& t) {
             t.ApplyGas(30.0);
             // An earlier row has left the upper range value near 30, the very value that this row
             // applies. Setting 80 first makes a refused write distinguishable from a successful
             // one.
             t.Device().SetNumber(sim::id::upperRange_value, 80.0);
             t.Device().InjectFault(sim::Fault::WithResponseCode(9).ForCommand(36));
         },
         {kOk, kOk, AnswerText(L"ok", L"1", true), kOk, AnswerText(L"ok", L"0", true), kOk,
          AnswerText(L"ok", L"2", true), kOk},
         8,
         [](DeviceMethods& t) {
             // No fault left means that command 36 did reach the device and was refused there;
             // without this check a method that sent nothing would also leave the value at 80.
             EXPECT_EQ(t.Device().PendingFaults(), 0u);
             EXPECT_EQ(t.Device().Number(sim::id::upperRange_value), 80.0);
         }},
        {"device_variable_trim_reset: the gas variable's zero trim is undone", 20021,
         zeroTrimmedAt2,
         {kOk, kOk, kOk, AnswerText(L"ok", L"0", true), AnswerText(L"ok", L"0", true)}, 5,
         [](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), 2.0, 0.1); }},
        {"device_variable_trim_reset: answering no keeps the trim", 20021,
         zeroTrimmedAt2,
         {kOk, kOk, kOk, AnswerText(L"ok", L"0", true), AnswerText(L"ok", L"1", true)}, 5,
         [](DeviceMethods& t) { EXPECT_NEAR(t.Device().Number(sim::id::snsrValue), 0.0, 0.1); }},
    };
    // Arranges, runs and checks each row in the order of the list. The trace names the row, since
    // the failing line is the same for all of them.
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(*this);
        EXPECT_EQ(Run(c.id, c.answers), c.pages);
        c.check(*this);
        // Faults queued with Always(), and those that a run did not use up, would otherwise hit
        // the next row.
        device->ClearFaults();
        // A zero step ends the ticking. The time already added stays in the clock, so the device
        // does not see time run backwards between rows.
        clock->Tick({});
    }
}

// The text has 6 + 200 = 206 characters. Its first 125, "Ström " and 119 times x, have to be on
// the last page, while the first 126 must not be. As the searched part begins with "Ström ", it
// can match only at the start of the text, and the ö shows that the cut keeps characters beyond
// ASCII.
TEST_F(DeviceMethods, DictionaryTextsAreCutToTheBufferButKeepUnicode)
{
    const std::wstring text = L"Ström " + std::wstring(200, L'x');
    GetLanguageSupport()->SetText(L"remove_from_auto_befor_send", text.c_str());
    Run(20014, {kOk, kOk});
    const std::vector<std::wstring> pages = control.Pages();
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages.back().find(text.substr(0, 125)), std::wstring::npos);
    EXPECT_EQ(pages.back().find(text.substr(0, 126)), std::wstring::npos);
}

// The control that started a method learns at its end whether the method did its work, and the
// method's own word for a failure, so that a failure is not taken for success.
TEST_F(DeviceMethods, TheEndNoticeSaysWhetherTheMethodDidItsWork)
{
    // Fixed texts for the keys that the notices are built from, so that the whole notice can be
    // compared, line breaks included.
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {L"abort_last_error", L"the method failed"},
        {L"DISPLAY_RESPONSE_STATUS", L"Response status"},
        {L"xmtr_specific_command_error", L"specific error"},
        {L"access_restricted", L"restricted"},
        {L"in_write_protect_mode", L"write protected"},
        {L"METHOD_ANSWER_WITHOUT_VALUE", L"no value"},
    };
    for (const auto& [key, text] : texts) GetLanguageSupport()->SetText(key, text);
    const auto none = [](DeviceMethods&) {};
    const auto refused = [](std::uint8_t command, std::uint8_t code) {
        return [command, code](DeviceMethods& t) {
            // Repeated for each try, because a method may send a refused command again and a
            // single fault would then let it succeed.
            t.Device().InjectFault(sim::Fault::WithResponseCode(code).ForCommand(command).Always());
        };
    };
    const std::wstring ok = kOk;
    struct Case {
        const char* what;
        std::int32_t id;
        std::function<void(DeviceMethods&)> arrange;
        std::vector<std::wstring> answers;
        // The expected notice: the outcome word first, then for a failure the response status and
        // the method's own text on lines of their own, where there are any.
        std::wstring end;
    } cases[] = {
        {"a body that returns", 20005, none, {ok, ok}, L"completed"},
        {"a reset that ends through its abort list once done", 20016, none, std::vector<std::wstring>(6, ok),
         L"completed"},
        {"a reset the device refuses: the response status and the failure exit's text", 20016, refused(42, 6),
         std::vector<std::wstring>(6, ok),
         L"failed\nResponse status: specific error (command 42, response code 6)\nthe method failed"},
        {"a reset the method's masks refuse", 20016, refused(42, 16), std::vector<std::wstring>(5, ok),
         L"failed\nResponse status: restricted (command 42, response code 16)"},
        {"a refused flag clear names the code its page does not show", 20005, refused(38, 7), {ok, ok},
         L"failed\nResponse status: write protected (command 38, response code 7)\nthe method failed"},
        {"a cancel at the start screen", 20005, none, {kCancel}, L"cancelled"},
        {"a choice answered without its value", 20004, none, {ok, ok, ok}, L"failed\nno value"},
        {"an alarm the method does not have", 20004, none, {ok, Choice(7), ok}, L"aborted"},
        {"an alarm acknowledgement refused names the code its table lacks", 20006, refused(185, 6), {ok, ok},
         L"failed\nResponse status: (command 185, response code 6, a code the command does not define)\nthe method "
         L"failed"},
        {"an alarm acknowledgement refused with a code of its table names it", 20006, refused(185, 7), {ok, ok},
         L"failed\nResponse status: write protected (command 185, response code 7)\nthe method failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(*this);
        Run(c.id, c.answers);
        const auto notifications = control.Notifications();
        // Calling back() on an empty list is undefined, so the test stops here if no notice came
        // at all.
        ASSERT_FALSE(notifications.empty());
        // The end notice is the last one of a run; whatever the control was told earlier is not
        // looked at.
        EXPECT_EQ(notifications.back().id, 5001);
        EXPECT_EQ(notifications.back().text, c.end);
        // The refusals do not run out by themselves and would also refuse the commands of the next
        // row.
        device->ClearFaults();
    }
}

// A device that stays busy through the service's retries and the method's own is named busy,
// whether or not the command's table lists the code; a warning is said and the method goes on.
TEST_F(DeviceMethods, ABusyDeviceIsNamedBusyAndAWarningLetsTheMethodGoOn)
{
    for (const auto& [key, text] : {std::pair{L"abort_last_error", L"the method failed"},
                                    {L"DISPLAY_RESPONSE_STATUS", L"Response status"},
                                    {L"busy", L"Device busy"},
                                    {L"update_failure", L"update failure"}})
        GetLanguageSupport()->SetText(key, text);
    // The fault outlasts both the service's repeats and the two tries that SetUp allows the
    // method, so the run has to end as failed.
    device->InjectFault(sim::Fault::Busy().ForCommand(38).Always());
    Run(20005, {kOk, kOk});
    ASSERT_FALSE(control.Notifications().empty());
    EXPECT_EQ(
        control.Notifications().back().text,
        L"failed\nResponse status: Device busy (command 38, response code 32, the device stayed busy)\nthe method "
        L"failed");

    device->ClearFaults();
    // Raises the flag again so that its being cleared at the end proves that the command was
    // carried out despite the warning.
    ChangeConfiguration();
    device->InjectFault(sim::Fault::WithResponseCode(8).ForCommand(38));
    // Adds code 8 to the command's own table as a warning with a text key. The page can then show
    // that text, here "update failure", and the class comes from the table rather than from the
    // general one.
    dynamic_cast<CHARTCommand*>(service.GetCommandAssembler()->GetCommand(38))
        ->AddResponseCode(std::make_unique<CHARTResponseCode>(8, EResponseMiscWarning, L"update_failure"));
    // Three answers instead of two: the warning takes a page of its own between the start screen
    // and the closing page, which is why it is looked for before the end.
    Run(20005, {kOk, kOk, kOk});
    EXPECT_EQ(control.Notifications().back().text, L"completed");
    EXPECT_TRUE(ShownBeforeTheEnd(L"Response status: update failure"));
    EXPECT_EQ(DeviceStatus() & sim::status::kConfigurationChanged, 0) << "the device carried the command out";
}

// One rule says whether the device carried a command out: the class the command's own table gives
// the code, else HART's own class of it, where 8, 14, 24 to 27, 30, 31 and 96 to 111 are warnings.
// The DTM's judgement, the simulated device and the methods follow it alike: a warning's command
// is carried out (its data comes with it, a method says it and goes on), an error's is not.
TEST_F(DeviceMethods, OneRuleSaysWhetherTheDeviceCarriedACommandOut)
{
    GetLanguageSupport()->SetText(L"abort_last_error", L"the method failed");
    const CCommandAssembler* commands = service.GetCommandAssembler();
    // The codes sit at the edges of the warning ranges and just outside them: 27 and 28, 95 and
    // 96, 111 and 112. A range that is off by one therefore fails here by name.
    const struct {
        std::uint8_t code;
        bool carriedOut;
    } rows[] = {{8, true},   {14, true}, {24, true}, {27, true},  {30, true},  {31, true},  {96, true},  {100, true},
                {111, true}, {6, false}, {7, false}, {16, false}, {28, false}, {64, false}, {95, false}, {112, false}};
    constexpr std::uint8_t kReadTagDescriptorDate = 13, kResetConfigurationFlag = 38, kResetSensor = 179,
                           kAcknowledgeAlarms = 185;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "response code " << int(row.code));
        // The DTM: commands whose tables list the code (8 on 1 and 48, 16 on 13 and 185) or not.
        for (const std::int32_t command : {1, 13, 48, 185})
            EXPECT_EQ(CDeviceAnswer::JudgeCode(commands, command, row.code).IsCarriedOut(), row.carriedOut) << command;
        // The simulated device: a read comes with its data, a command with its effect.
        device->InjectFault(sim::Fault::WithResponseCode(row.code).ForCommand(kReadTagDescriptorDate));
        // Sent straight to the simulator, so the raw status and data can be seen without the DTM's
        // judgement or its repeats.
        const sim::Answer read = device->Transact(kReadTagDescriptorDate, {});
        EXPECT_EQ(read.status, row.code);
        EXPECT_EQ(read.data.empty(), !row.carriedOut);
        // The flag has to be raised anew for each code, because a warning in the previous round
        // has cleared it.
        ChangeConfiguration();
        device->InjectFault(sim::Fault::WithResponseCode(row.code).ForCommand(kResetConfigurationFlag));
        device->Transact(kResetConfigurationFlag, {});
        // The flag is gone exactly when the command was carried out: with code 8 it is cleared,
        // with code 7 it stays up.
        EXPECT_EQ((DeviceStatus() & sim::status::kConfigurationChanged) == 0, row.carriedOut);
        // Two methods: a warning is shown on a page of its own, and the method does its work.
        const std::wstring end = row.carriedOut ? L"completed" : L"failed";
        device->InjectFault(sim::Fault::WithResponseCode(row.code).ForCommand(kAcknowledgeAlarms));
        // A warning adds one page and so needs a third answer; an error leads straight to the
        // closing page and needs two.
        Run(20006, std::vector<std::wstring>(row.carriedOut ? 3 : 2, kOk));
        // Only the beginning is compared, because a failed notice goes on with the response status
        // and the method's text.
        EXPECT_EQ(control.Notifications().back().text.substr(0, end.size()), end) << "AlarmAck";
        device->InjectFault(sim::Fault::WithResponseCode(row.code).ForCommand(kResetSensor));
        Run(20008, std::vector<std::wstring>(5, kOk));
        EXPECT_EQ(control.Notifications().back().text.substr(0, end.size()), end) << "resetSensor";
        // Each of the four faults queued in this round has been used, so every command under test
        // really reached the device.
        EXPECT_EQ(device->PendingFaults(), 0u);
    }
    // And the device and the DTM agree on every code of every command the DTM knows.
    for (std::int32_t command = 0; command <= 0xFF; ++command) {
        // Commands that the DTM has not registered are skipped; the comparison is about the tables
        // of those it knows.
        if (!commands->GetCommand(command)) continue;
        // Starts at 1 because 0 is the code for success. The counter is an int on purpose: a byte
        // would wrap from 255 to 0 and the loop would not end.
        for (int code = 1; code <= 0xFF; ++code) {
            const auto byte = static_cast<std::uint8_t>(code);
            // Covers codes that the table above does not name, and above all command tables that
            // class a code differently from the simulator. It stops at the first disagreement and
            // names the command and the code.
            ASSERT_EQ(CDeviceAnswer::JudgeCode(commands, command, byte).IsCarriedOut(), !sim::rc::IsError(byte))
                << "command " << command << ", response code " << code;
        }
    }
}

// ---- loop current, alarms, set points and relays ------------------------------------------
// These methods wait on pages that count down seconds, so each row runs as a test of its own and
// the rows run side by side. A count-down page takes an answer per second like any page; the
// answers given to it are ignored unless they cancel.

std::vector<std::wstring> Waiting(std::size_t seconds) { return std::vector<std::wstring>(seconds, kOk); }
std::wstring Choose(int index) { return AnswerText(L"ok", std::to_wstring(index), true); }
std::wstring Enter(const wchar_t* value) { return AnswerText(L"ok", value, true); }

// Joins the parts in order, so that a script can mix single answers with counted waits: {kOk},
// Waiting(5), Waiting(5), {kOk} become 12 answers.
std::vector<std::wstring> Script(std::initializer_list<std::vector<std::wstring>> parts)
{
    std::vector<std::wstring> answers;
    for (const auto& part : parts) answers.insert(answers.end(), part.begin(), part.end());
    return answers;
}

// Each row gets a fixture and a device of its own. Nothing carries over from row to row as it does
// in the long test above, and the order of the rows does not matter.
class DeviceMethodRows : public DeviceMethods, public testing::WithParamInterface<MethodCase> {
public:
    // These scripts answer every count-down page, one answer per real second.
    void SetUp() override
    {
        // The base has to run first, because it sets the fast tick and the automatic answers that
        // the next two lines replace. Its TearDown restores the tick for these rows as well.
        DeviceMethods::SetUp();
        CBuiltInDelay::SetTickMilliseconds(CBuiltInDelay::kTickMilliseconds);
        control.AnswerOnlyPagesWithOk(false);
    }
    // Reads the DTM's own store, in contrast to Device().Number(), which reads the simulated
    // device. Comparing the two shows whether a method changed one without the other.
    double Stored(std::int32_t id) { return store.Find(id)->GetValueWrapper()->GetDouble(); }
    void Store(std::int32_t id, const std::wstring& text) { store.Set(id, text); }
    bool Fixed() { return (DeviceStatus() & sim::status::kLoopCurrentFixed) != 0; }
    // The last page shows the text (the pages of a count-down show it with the seconds left).
    bool EndsWith(const std::wstring& text)
    {
        // Looks at the very last page, unlike ShownBeforeTheEnd, and returns false when there is
        // none.
        const std::vector<std::wstring> pages = control.Pages();
        return !pages.empty() && pages.back().find(text) != std::wstring::npos;
    }
    // A failed method has freed the worker: the next method runs.
    void TakesTheNextRequest() { EXPECT_EQ(Run(20013, {kOk, kOk}), 2u); }
};

// The rows are written against DeviceMethods because MethodCase is shared by both tests. The
// unchecked cast holds only as long as a row using it runs in a DeviceMethodRows test; such a row
// must not be moved into the list of the long test.
DeviceMethodRows& Rows(DeviceMethods& t) { return static_cast<DeviceMethodRows&>(t); }

// GoogleTest accepts only letters, digits and underscores in these names. A run of other
// characters becomes one underscore, with none at either end: "loop test fixes 4 mA" gives
// "loop_test_fixes_4_mA".
std::string RowName(const testing::TestParamInfo<MethodCase>& info)
{
    std::string name;
    for (const char* c = info.param.what; *c; ++c) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// The two texts are set before arrange runs: the closing page is recognised by the first, the
// failure exit by the second. No clean-up follows, since the fixture ends with the row.
TEST_P(DeviceMethodRows, RunsOnTheDevice)
{
    const MethodCase& c = GetParam();
    GetLanguageSupport()->SetText(L"loop_may_be_returned_to_auto", L"loop back to automatic");
    GetLanguageSupport()->SetText(L"abort_last_error", L"the method failed");
    c.arrange(*this);
    EXPECT_EQ(Run(c.id, c.answers), c.pages);
    c.check(*this);
}

// These helpers are namespace-scope objects that the list of rows copies or calls while it is
// being built. Objects in one source file are initialized from top to bottom, so they have to stay
// above the list.
const auto kNothing = [](DeviceMethods&) {};
const auto kFixedAt = [](double milliamps) {
    return [milliamps](DeviceMethods& t) { t.Device().Transact(40, sim::EncodeFloat(static_cast<float>(milliamps))); };
};
// Checks both sides of a proper ending: the device no longer holds its current, and the user was
// told so on the last page.
const auto kReleased = [](DeviceMethods& t) {
    EXPECT_FALSE(Rows(t).Fixed());
    EXPECT_TRUE(Rows(t).EndsWith(L"loop back to automatic"));
};
const auto kStillFixedAt = [](double milliamps) {
    return [milliamps](DeviceMethods& t) {
        EXPECT_TRUE(Rows(t).Fixed());
        // Besides the status bit the value itself is checked, which shows whose current the loop
        // was left at. The tolerance allows for the float that travels in the command.
        EXPECT_NEAR(t.Device().Number(sim::id::loopCurrent), milliamps, 0.001);
    };
};
// Lowers the flag beforehand through command 38, so that a raised flag after the run is evidence
// of the trim.
const auto kConfigurationFlagCleared = [](DeviceMethods& t) {
    t.Device().Transact(38, {});
    ASSERT_EQ(t.DeviceStatus() & sim::status::kConfigurationChanged, 0);
};
// Alarm 3 latches: gas above its set point, then gone again.
const auto kAlarm3Latched = [](DeviceMethods& t) {
    // 70 lies above alarm 3's set point of 60 and 5 below it, so an alarm that is still active at
    // the end of this step is latched and not merely present.
    t.ApplyGas(70.0);
    ASSERT_TRUE(t.Device().AlarmActive(3));
    t.ApplyGas(5.0);
    ASSERT_TRUE(t.Device().AlarmActive(3));
};
// Names the bound that the page counts of the rows with an endlessly busy device rest on, next to
// those rows. TearDown puts the saved settings back.
const auto kBusyBoundOf2 = [](DeviceMethods&) { GetDeviceMethodSettings().busyTries = 2; };
// The HART service itself asks a busy device again eleven times before the method sees "busy".
constexpr unsigned kBusyToTheMethod = 12;

// In each of these rows the number of pages equals the number of answers, because the count-down
// pages consume answers too. AlarmAck, for example, has 1 + 5 + 5 + 1 = 12. Whoever changes a
// delay has to change both the script and the count.
const std::vector<MethodCase> kLoopAndAlarmCases = {
    // leave_fixed_current_mode
    // Its first request goes out before any page: only the notice after the release follows.
    {"leave_fixed_current_mode releases a fixed current", 20022, kFixedAt(12.0), {kOk, kOk}, 2, kReleased},
    {"leave_fixed_current_mode cancelled at its notice keeps the current released",
     20022,
     kFixedAt(12.0),
     {kOk, kCancel},
     2,
     kReleased},
    // After a refusal the response status, then the count down to the next try.
    {"leave_fixed_current_mode asks again after a refusal", 20022,
     [](DeviceMethods& t) {
         // The current has to be fixed before the fault is queued. Both use command 40, so in the
         // other order the refusal would hit the preparation instead of the method's release.
         kFixedAt(12.0)(t);
         t.Device().InjectFault(sim::Fault::WithResponseCode(16).ForCommand(40));
     },
     Script({{kOk, kOk}, Waiting(3), {kOk}}), 6, kReleased},
    // A cancel at the count down after a refusal ends the tries: the device refused the release.
    {"leave_fixed_current_mode cancelled at its count down after a refusal ends its tries",
     20022,
     [](DeviceMethods& t) {
         kFixedAt(12.0)(t);
         // Without an end to the refusals no later try can succeed, so the current is still at 12
         // mA when the user cancels.
         t.Device().InjectFault(sim::Fault::WithResponseCode(16).ForCommand(40).Always());
     },
     {kOk, kOk, kCancel},
     3,
     kStillFixedAt(12.0)},
    // transmitter_loop_test
    {"loop test fixes 4 mA and its end leaves fixed current mode",
     20017,
     kNothing,
     {kOk, kOk, Choose(0), kOk, Choose(3), kOk},
     6,
     kReleased},
    {"loop test fixes 20 mA, a cancel at the leaving s notice keeps it released",
     20017,
     kNothing,
     {kOk, kOk, Choose(1), kOk, Choose(3), kCancel},
     6,
     kReleased},
    // The device refuses every release after the fix: the cancel at the count down before the next try
    // leaves the user's own current in the device.
    {"loop test fixes the user s own current",
     20017,
     [](DeviceMethods& t) {
         // After(1) lets the first command 40 through, the one that fixes 12.5 mA, and refuses
         // those that follow, which are the attempts to release it.
         t.Device().InjectFault(sim::Fault::WithResponseCode(16).ForCommand(40).Always().After(1));
     },
     {kOk, kOk, Choose(2), Enter(L"12.5"), kCancel, kOk, kCancel},
     7,
     kStillFixedAt(12.5)},
    {"loop test ended at once only returns to normal", 20017, kNothing, {kOk, kOk, Choose(3), kOk}, 4, kReleased},
    {"loop test a current out of range is shown and nothing is swapped",
     20017,
     kNothing,
     {kOk, kOk, Choose(2), Enter(L"25"), kOk, Choose(3), kOk},
     7,
     kReleased},
    {"loop test another refusal takes the failure exit", 20017,
     [](DeviceMethods& t) { t.Device().InjectFault(sim::Fault::WithResponseCode(16).ForCommand(40)); },
     Script({{kOk, kOk, Choose(0), kOk}, Waiting(2), {kOk}}), 7,
     [](DeviceMethods& t) {
         kReleased(t);
         // The refused command was the one that should fix the current, so the release still works
         // and the failure text stands just before the closing page.
         EXPECT_TRUE(t.ShownBeforeTheEnd(L"the method failed"));
     }},
    {"loop test cancelled while fixed leaves fixed current mode",
     20017,
     kNothing,
     {kOk, kOk, Choose(1), kOk, kCancel, kOk},
     6,
     kReleased},
    // transmitter_dac_trim
    {"output trim at 4 and 20 mA, then the loop is released",
     20018,
     kConfigurationFlagCleared,
     {kOk, kOk, kOk, kOk, Enter(L"4.1"), Choose(0), kOk, Enter(L"19.9"), Choose(0), kOk},
     10,
     [](DeviceMethods& t) {
         kReleased(t);
         // The row started with the flag lowered, so finding it raised shows that the trim did
         // change the device.
         EXPECT_NE(t.DeviceStatus() & sim::status::kConfigurationChanged, 0);
     }},
    {"output trim a refused reading and a no ask for the reading again",
     20018,
     kNothing,
     {kOk, kOk, kOk, kOk, Enter(L"5.5"), kOk, Enter(L"4.1"), Choose(1), Enter(L"4.0"), Choose(0), kOk, Enter(L"19.9"),
      Choose(0), kOk},
     14,
     kReleased},
    {"output trim a busy device restarts at 4 mA and leaving runs twice",
     20018,
     [](DeviceMethods& t) { t.Device().InjectFault(sim::Fault::Busy().ForCommand(45).Times(kBusyToTheMethod)); },
     {kOk, kOk, kOk, kOk, Enter(L"4.1"), kOk, Enter(L"4.1"), Choose(0), kOk, Enter(L"19.9"), Choose(0), kOk, kOk},
     13,
     [](DeviceMethods& t) {
         kReleased(t);
         // The twelve busy answers are the first request and the service's eleven repeats. All
         // used up means that the method saw "busy" once and found the device free on its second
         // pass, which is why 4.1 is entered twice.
         EXPECT_EQ(t.Device().PendingFaults(), 0u);
     }},
    {"output trim a device busy for ever ends within the bound", 20018,
     [](DeviceMethods& t) {
         kBusyBoundOf2(t);
         t.Device().InjectFault(sim::Fault::Busy().ForCommand(45).Always());
     },
     Script({{kOk, kOk, kOk, kOk, Enter(L"4.1"), kOk, Enter(L"4.1"), kOk}, Waiting(2), {kOk, kOk}}), 12,
     [](DeviceMethods& t) {
         // The fault for command 45 does not run out, so it is removed before the device is used
         // again for the follow-up method.
         t.Device().ClearFaults();
         kReleased(t);
         Rows(t).TakesTheNextRequest();
     }},
    {"output trim cancelled at the reading leaves fixed current mode",
     20018,
     kNothing,
     {kOk, kOk, kOk, kOk, kCancel, kOk},
     6,
     kReleased},
    {"output trim cancelled before any current was fixed only returns to normal",
     20018,
     kNothing,
     {kOk, kOk, kCancel, kOk},
     4,
     kReleased},
    // SetpointEdit
    {"SetpointEdit sets alarm 2 s set point",
     20004,
     kNothing,
     {kOk, Choose(1), Enter(L"30"), kOk},
     4,
     [](DeviceMethods& t) {
         EXPECT_EQ(t.Device().Number(sim::id::alm2Setpoint), 30.0);
         EXPECT_EQ(Rows(t).Stored(sim::id::almSetpoint), 30.0);
         // almNum holds the index of the chosen entry, not the number of the alarm: the second
         // entry, alarm 2, is stored as 1.
         EXPECT_EQ(Rows(t).Stored(sim::id::almNum), 1.0);
     }},
    {"SetpointEdit sends a set point of exactly 0",
     20004,
     kNothing,
     {kOk, Choose(0), Enter(L"0"), kOk},
     4,
     [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::alm1Setpoint), 0.0); }},
    {"SetpointEdit refuses a negative set point and leaves the store as it was",
     20004,
     [](DeviceMethods& t) {
         // Values that the run itself would not produce. Had the method stored its input, they
         // would now read -0.1 and 2.
         Rows(t).Store(sim::id::almSetpoint, L"7");
         Rows(t).Store(sim::id::almNum, L"1");
     },
     {kOk, Choose(2), Enter(L"-0.1"), kOk},
     4,
     [](DeviceMethods& t) {
         EXPECT_EQ(t.Device().Number(sim::id::alm3Setpoint), 60.0);
         EXPECT_EQ(Rows(t).Stored(sim::id::almSetpoint), 7.0);
         EXPECT_EQ(Rows(t).Stored(sim::id::almNum), 1.0);
     }},
    {"SetpointEdit a set point the device refuses leaves the store as it was",
     20004,
     [](DeviceMethods& t) { Rows(t).Store(sim::id::almSetpoint, L"7"); },
     {kOk, Choose(2), Enter(L"150"), kOk},
     4,
     [](DeviceMethods& t) {
         EXPECT_EQ(t.Device().Number(sim::id::alm3Setpoint), 60.0);
         // The set point of 150 was refused by the device, and the store has to follow the device
         // rather than the user's entry: it keeps the 7 put there beforehand.
         EXPECT_EQ(Rows(t).Stored(sim::id::almSetpoint), 7.0);
         // Not set in advance in this row, so it keeps its 0; the chosen entry would have made it
         // 2.
         EXPECT_EQ(Rows(t).Stored(sim::id::almNum), 0.0);
     }},
    {"SetpointEdit cancelled at the set point changes nothing",
     20004,
     kNothing,
     {kOk, Choose(0), kCancel, kOk},
     4,
     [](DeviceMethods& t) {
         EXPECT_EQ(t.Device().Number(sim::id::alm1Setpoint), 20.0);
         // Even a cancelled edit ends through the page that tells the user about the loop.
         EXPECT_TRUE(Rows(t).EndsWith(L"loop back to automatic"));
     }},
    // AlarmAck
    {"AlarmAck releases a latched alarm", 20006, kAlarm3Latched, Script({{kOk}, Waiting(5), Waiting(5), {kOk}}), 12,
     [](DeviceMethods& t) { EXPECT_FALSE(t.Device().AlarmActive(3)); }},
    {"AlarmAck a busy device is asked again", 20006,
     [](DeviceMethods& t) {
         kAlarm3Latched(t);
         // Twelve busy answers are just enough for one "busy" to reach the method, which then asks
         // again and gets through.
         t.Device().InjectFault(sim::Fault::Busy().ForCommand(185).Times(kBusyToTheMethod));
     },
     Script({{kOk}, Waiting(5), Waiting(5), {kOk}}), 12,
     [](DeviceMethods& t) {
         EXPECT_FALSE(t.Device().AlarmActive(3));
         EXPECT_EQ(t.Device().PendingFaults(), 0u);
     }},
    {"AlarmAck a device busy for ever ends within the bound", 20006,
     [](DeviceMethods& t) {
         kAlarm3Latched(t);
         kBusyBoundOf2(t);
         t.Device().InjectFault(sim::Fault::Busy().ForCommand(185).Always());
     },
     Script({{kOk}, Waiting(5), Waiting(5), Waiting(2), {kOk}}), 14,
     [](DeviceMethods& t) {
         t.Device().ClearFaults();
         // The alarm is still latched, so giving up did not pass for an acknowledgement.
         EXPECT_TRUE(t.Device().AlarmActive(3));
         EXPECT_TRUE(t.ShownBeforeTheEnd(L"the method failed"));
         Rows(t).TakesTheNextRequest();
     }},
    {"AlarmAck cancelled at its first count down sends nothing",
     20006,
     kAlarm3Latched,
     {kOk, kCancel, kOk},
     3,
     [](DeviceMethods& t) { EXPECT_TRUE(t.Device().AlarmActive(3)); }},
    // AlarmFunctionEdit
    {"AlarmFunctionEdit sets alarm 2 s actions and reads them back", 20003, kNothing,
     Script({{kOk, Choose(1), Choose(1), Choose(1), Choose(0)}, Waiting(5), {kOk}}), 11,
     [](DeviceMethods& t) {
         // The first choice picks alarm 2; the three that follow, 1, 1 and 0, come out as 0x03.
         // The store is compared as well, since the method reads the value back after its wait.
         EXPECT_EQ(t.Device().Number(sim::id::alm2Actions), 0x03);
         EXPECT_EQ(Rows(t).Stored(sim::id::alm2Actions), 0x03);
     }},
    {"AlarmFunctionEdit a first choice at index 0 writes no action at all", 20003,
     [](DeviceMethods& t) { t.Device().SetNumber(sim::id::alm1Actions, 0x07); },
     Script({{kOk, Choose(0), Choose(0), Choose(1), Choose(1)}, Waiting(5), {kOk}}), 11,
     [](DeviceMethods& t) {
         // The device started with 0x07, so the 0 was really written. It comes from the first
         // action choice at index 0, although the two choices after it were 1.
         EXPECT_EQ(t.Device().Number(sim::id::alm1Actions), 0);
         EXPECT_EQ(Rows(t).Stored(sim::id::alm1Actions), 0);
     }},
    {"AlarmFunctionEdit cancelled at an action changes nothing on the device",
     20003,
     kNothing,
     {kOk, Choose(2), Choose(1), kCancel, kOk},
     5,
     [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::alm3Actions), 0x01); }},
    // RelayEdit
    {"RelayEdit first entries set every option", 20010, kNothing,
     Script({{kOk, Choose(0), Choose(0), Choose(0)}, Waiting(5), {kOk}}), 10,
     [](DeviceMethods& t) {
         // The entries count the other way round than in AlarmFunctionEdit: index 0 sets a relay
         // option and index 1 clears it, so three first entries give 0x07.
         EXPECT_EQ(t.Device().Number(sim::id::relaySettings), 0x07);
         EXPECT_EQ(Rows(t).Stored(sim::id::relaySettings), 0x07);
     }},
    {"RelayEdit second entries clear every option", 20010,
     [](DeviceMethods& t) { t.Device().SetNumber(sim::id::relaySettings, 0x07); },
     Script({{kOk, Choose(1), Choose(1), Choose(1)}, Waiting(5), {kOk}}), 10,
     [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::relaySettings), 0); }},
    {"RelayEdit cancelled at its count down writes nothing",
     20010,
     [](DeviceMethods& t) { t.Device().SetNumber(sim::id::relaySettings, 0x05); },
     {kOk, Choose(1), Choose(1), Choose(1), kCancel, kOk},
     6,
     [](DeviceMethods& t) { EXPECT_EQ(t.Device().Number(sim::id::relaySettings), 0x05); }},
};

// Turns each row into a separate test named by RowName, so that one can be picked with a filter
// and several can run at the same time in processes of their own.
INSTANTIATE_TEST_SUITE_P(LoopAndAlarmMethods, DeviceMethodRows, testing::ValuesIn(kLoopAndAlarmCases), RowName);

}  // namespace
