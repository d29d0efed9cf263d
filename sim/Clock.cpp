/*
 * Gives the time in whole milliseconds, from the steady clock or from an atomic count that Advance
 * adds to and Set overwrites.
 */
#include "sim/Clock.h"

namespace sim {

std::chrono::milliseconds SteadyClock::Now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::chrono::milliseconds ManualClock::Now() const { return std::chrono::milliseconds{now_.load()}; }

void ManualClock::Advance(std::chrono::milliseconds step) { now_ += step.count(); }

void ManualClock::Set(std::chrono::milliseconds now) { now_ = now.count(); }

}  // namespace sim
