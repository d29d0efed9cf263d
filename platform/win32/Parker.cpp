#include "platform/win32/Parker.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/win32/KernelObject.h"

namespace quillon::win32 {
namespace {

using Clock = std::chrono::steady_clock;
static_assert(Clock::is_steady, "the futex deadline is on CLOCK_MONOTONIC, steady_clock's clock");

// Sleeps while *word == expected, at most until `until` (CLOCK_MONOTONIC, absolute, so that a
// retry after a signal does not stretch the wait). 0, or -1 with errno.
long FutexWait(std::uint32_t* word, std::uint32_t expected, std::optional<Clock::time_point> until)
{
    timespec deadline{};
    if (until) {
        auto sinceEpoch = until->time_since_epoch();
        if (sinceEpoch.count() < 0) sinceEpoch = Clock::duration::zero();
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
        deadline.tv_sec = static_cast<time_t>(seconds.count());
        deadline.tv_nsec = static_cast<long>(std::chrono::nanoseconds(sinceEpoch - seconds).count());
    }
    return syscall(SYS_futex, word, FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, expected, until ? &deadline : nullptr,
                   nullptr, FUTEX_BITSET_MATCH_ANY);
}

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer keeps a signal that comes to a thread inside a system call it does not
// intercept (this futex) until that thread's next atomic operation or C library call: a thread
// parked for good (a watchdog, a worker with nothing to do) would keep a console signal from its
// handler for good, and the process would never hear SIGTERM. In that build a park wakes every
// 50 ms, and Block's next look at its state lets the sanitizer run the signal it kept.
constexpr auto kSanitizerSlice = std::chrono::milliseconds(50);

std::optional<Clock::time_point> SleepUntil(std::optional<Clock::time_point> until)
{
    const Clock::time_point slice = Clock::now() + kSanitizerSlice;
    return until && *until < slice ? until : slice;
}
#else
std::optional<Clock::time_point> SleepUntil(std::optional<Clock::time_point> until) { return until; }
#endif

}  // namespace

bool Parker::Announce()
{
    std::uint32_t seen = kEmpty;
    if (state_.compare_exchange_strong(seen, kParked, std::memory_order_acquire)) return true;
    // Notified (a parked state left by an earlier time-out is never there: Block clears it).
    state_.store(kEmpty, std::memory_order_relaxed);
    return false;
}

bool Parker::Block(std::optional<Clock::time_point> until)
{
    for (;;) {
        if (Consume()) return true;
        long result = FutexWait(Word(), kParked, SleepUntil(until));
        // EAGAIN: the state changed before the sleep began; EINTR and a return without cause
        // loop, as does a sleep cut short before the deadline; anything else (no such error is
        // expected) ends the sleep as a time-out would.
        if (result == 0 || errno == EAGAIN || errno == EINTR) continue;
        if (errno == ETIMEDOUT && (!until || Clock::now() < *until)) continue;
        std::uint32_t seen = kParked;
        if (state_.compare_exchange_strong(seen, kEmpty, std::memory_order_relaxed)) return false;
    }
}

bool Parker::Consume()
{
    // Two notifications before this one thread looks are one: its waits re-check what they wait for.
    std::uint32_t seen = kNotified;
    return state_.compare_exchange_strong(seen, kEmpty, std::memory_order_acquire);
}

std::uint32_t* Parker::Word()
{
    // The futex is the atomic's own storage; an atomic of this size has no other member.
    return reinterpret_cast<std::uint32_t*>(&state_);
}

void Parker::Wake(std::uint32_t* word)
{
    syscall(SYS_futex, word, FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0);
}

// The wake-ups this thread owes once it releases the kernel lock. Plain thread-locals (no
// constructor), read at every release of the lock.
constexpr unsigned kDeferredWakes = 8;
thread_local std::uint32_t* deferredWords[kDeferredWakes];
thread_local unsigned deferredCount = 0;

void WakeAfterUnlock(std::uint32_t* word)
{
    if (!KernelLock().HeldByCaller() || deferredCount == kDeferredWakes) {
        Parker::Wake(word);
        return;
    }
    deferredWords[deferredCount++] = word;
}

void WakeDeferred()
{
    // Taken first: a wake-up cannot lead back here, but the list must be empty before it is used again.
    const unsigned count = std::exchange(deferredCount, 0);
    for (unsigned i = 0; i < count; ++i) Parker::Wake(deferredWords[i]);
}

bool HasDeferredWakes() { return deferredCount != 0; }

}  // namespace quillon::win32
