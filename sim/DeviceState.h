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

private:
    void UpdateSensorValues();
    void UpdateLoop();
    void UpdateStatusValues();
    void UpdateClockValues();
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
};

}  // namespace sim
