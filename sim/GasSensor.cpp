/*
 * Simulates a gas reading by evaluating a profile at given times and applying offset and gain.
 * Advance first replays the whole-second samples since the last call, then takes the reading at
 * the present moment. Both steps feed the extremes and the latches, but only the samples feed the
 * average, and only the present reading sets tripped_. A crossing between two calls therefore
 * leaves a trace only on a latching alarm.
 */
#include "sim/GasSensor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {
// After a long pause the device only looks back this far; older samples could not change
// anything a test can still observe except through the average, and a day bounds the work.
constexpr long kMaxSamplesPerAdvance = 86400;

double DefaultProfile(std::chrono::milliseconds t)
{
    double seconds = std::chrono::duration<double>(t).count();
    // Peaks at 8 after 30 s and bottoms out at 2 after 90 s.
    return 5.0 + 3.0 * std::sin(2 * std::numbers::pi * seconds / 120.0);
}
}  // namespace

GasSensor::GasSensor(std::chrono::milliseconds start, Profile profile)
    : start_(start), profile_(profile ? std::move(profile) : Profile(DefaultProfile)), lastSample_(start),
      windowStart_(start)
{
    // Evaluates the profile, so it must run after start_, profile_, offset_ and gain_ are set.
    ResetStatistics(start);
}

void GasSensor::SetProfile(Profile profile) { profile_ = profile ? std::move(profile) : Profile(DefaultProfile); }

void GasSensor::SetCalibration(double offset, double gain)
{
    offset_ = offset;
    gain_ = gain;
}

double GasSensor::Concentration(std::chrono::milliseconds now) const { return profile_(now - start_); }

double GasSensor::Calibrated(std::chrono::milliseconds at) const { return (Concentration(at) - offset_) * gain_; }

bool GasSensor::Trips(const AlarmSetting& alarm, double value)
{
    return (alarm.actions & kFalling) ? value <= alarm.setpoint : value >= alarm.setpoint;
}

void GasSensor::Advance(std::chrono::milliseconds now, const std::array<AlarmSetting, 3>& alarms,
                        std::chrono::hours averagingInterval)
{
    const std::chrono::milliseconds period = kSamplePeriod;
    if ((now - lastSample_) / period > kMaxSamplesPerAdvance) lastSample_ = now - kMaxSamplesPerAdvance * period;
    // Whole periods only: a call 2.5 s after the last sample takes two and leaves the half second
    // for the next call.
    while (lastSample_ + period <= now) {
        lastSample_ += period;
        Sample(lastSample_, alarms, averagingInterval);
    }
    // The present reading is what a command reports; the alarms follow it at once.
    reading_ = Calibrated(now);
    minimum_ = std::min(minimum_, reading_);
    maximum_ = std::max(maximum_, reading_);
    for (int i = 0; i < 3; ++i) {
        tripped_[i] = Trips(alarms[i], reading_);
        if (tripped_[i] && (alarms[i].actions & kLatching)) latched_[i] = true;
    }
}

void GasSensor::Sample(std::chrono::milliseconds at, const std::array<AlarmSetting, 3>& alarms,
                       std::chrono::hours averagingInterval)
{
    double value = Calibrated(at);
    // The windows do not slide: the sample that reaches the interval starts a new sum, and the
    // average restarts from that value alone.
    if (at - windowStart_ >= averagingInterval) {
        windowStart_ = at;
        windowSum_ = 0;
        windowCount_ = 0;
    }
    windowSum_ += value;
    ++windowCount_;
    average_ = windowSum_ / windowCount_;
    minimum_ = std::min(minimum_, value);
    maximum_ = std::max(maximum_, value);
    for (int i = 0; i < 3; ++i)
        if ((alarms[i].actions & kLatching) && Trips(alarms[i], value)) latched_[i] = true;
}

// tripped_ is left alone, so an alarm whose condition holds stays active, and a latching one
// latches again on the next Advance.
void GasSensor::AcknowledgeAlarms() { latched_ = {}; }

void GasSensor::ResetStatistics(std::chrono::milliseconds now)
{
    reading_ = Calibrated(now);
    minimum_ = maximum_ = average_ = reading_;
    windowStart_ = now;
    // The present reading counts as the window's first sample, so windowCount_ starts at 1.
    windowSum_ = reading_;
    windowCount_ = 1;
}

}  // namespace sim
