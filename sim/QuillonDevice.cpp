/*
 * Runs the simulated detector behind one mutex: public calls lock it, then work on the device
 * state and the queue of injected faults. No thread or timer moves the device along; its state
 * catches up with the clock when a call runs Update. A transaction takes the faults meant for its
 * command, lets the first replace the answer or executes the command, and then distorts the result
 * with the remaining faults.
 */
#include "sim/QuillonDevice.h"

#include <stdexcept>

#include "sim/DeviceCommands.h"

namespace sim {

// A null clock is replaced by a SteadyClock. clock_ is declared before state_ and so initialised
// first, which lets state_ read its starting time from it.
QuillonDevice::QuillonDevice(std::shared_ptr<const Clock> clock, GasSensor::Profile profile)
    : clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()), state_(clock_->Now(), std::move(profile))
{
}

// Takes no lock itself: the caller must already hold mutex_, which is not recursive.
void QuillonDevice::Update() { state_.Advance(clock_->Now()); }

Answer QuillonDevice::Transact(std::uint8_t command, ByteView request)
{
    std::lock_guard lock(mutex_);
    Update();
    std::vector<Fault> faults = faults_.Take(command);
    // Only the first fault can replace the answer. The command is then not executed, so a write
    // leaves the state as it was.
    if (!faults.empty() && FaultInjector::Replaces(faults.front())) {
        Answer answer = FaultInjector::Replacement(faults.front(), command, state_.StatusByte());
        for (auto it = faults.begin() + 1; it != faults.end(); ++it) FaultInjector::Distort(*it, answer);
        return answer;
    }
    Answer answer = ExecuteCommand(state_, command, request);
    // Distortion comes after execution, so what the command did to the state stays done even if
    // the host gets a spoilt answer.
    for (const Fault& fault : faults) FaultInjector::Distort(fault, answer);
    return answer;
}

void QuillonDevice::InjectFault(const Fault& fault)
{
    std::lock_guard lock(mutex_);
    faults_.Add(fault);
}

void QuillonDevice::ClearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.Clear();
}

std::size_t QuillonDevice::PendingFaults() const
{
    std::lock_guard lock(mutex_);
    return faults_.Pending();
}

Bytes QuillonDevice::Value(ParameterId id)
{
    std::lock_guard lock(mutex_);
    Update();
    // The bytes are copied while the lock is held, so the caller's result does not depend on later
    // changes to the state.
    ByteView bytes = state_.Value(id);
    return Bytes(bytes.begin(), bytes.end());
}

void QuillonDevice::SetValue(ParameterId id, ByteView bytes)
{
    std::lock_guard lock(mutex_);
    // Set before Update, so the time since the last update is advanced with the new value in
    // place.
    state_.SetValue(id, bytes);
    Update();
}

double QuillonDevice::Number(ParameterId id)
{
    std::lock_guard lock(mutex_);
    Update();
    return state_.Number(id);
}

void QuillonDevice::SetNumber(ParameterId id, double value)
{
    std::lock_guard lock(mutex_);
    state_.SetNumber(id, value);
    Update();
}

std::uint8_t QuillonDevice::DeviceStatus()
{
    std::lock_guard lock(mutex_);
    Update();
    return state_.StatusByte();
}

bool QuillonDevice::AlarmActive(int alarm)
{
    // Callers count alarms from 1, the sensor from 0: alarm 3 is the sensor's index 2.
    if (alarm < 1 || alarm > 3) throw std::out_of_range("the device has alarms 1 to 3");
    std::lock_guard lock(mutex_);
    Update();
    return state_.Sensor().AlarmActive(alarm - 1);
}

void QuillonDevice::SetGasProfile(GasSensor::Profile profile)
{
    std::lock_guard lock(mutex_);
    state_.Sensor().SetProfile(std::move(profile));
    Update();
}

void QuillonDevice::SetMalfunction(bool on)
{
    // The clock is not consulted here; the state advances at the next call that runs Update.
    std::lock_guard lock(mutex_);
    state_.SetMalfunction(on);
}

int QuillonDevice::Squawks() const
{
    // A const method cannot run Update, so the count is as the last call left it.
    std::lock_guard lock(mutex_);
    return state_.Squawks();
}

}  // namespace sim
