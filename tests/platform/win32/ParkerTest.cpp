// The futex parker under the platform's waits: every order of a notification against the park
// ends the park, a deadline ends it without one, and a notification nobody used changes no
// wait's result.
#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/Parker.h"
#include "platform/win32/ThreadState.h"
#include "tests/platform/win32/ThreadTestSupport.h"

namespace quillon::test {
namespace {

using win32::Clock;
using win32::Parker;

// A notification that went missing makes a park end at this deadline and report false, so a
// lost wake-up fails the test instead of hanging it.
Clock::time_point Far() { return Clock::now() + std::chrono::milliseconds(kPatience); }

enum class Step { Unpark, Clear, Announce, Block, ParkFar, ParkPast, ParkNear, ParkBeforeEpoch };

struct Order {
    const char* name;
    std::vector<Step> steps;
    std::vector<bool> results;  // of each step that returns one, in order
};

std::optional<bool> Take(Parker& parker, Step step)
{
    switch (step) {
    case Step::Unpark: parker.Unpark(); return std::nullopt;
    case Step::Clear: parker.Clear(); return std::nullopt;
    case Step::Announce: return parker.Announce();
    case Step::Block: return parker.Block(Far());
    case Step::ParkFar: return parker.Park(Far());
    case Step::ParkPast: return parker.Park(Clock::now() - std::chrono::seconds(1));
    case Step::ParkNear: return parker.Park(Clock::now() + std::chrono::milliseconds(1));
    case Step::ParkBeforeEpoch: return parker.Park(Clock::time_point(-std::chrono::hours(1)));
    }
    return std::nullopt;
}

TEST(Parker, EveryOrderOfANotificationAgainstTheParkIsSeenOnce)
{
    using enum Step;
    const Order orders[] = {
        {"before the park", {Unpark, ParkFar}, {true}},
        {"between the decision to park and the sleep", {Announce, Unpark, Block}, {true, true}},
        {"before the decision to park", {Unpark, Announce, ParkPast}, {false, false}},
        {"two before the park are one", {Unpark, Unpark, ParkFar, ParkPast}, {true, false}},
        {"consumed by the park", {Unpark, ParkFar, ParkNear}, {true, false}},
        {"forgotten by Clear", {Unpark, Clear, ParkPast}, {false}},
        {"none, deadline passed", {ParkPast}, {false}},
        {"none, deadline near", {ParkNear}, {false}},
        {"none, deadline before the clock began", {ParkBeforeEpoch}, {false}},
        {"after a time-out", {ParkNear, Unpark, ParkFar}, {false, true}},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        Parker parker;
        std::vector<bool> results;
        for (Step step : order.steps)
            if (auto result = Take(parker, step)) results.push_back(*result);
        EXPECT_EQ(results, order.results);
    }
}

TEST(Parker, NoWakeUpIsLostBetweenTwoThreads)
{
    // Each round trip races the other thread's Unpark against this park at a different point;
    // every one must end in a notification, never at the deadline.
    constexpr int kRounds = 2000;
    Parker ping, pong;
    int pongMissed = 0;
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (!pong.Park(Far())) ++pongMissed;
            ping.Unpark();
        }
    });
    int pingMissed = 0;
    for (int i = 0; i < kRounds; ++i) {
        pong.Unpark();
        if (!ping.Park(Far())) ++pingMissed;
    }
    other.join();
    EXPECT_EQ(pingMissed, 0);
    EXPECT_EQ(pongMissed, 0);
}

TEST(ThreadWake, ANotificationNobodyUsedChangesNoWaitsResult)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct Case {
        const char* name;
        DWORD (*wait)(HANDLE event);
        DWORD expected;
    };
    const Case cases[] = {
        {"event, no time", [](HANDLE e) { return WaitForSingleObject(e, 0); }, WAIT_TIMEOUT},
        {"event, short time", [](HANDLE e) { return WaitForSingleObject(e, 5); }, WAIT_TIMEOUT},
        {"messages", [](HANDLE) { return MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT); },
         WAIT_TIMEOUT},
        {"event or messages", [](HANDLE e) { return MsgWaitForMultipleObjects(1, &e, FALSE, 5, QS_ALLINPUT); },
         WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            win32::ThreadState& self = win32::CurrentThread();  // made outside the lock it takes
            std::lock_guard lock(win32::KernelLock());
            self.wake.notify_one();
        }
        EXPECT_EQ(c.wait(event), c.expected);
    }
    CloseHandle(event);
}

TEST(ThreadWake, ASleepPastItsDeadlineReturnsWithTheLockHeld)
{
    const Clock::duration offsets[] = {-std::chrono::seconds(1), Clock::duration::zero(),
                                       std::chrono::milliseconds(1)};
    win32::ThreadWake& wake = win32::CurrentThread().wake;  // made outside the lock it takes
    for (bool notified : {false, true}) {
        for (Clock::duration offset : offsets) {
            win32::KernelGuard lock(win32::KernelLock());
            if (notified) wake.notify_one();
            wake.Sleep(lock, Clock::now() + offset, false);
            EXPECT_TRUE(lock.owns_lock());
            EXPECT_TRUE(win32::KernelLock().HeldByCaller());
        }
    }
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

TEST(ThreadWake, EveryWaiterWokenUnderOneHoldOfTheKernelLockWakes)
{
    // Setting a manual-reset event notifies all its waiters under one hold of the lock; their
    // wake-ups wait for its release, and more of them than the thread keeps aside go at once.
    constexpr int kWaiters = 12;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, 10000) == WAIT_OBJECT_0) ++woken;
        });
    const auto asleep = [&] {
        std::lock_guard lock(win32::KernelLock());
        return win32::ObjectOf(event)->waiters.size() == kWaiters;
    };
    while (!asleep()) std::this_thread::yield();
    SetEvent(event);
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(woken.load(), kWaiters);
    CloseHandle(event);
}

}  // namespace
}  // namespace quillon::test
