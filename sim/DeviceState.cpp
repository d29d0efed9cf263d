/*
 * Keeps the device's values as wire bytes and moves the simulated process on in time. Advance
 * feeds the stored alarm and averaging settings to the gas sensor, then the Update methods write
 * their results back into the values, where later steps and the status bytes read them.
 * Calibration is a state machine held in calMode, cal_step and device_specific_status_2; both the
 * passing of time and direct calls move it on.
 */
#include "sim/DeviceState.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sim {

namespace {
using namespace std::chrono;
constexpr sys_days kCalendarStart = year{2024} / January / 1;
// Lies 60 days after kCalendarStart. With the 12 hours the constructor adds, the device's calendar
// begins at noon on 1 March 2024.
constexpr sys_days kFirstPowerUp = year{2024} / March / 1;

// An empty range gives 0 instead of a division by zero. The result is not clamped, and a reversed
// range works: 25 between 100 and 0 gives 75.
double PercentOfRange(double value, double lower, double upper)
{
    return upper == lower ? 0.0 : (value - lower) / (upper - lower) * 100.0;
}
}  // namespace

DeviceState::DeviceState(std::chrono::milliseconds now, GasSensor::Profile profile)
    : now_(now),
      sensor_(now, std::move(profile)),
      clockSetAt_(now),
      calendarAtClockSet_(kFirstPowerUp - kCalendarStart + hours{12}),
      lastAdditionalStatus_(9, 0)
{
    // Filled in table order, so that IndexOf fits both the table and values_. This must precede
    // Advance, which reads settings from the values.
    for (const ParameterDefinition& d : DeviceParameters()) values_.push_back(d.InitialBytes());
    Advance(now);
    MarkAdditionalStatusRead();
}

std::size_t DeviceState::IndexOf(ParameterId id) const
{
    const ParameterDefinition* d = FindParameter(id);
    if (!d) throw std::out_of_range("the device has no value with id " + std::to_string(id));
    return static_cast<std::size_t>(d - DeviceParameters().data());
}

ByteView DeviceState::Value(ParameterId id) const { return values_[IndexOf(id)]; }

void DeviceState::SetValue(ParameterId id, ByteView bytes)
{
    std::size_t index = IndexOf(id);
    // Keeps each value at its fixed width, which decoding and the command layouts count on. The
    // content is not checked against limits here.
    if (bytes.size() != values_[index].size())
        throw std::invalid_argument("value " + std::to_string(id) + " takes " +
                                    std::to_string(values_[index].size()) + " bytes");
    values_[index].assign(bytes.begin(), bytes.end());
}

double DeviceState::Number(ParameterId id) const { return DecodeNumber(DeviceParameters()[IndexOf(id)], Value(id)); }

// The number goes through its wire form, so Number may return a rounded one. If encoding throws,
// the old bytes remain.
void DeviceState::SetNumber(ParameterId id, double value)
{
    std::size_t index = IndexOf(id);
    values_[index] = EncodeNumber(DeviceParameters()[index], value);
}

void DeviceState::Advance(std::chrono::milliseconds now)
{
    // Time never runs backwards: an earlier time leaves the clock where it is, and the updates run
    // again for the same moment.
    now_ = std::max(now_, now);
    std::array<AlarmSetting, 3> alarms;
    // Relies on the ids of the three setpoints (33 to 35) and of the three action values (39 to
    // 41) being consecutive.
    for (int i = 0; i < 3; ++i)
        alarms[i] = {Number(id::alm1Setpoint + i), static_cast<std::uint8_t>(Number(id::alm1Actions + i))};
    sensor_.Advance(now_, alarms, std::chrono::hours{static_cast<int>(Number(id::avgInterval))});
    // Comes first because a finished settling time may change the sensor's offset and gain before
    // its reading is taken. The loop then needs the new snsrValue, and the status needs both that
    // and calMode.
    UpdateCalibration();
    UpdateSensorValues();
    UpdateLoop();
    UpdateClockValues();
    UpdateStatusValues();
}

void DeviceState::UpdateSensorValues()
{
    double reading = sensor_.Reading();
    SetNumber(id::snsrValue, reading);
    SetNumber(id::minValue, sensor_.Minimum());
    SetNumber(id::maxValue, sensor_.Maximum());
    SetNumber(id::avgValue, sensor_.Average());
    bool high = reading > Number(id::snsrUSL), low = reading < Number(id::snsrLSL);
    SetNumber(id::snsrPDQ, high || low ? 1 : 3);  // poor accuracy beyond the sensor limits, else good
    SetNumber(id::snsrLS, high ? 2 : low ? 1 : 0);
}

