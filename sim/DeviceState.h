// Everything the simulated Quillon remembers: its values as wire bytes, the live gas sensor,
// its clock and calendar, the loop current, and the flags behind the device status byte.
// Not locked: QuillonDevice holds its mutex around every use.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/DeviceParameters.h"
#include "sim/GasSensor.h"

namespace sim {

// Bits of the device status byte that follows the response code in every answer.
namespace status {
constexpr std::uint8_t kMalfunction = 0x80, kConfigurationChanged = 0x40, kColdStart = 0x20,
                       kMoreStatusAvailable = 0x10, kLoopCurrentFixed = 0x08, kLoopCurrentSaturated = 0x04,
                       kNonPrimaryOutOfLimits = 0x02, kPrimaryOutOfLimits = 0x01;
}  // namespace status

// Bits of device_specific_status_0 that the device keeps up to date itself.
namespace specific {
constexpr std::uint8_t kAlarm1 = 0x01, kAlarm2 = 0x02, kAlarm3 = 0x04, kAlarmLatched = 0x08,
                       kCalibrating = 0x10, kOverRange = 0x20;
}  // namespace specific

// The calibration's step, one bit at a time, in device_specific_status_2 (the third byte of
// the command-48 answer). A calibration reads its gas once (zero or span) or twice (zero, then
// span); each reading first settles, then is taken. It stays on the last step until the next
// calibration starts.
namespace calibration {
constexpr std::uint8_t kFirstSettling = 0x01, kFirstReady = 0x02, kSecondSettling = 0x04, kSecondReady = 0x08,
                       kAborted = 0x10, kZeroFailed = 0x20, kSpanFailed = 0x40, kComplete = 0x80;
// Calibration modes: 1 zero, 2 span (against the calibration gas at the upper trim point),
// 3 zero and then span, each reading taken only when the host says so (command 184).
constexpr int kZero = 1, kSpan = 2, kZeroAndSpan = 3;
// How long the gas on the sensor settles before a reading can be taken.
constexpr std::chrono::seconds kSettling{20};
}  // namespace calibration

// Bit of extended_fld_device_status raised while an alarm is active.
constexpr std::uint8_t kDeviceVariableAlert = 0x02;

// Loop current limits in mA: the output saturates there, and a fixed current must lie within.
constexpr double kLoopMinimum = 3.8, kLoopMaximum = 20.5;

class DeviceState {
public:
    DeviceState(std::chrono::milliseconds now, GasSensor::Profile profile);

    // A value's wire bytes; std::out_of_range for an id the device does not have.
    ByteView Value(ParameterId id) const;
    // std::invalid_argument when the byte count is not the value's width.
    void SetValue(ParameterId id, ByteView bytes);
    double Number(ParameterId id) const;
    void SetNumber(ParameterId id, double value);

    // Brings the live values up to a time: sensor samples, clock, loop current and status.
    void Advance(std::chrono::milliseconds now);
    std::chrono::milliseconds Now() const { return now_; }
    GasSensor& Sensor() { return sensor_; }
    const GasSensor& Sensor() const { return sensor_; }

    void SetTimeOfDay(int hours, int minutes);
    HartDate Today() const;
    // The time of day as HART stamps a value: in 1/32 ms since midnight.
    std::uint32_t TimeStamp() const;

    // Fixed loop current (mA) while the host holds the loop; none: the loop follows the gas.
    void SetFixedCurrent(std::optional<double> milliamps) { fixedCurrent_ = milliamps; }
    std::optional<double> FixedCurrent() const { return fixedCurrent_; }
    bool Multidrop() const { return Number(id::loop_current_mode) == 0; }

    std::uint8_t StatusByte() const;
    void RaiseConfigurationChanged();
    void ResetConfigurationChanged() { configurationChanged_ = false; }
    void SetColdStart(bool on) { coldStart_ = on; }
    void SetMalfunction(bool on) { malfunction_ = on; }
    // What command 48 reports; more status is available while it differs from what was read last.
    Bytes AdditionalStatus() const;
    void MarkAdditionalStatusRead() { lastAdditionalStatus_ = AdditionalStatus(); }

    // The calibration (calMode and cal_step name the running one; calMode 0: none runs).
    void StartCalibration(int mode);
    // Takes the reading the calibration is at, settled or not: a response code, "too small"
    // when a span finds no gas (the calibration then waits on).
    std::uint8_t TakeCalibrationReading();
    void AbortCalibration();
    // Power-up: no calibration and no step.
    void ClearCalibration();
    int Squawks() const { return squawks_; }
    void Squawk() { ++squawks_; }

private:
    void UpdateSensorValues();
    void UpdateLoop();
    void UpdateStatusValues();
    void UpdateClockValues();
    // A settled reading becomes ready; in zero or span mode the device takes it itself.
    void UpdateCalibration();
    void EndCalibration(std::uint8_t step);
    std::size_t IndexOf(ParameterId id) const;

    std::vector<Bytes> values_;  // in the order of DeviceParameters()
    std::chrono::milliseconds now_;
    GasSensor sensor_;
    std::chrono::milliseconds clockSetAt_;
    std::chrono::milliseconds calendarAtClockSet_;  // time since the calendar's first day, 00:00
    std::optional<double> fixedCurrent_;
    bool saturated_ = false;
    bool configurationChanged_ = false;
    bool coldStart_ = true;
    bool malfunction_ = false;
    Bytes lastAdditionalStatus_;
    std::chrono::milliseconds settlingSince_{0};
    int squawks_ = 0;
};

}  // namespace sim
