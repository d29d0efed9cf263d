// The host's channel thread transacts while others inspect the device, move its clock and
// inject faults; nothing may be lost or torn.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/sim/SimTestSupport.h"

namespace {
using namespace std::chrono_literals;
namespace id = sim::id;

TEST(SimConcurrency, TransactionsFromSeveralThreadsAreEachCarriedOutWhole)
{
    auto clock = std::make_shared<sim::ManualClock>();
    sim::QuillonDevice device(clock, simtest::Constant(12.5));
    // Start from a value whose bytes agree, so a read before the first accepted write is not torn.
    device.SetValue(id::final_assembly_number, sim::Bytes{0, 0, 0});
    constexpr int kThreads = 4, kWritesEach = 200;
    std::atomic<int> written{0}, torn{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWritesEach; ++i) {
                // Each thread writes its own number into all three bytes; a torn value mixes them.
                auto b = static_cast<std::uint8_t>(t + 1);
                const sim::Bytes request{b, b, b};
                sim::Answer answer = device.Transact(19, request);
                if (answer.status == 0) ++written;
                if (answer.status == 0 && answer.data != request) ++torn;
                sim::Bytes value = device.Value(id::final_assembly_number);
                if (value[0] != value[1] || value[1] != value[2]) ++torn;
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
            clock->Advance(1s);
            device.InjectFault(sim::Fault::Busy().ForCommand(19));
            (void)device.Number(id::snsrValue);
            (void)device.DeviceStatus();
        }
    });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(device.Number(id::config_change_counter), written.load());
    EXPECT_EQ(written.load() + 200 - static_cast<int>(device.PendingFaults()), kThreads * kWritesEach);
}

}  // namespace
