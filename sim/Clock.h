// The time the simulated device lives by. The device reads it and never sleeps, so a test
// that hands it a ManualClock decides exactly how much time passes between two transactions.
#pragma once

#include <atomic>
#include <chrono>

namespace sim {

class Clock {
public:
    virtual ~Clock() = default;
    // Time since an arbitrary start; never goes backwards.
    virtual std::chrono::milliseconds Now() const = 0;
};

// Real time, from the monotonic clock.
class SteadyClock final : public Clock {
public:
    std::chrono::milliseconds Now() const override;
};

// Time that moves only when told to; safe to move from one thread while another reads.
class ManualClock final : public Clock {
public:
    std::chrono::milliseconds Now() const override;
    void Advance(std::chrono::milliseconds step);
    void Set(std::chrono::milliseconds now);

private:
    std::atomic<std::chrono::milliseconds::rep> now_{0};
};

}  // namespace sim