void DeviceState::UpdateLoop()
{
    double percent = PercentOfRange(Number(id::snsrValue), Number(id::lowerRange_value), Number(id::upperRange_value));
    SetNumber(id::percentRange, percent);
    // Cleared first, since only the branch that follows the reading can saturate.
    saturated_ = false;
    if (Multidrop()) {
        SetNumber(id::loopCurrent, 4.0);
    } else if (fixedCurrent_) {
        SetNumber(id::loopCurrent, *fixedCurrent_);
    } else {
        // 0 to 100 percent maps to 4 to 20 mA, so 50 percent gives 12. Clamping afterwards changes
        // the current but not the stored percentRange.
        double current = 4.0 + 16.0 * percent / 100.0;
        double clamped = std::clamp(current, kLoopMinimum, kLoopMaximum);
        saturated_ = clamped != current;
        SetNumber(id::loopCurrent, clamped);
    }
}

void DeviceState::UpdateClockValues()
{
    auto minutesOfDay = duration_cast<minutes>(calendarAtClockSet_ + (now_ - clockSetAt_)).count() % (24 * 60);
    SetNumber(id::hours, static_cast<double>(minutesOfDay / 60));
    SetNumber(id::minutes, static_cast<double>(minutesOfDay % 60));
}

// Keeps the current date and starts the minute at zero seconds. Setting 0:10 at 23:50 therefore
// goes back within the same day. The day has to be worked out before clockSetAt_ moves.
void DeviceState::SetTimeOfDay(int hours, int minutes)
{
    auto day = floor<days>(calendarAtClockSet_ + (now_ - clockSetAt_));
    calendarAtClockSet_ = day + std::chrono::hours{hours} + std::chrono::minutes{minutes};
    clockSetAt_ = now_;
    UpdateClockValues();
}

std::uint32_t DeviceState::TimeStamp() const
{
    auto sinceMidnight = duration_cast<milliseconds>(calendarAtClockSet_ + (now_ - clockSetAt_)) % days{1};
    // Counts in 1/32 ms. The last millisecond of a day gives 2,764,799,968, which fits 32 unsigned
    // bits but not signed ones.
    return static_cast<std::uint32_t>(sinceMidnight.count() * 32);
}

HartDate DeviceState::Today() const
{
    year_month_day ymd{kCalendarStart + floor<days>(calendarAtClockSet_ + (now_ - clockSetAt_))};
    return {static_cast<int>(unsigned(ymd.day())), static_cast<int>(unsigned(ymd.month())), int(ymd.year())};
}

void DeviceState::UpdateStatusValues()
{
    auto specificStatus = static_cast<std::uint8_t>(Number(id::device_specific_status_0));
    // Clears only the bits worked out below, so other bits set in this byte survive.
    specificStatus &= ~(specific::kAlarm1 | specific::kAlarm2 | specific::kAlarm3 | specific::kAlarmLatched |
                        specific::kCalibrating | specific::kOverRange);
    bool anyActive = false;
    for (int i = 0; i < 3; ++i) {
        if (sensor_.AlarmActive(i)) specificStatus |= specific::kAlarm1 << i;
        if (sensor_.AlarmLatched(i)) specificStatus |= specific::kAlarmLatched;
        anyActive = anyActive || sensor_.AlarmActive(i);
    }
    if (Number(id::calMode) != 0) specificStatus |= specific::kCalibrating;
    if (Number(id::snsrValue) > Number(id::snsrUSL)) specificStatus |= specific::kOverRange;
    SetNumber(id::device_specific_status_0, specificStatus);

    auto extended = static_cast<std::uint8_t>(Number(id::extended_fld_device_status));
    extended = anyActive ? extended | kDeviceVariableAlert : extended & ~kDeviceVariableAlert;
    SetNumber(id::extended_fld_device_status, extended);
}

// Does not store calMode itself; the later steps read the mode from there, so it has to hold the
// same one.
void DeviceState::StartCalibration(int mode)
{
    SetNumber(id::cal_step, mode != 0 ? 1 : 0);
    SetNumber(id::device_specific_status_2, mode != 0 ? calibration::kFirstSettling : 0);
    settlingSince_ = now_;
}

