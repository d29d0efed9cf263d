// The live side of the simulated detector: a gas concentration that follows a profile over
// time, the calibration applied to it, the minimum, maximum and average of the readings, and
// three alarms against their set points.
//
// The sensor is sampled once per second of device time; a transaction first brings it up to
// the clock's present, so alarm crossings between two transactions are not missed and tests
// with a manual clock see exactly the samples they stepped over.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

namespace sim {

struct AlarmSetting {
    double setpoint = 0;
    std::uint8_t actions = 0;  // GasSensor::kLatching, GasSensor::kFalling
};

class GasSensor {
public:
    using Profile = std::function<double(std::chrono::milliseconds sinceStart)>;
    static constexpr std::uint8_t kLatching = 0x01;  // stays on until acknowledged
    static constexpr std::uint8_t kFalling = 0x02;   // trips at or below the set point instead of at or above
    static constexpr std::chrono::seconds kSamplePeriod{1};

    // Without a profile the gas follows a slow wave between 2 and 8 %LEL with a period of two minutes.
    GasSensor(std::chrono::milliseconds start, Profile profile);

    void SetProfile(Profile profile);
    // Zero offset and span gain: reading = (concentration - offset) * gain.
    void SetCalibration(double offset, double gain);
    double Offset() const { return offset_; }
    double Gain() const { return gain_; }
    // The uncalibrated concentration at a time.
    double Concentration(std::chrono::milliseconds now) const;

    void Advance(std::chrono::milliseconds now, const std::array<AlarmSetting, 3>& alarms,
                 std::chrono::hours averagingInterval);

    double Reading() const { return reading_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    double Average() const { return average_; }
    bool AlarmActive(int index) const { return tripped_[index] || latched_[index]; }
    bool AlarmLatched(int index) const { return latched_[index]; }

    // Releases the latched alarms; one whose condition still holds stays active.
    void AcknowledgeAlarms();
    // Starts minimum, maximum and average again from the present reading.
    void ResetStatistics(std::chrono::milliseconds now);

private:
    double Calibrated(std::chrono::milliseconds at) const;
    void Sample(std::chrono::milliseconds at, const std::array<AlarmSetting, 3>& alarms,
                std::chrono::hours averagingInterval);
    static bool Trips(const AlarmSetting& alarm, double value);

    std::chrono::milliseconds start_;
    Profile profile_;
    double offset_ = 0;
    double gain_ = 1;
    std::chrono::milliseconds lastSample_;
    std::chrono::milliseconds windowStart_;
    double windowSum_ = 0;
    long windowCount_ = 0;
    double reading_ = 0, minimum_ = 0, maximum_ = 0, average_ = 0;
    std::array<bool, 3> tripped_{};
    std::array<bool, 3> latched_{};
};

}  // namespace sim
