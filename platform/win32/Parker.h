// A one-thread sleep and wake-up on a futex: the owning thread parks until another thread
// unparks it or a deadline passes. Internal to the platform library (ThreadWake sleeps in it).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace quillon::win32 {

// Every wait of the platform crosses threads through here, many times per device transaction,
// so a sleep and a wake-up cost one system call each and nothing else: no lock of its own, no
// condition variable. A notification is a state, not an event: one that comes before the owner
// parks (also between its decision to park and the park itself) makes the park return at once.
class Parker {
public:
    // Any thread: marks the parker notified and wakes its owner when it is parked.
    void Unpark()
    {
        if (Notify()) Wake(Word());
    }
    // Any thread: marks the parker notified; true when its owner is parked and must be woken
    // (Wake, now or a little later: a wake-up that finds the owner gone on is harmless, as the
    // futex's address is all it uses).
    bool Notify() { return state_.exchange(kNotified, std::memory_order_release) == kParked; }
    std::uint32_t* Word();
    static void Wake(std::uint32_t* word);
    // The owner: sleeps until notified or `until` has passed (no limit: none); true when notified.
    // The notification is consumed.
    bool Park(std::optional<std::chrono::steady_clock::time_point> until)
    {
        return !Announce() || Block(until);
    }
    // The owner, while nothing may unpark it: forgets a notification it has no use for.
    void Clear() { state_.store(kEmpty, std::memory_order_relaxed); }

    // Park's two steps, apart so that every order of an Unpark against them can be driven.
    // Announce: false (and the notification consumed) when already notified, else marks parked.
    bool Announce();
    // Only after Announce returned true: sleeps while parked and not past `until`; true when
    // notified (consumed), false on time-out.
    bool Block(std::optional<std::chrono::steady_clock::time_point> until);

private:
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::uint32_t kNotified = 1;
    static constexpr std::uint32_t kParked = 2;

    bool Consume();

    std::atomic<std::uint32_t> state_{kEmpty};
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
};

// Kernel lock held: wakes the parker's owner once this thread releases the kernel lock, so that
// the woken thread does not at once block on the lock its waker still holds (a sleep and a
// wake-up more per crossing). Without the lock held it wakes at once.
void WakeAfterUnlock(std::uint32_t* word);

}  // namespace quillon::win32