// Returns 0 when the reading is taken, or code 4 with nothing changed. The zero step makes the
// present concentration the offset. The span step sets the gain: with trim point 50, concentration
// 42 and offset 2 it is 50 / 40 = 1.25.
std::uint8_t DeviceState::TakeCalibrationReading()
{
    using namespace calibration;
    auto mode = static_cast<int>(Number(id::calMode));
    double concentration = sensor_.Concentration(now_);
    bool zeroStep = mode == kZero || (mode == kZeroAndSpan && Number(id::cal_step) == 1);
    if (zeroStep) {
        sensor_.SetCalibration(concentration, sensor_.Gain());
    } else {
        double applied = concentration - sensor_.Offset();
        if (applied <= 0) return 4;  // passed parameter too small: no calibration gas
        sensor_.SetCalibration(sensor_.Offset(), Number(id::snsrUpperTrimPoint) / applied);
    }
    // The first of two steps only moves on to the span gas and restarts the settling time; the
    // calibration date waits for the second.
    if (mode == kZeroAndSpan && zeroStep) {
        SetNumber(id::cal_step, 2);
        SetNumber(id::device_specific_status_2, kSecondSettling);
        settlingSince_ = now_;
        return 0;
    }
    EndCalibration(kComplete);
    SetValue(id::lastCalDate, EncodeDate(Today()));
    return 0;
}

void DeviceState::AbortCalibration()
{
    if (Number(id::calMode) != 0) EndCalibration(calibration::kAborted);
}

void DeviceState::ClearCalibration() { EndCalibration(0); }

// The outcome stays readable in device_specific_status_2 after calMode has returned to 0.
void DeviceState::EndCalibration(std::uint8_t step)
{
    SetNumber(id::calMode, 0);
    SetNumber(id::cal_step, 0);
    SetNumber(id::device_specific_status_2, step);
}

void DeviceState::UpdateCalibration()
{
    using namespace calibration;
    auto mode = static_cast<int>(Number(id::calMode));
    auto step = static_cast<std::uint8_t>(Number(id::device_specific_status_2));
    if (mode == 0 || (step != kFirstSettling && step != kSecondSettling) || now_ - settlingSince_ < kSettling) return;
    // With two steps the device only reports that it is ready and waits for TakeCalibrationReading
    // to be called. The other modes take their reading by themselves.
    if (mode == kZeroAndSpan) {
        SetNumber(id::device_specific_status_2, step == kFirstSettling ? kFirstReady : kSecondReady);
        return;
    }
    if (TakeCalibrationReading() != 0) EndCalibration(kSpanFailed);
}

// The nine bytes match the length lastAdditionalStatus_ starts with; StatusByte compares the two.
Bytes DeviceState::AdditionalStatus() const
{
    Bytes bytes;
    for (ParameterId i = id::device_specific_status_0; i <= id::device_specific_status_5; ++i)
        bytes.push_back(Value(i)[0]);
    bytes.push_back(Value(id::extended_fld_device_status)[0]);
    bytes.push_back(Value(id::operatingMode)[0]);
    bytes.push_back(Value(id::standardized_status_0)[0]);
    return bytes;
}

void DeviceState::RaiseConfigurationChanged()
{
    configurationChanged_ = true;
    // The counter rises even if the flag is already set, and wraps from 65535 to 0 to fit its two
    // bytes.
    SetNumber(id::config_change_counter, (static_cast<unsigned>(Number(id::config_change_counter)) + 1) & 0xFFFF);
}

std::uint8_t DeviceState::StatusByte() const
{
    std::uint8_t byte = 0;
    if (malfunction_) byte |= status::kMalfunction;
    if (configurationChanged_) byte |= status::kConfigurationChanged;
    if (coldStart_) byte |= status::kColdStart;
    if (AdditionalStatus() != lastAdditionalStatus_) byte |= status::kMoreStatusAvailable;
    if (fixedCurrent_ || Multidrop()) byte |= status::kLoopCurrentFixed;
    if (saturated_) byte |= status::kLoopCurrentSaturated;
    double reading = Number(id::snsrValue);
    if (reading > Number(id::snsrUSL) || reading < Number(id::snsrLSL)) byte |= status::kPrimaryOutOfLimits;
    return byte;
}

}  // namespace sim
