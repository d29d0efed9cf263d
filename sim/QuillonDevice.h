// The simulated Quillon gas detector: a HART field device answering the Quillon's universal,
// common-practice and device-specific commands from its own state.
//
// A host (the frame's HART channel) calls Transact with a command number and the request data
// bytes and gets the answer: response code (or communication status), device status byte and
// response data. The device never blocks: a delayed answer only says how long the host should
// wait before passing it on. One mutex guards the whole device, so the channel's thread may
// transact while tests or the command line inspect it or inject faults.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "sim/Answer.h"
#include "sim/Clock.h"
#include "sim/DeviceState.h"
#include "sim/FaultInjector.h"

namespace sim {

class QuillonDevice {
public:
    // The device lives by the given clock. The gas follows the profile (see GasSensor), measured
    // from the moment the device is made.
    explicit QuillonDevice(std::shared_ptr<const Clock> clock = std::make_shared<SteadyClock>(),
                           GasSensor::Profile profile = {});

    QuillonDevice(const QuillonDevice&) = delete;
    QuillonDevice& operator=(const QuillonDevice&) = delete;

    // One HART transaction.
    Answer Transact(std::uint8_t command, ByteView request);

    void InjectFault(const Fault& fault);
    void ClearFaults();
    std::size_t PendingFaults() const;

    // Looking at and setting up the device. Every call first brings the live values up to the
    // clock; ids are those of sim::id and DeviceParameters(). Unknown ids throw std::out_of_range,
    // a byte count that is not the value's width std::invalid_argument.
    Bytes Value(ParameterId id);
    void SetValue(ParameterId id, ByteView bytes);
    double Number(ParameterId id);
    void SetNumber(ParameterId id, double value);
    // The device status byte the next answer would carry.
    std::uint8_t DeviceStatus();
    // Alarm 1, 2 or 3.
    bool AlarmActive(int alarm);
    // The gas concentration (%LEL, before calibration) over the time since the device was made.
    void SetGasProfile(GasSensor::Profile profile);
    void SetMalfunction(bool on);
    // How often the device has squawked since it was made.
    int Squawks() const;

private:
    void Update();

    std::shared_ptr<const Clock> clock_;
    mutable std::mutex mutex_;
    DeviceState state_;
    FaultInjector faults_;
};

}  // namespace sim
