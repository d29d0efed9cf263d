// The registry of stores: stores by id with the current store, forwarding to it, the
// device-model lock, and a writer and a reader that share one store under that lock.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"

namespace {

// Two stores, offline under id 1 and online under id 2, both hold a one-byte parameter with id 2,
// so the same parameter id gives a different object depending on which store is current. The tests
// select a store through the registry and then check which parameter a forwarded call reached.
// Registration also hands a store the registry's lock, and the last test lets a writing and a
// reading thread compete for it. The registry is declared after the stores, so it is destroyed
// before them.
class RegistryTest : public testing::Test {
protected:
    RegistryTest()
    {
        offlineParameter = new TestByteParameter(L"tag", &offline, 2);
        offline.AddParameter(offlineParameter, 2);
        onlineParameter = new TestByteParameter(L"tag", &online, 2);
        online.AddParameter(onlineParameter, 2);
        registry.AddVirtualMemory(&offline, 1);
        registry.AddVirtualMemory(&online, 2);
    }

    FakeCommonServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters registry;
    TestByteParameter* offlineParameter;
    TestByteParameter* onlineParameter;
};

void ExpectUnknownStore(const std::function<void()>& call)
{
    try {
        call();
        // Records the failure without throwing, so a call that returns normally does not end up in
        // the catch block below.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "The parameter store is unknown.");
    }
}

}  // namespace

TEST_F(RegistryTest, StoresAreRegisteredByIdAndKnowTheirRegistry)
{
    EXPECT_EQ(registry.GetVirtualMemory(1), &offline);
    EXPECT_EQ(registry.GetVirtualMemory(2), &online);
    EXPECT_EQ(offline.GetId(), 1);
    EXPECT_EQ(online.GetId(), 2);
    EXPECT_EQ(offline.GetLock(), registry.GetLock());
    EXPECT_EQ(online.GetLock(), registry.GetLock());
    // Registering a store does not select it.
    EXPECT_EQ(registry.GetCurrentVirtualMemory(), nullptr);
}

TEST_F(RegistryTest, ATakenIdIsRefusedAndTheNewStoreIsLeftAlone)
{
    CVirtualMemory third(nullptr, nullptr, L"WorkingVM", false);
    EXPECT_FALSE(registry.AddVirtualMemory(&third, 1));
    // Id 0 and a null lock are the state of an unregistered store, so the refusal must come before
    // the store is touched.
    EXPECT_EQ(third.GetId(), 0);
    EXPECT_EQ(third.GetLock(), nullptr);
    EXPECT_EQ(registry.GetVirtualMemory(1), &offline);
}

TEST_F(RegistryTest, SelectingChoosesTheCurrentStoreByIdOrByName)
{
    registry.SelectVirtualMemory(2);
    EXPECT_EQ(registry.GetCurrentVirtualMemory(), &online);
    EXPECT_EQ(registry.GetCurrentVirtualMemoryId(), 2);
    // The namesake is never registered. The registry matches it by name and makes its own store of
    // that name current, not the object passed in.
    CVirtualMemory namesake(nullptr, nullptr, L"OfflineParameters", false);
    registry.SelectVirtualMemory(&namesake);
    EXPECT_EQ(registry.GetCurrentVirtualMemory(), &offline);
    EXPECT_EQ(registry.GetCurrentVirtualMemoryId(), 1);
}

TEST_F(RegistryTest, UnknownStoresAreRefusedAndTheCurrentOneStays)
{
    registry.SelectVirtualMemory(2);
    ExpectUnknownStore([&] { registry.SelectVirtualMemory(3); });
    // This name matches neither registered store, so the lookup by name fails as the lookup by id
    // does.
    CVirtualMemory stranger(nullptr, nullptr, L"WorkingVM", false);
    ExpectUnknownStore([&] { registry.SelectVirtualMemory(&stranger); });
    ExpectUnknownStore([&] { registry.GetVirtualMemory(3); });
    EXPECT_EQ(registry.GetCurrentVirtualMemory(), &online);
}

TEST_F(RegistryTest, WithoutACurrentStoreForwardedCallsFailCleanly)
{
    ExpectUnknownStore([&] { registry.GetParameter(2); });
    ExpectUnknownStore([&] { registry.GetCurrentVirtualMemoryId(); });
}

TEST_F(RegistryTest, StoreOperationsGoToTheCurrentStore)
{
    registry.SelectVirtualMemory(1);
    EXPECT_EQ(registry.GetParameter(2), offlineParameter);
    EXPECT_EQ(registry.GetName(), L"OfflineParameters");
    EXPECT_FALSE(registry.IsOnline());
    const std::uint8_t bytes[] = {7};
    // Both stores have a parameter 2; the byte 7 must reach the one in the current store and leave
    // the other at 0.
    registry.SetTransmittedData(2, bytes, 1);
    EXPECT_EQ(offlineParameter->GetValue(), 7);
    EXPECT_EQ(onlineParameter->GetValue(), 0);
    EXPECT_EQ(registry.GetAdministration(), &offline);

    registry.SelectVirtualMemory(2);
    EXPECT_EQ(registry.GetParameter(2), onlineParameter);
    // An unknown parameter id gives null and a log entry, whereas an unknown store throws.
    EXPECT_EQ(registry.LookupParameter(99), nullptr);
    EXPECT_FALSE(services.logger.entries.empty()) << "the registry's lookup logs a miss";
    // Parameter 2 holds 7 offline and 0 online, so its id is reported as different.
    EXPECT_EQ(registry.GetDifferentParameterIds(&offline), (ParameterIds{2}));
    EXPECT_EQ(registry.GetLock(), offline.GetLock()) << "the registry keeps its own lock";
}

TEST_F(RegistryTest, TheChangedFlagOfAStoreIsReadUnderTheLock)
{
    // From here on an edit goes to the copy; the value 3 does not count as a change until Apply
    // has taken it over.
    offline.MakeCopy();
    offlineParameter->SetValue(3);
    EXPECT_FALSE(registry.IsChanged(1));
    offline.Apply();
    EXPECT_TRUE(registry.IsChanged(1));
    EXPECT_FALSE(registry.IsChanged(2));
    ExpectUnknownStore([&] { registry.IsChanged(5); });
}

TEST_F(RegistryTest, TheLockMayBeReenteredByItsHolder)
{
    CAutoLock outer(registry.GetLock());
    // Both guards take the same lock, because registration gave the store the registry's. A lock
    // that its own thread could not take twice would block here.
    CAutoLock inner(online.GetLock());
    EXPECT_FALSE(registry.IsChanged(2));
}

// The frame thread edits and applies while the worker reads the device's values; both take
// the device-model lock, so the reader never sees half an edit.
TEST_F(RegistryTest, AWriterAndAReaderShareAStoreUnderTheDeviceModelLock)
{
    // Added after the fixture's parameter, so the two values are bytes 0 and 1 of the store's
    // buffer.
    auto* second = new TestByteParameter(L"second", &offline, 3);
    offline.AddParameter(second, 3);
    offline.MakeCopy();
    constexpr int kRounds = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};

    std::thread writer([&] {
        for (int round = 0; round < kRounds; ++round) {
            // The guard spans both edits and Apply, so the pair is equal whenever the lock is
            // free. It is released after each round, which gives the reader a chance to get in.
            CAutoLock guard(offline.GetLock());
            offlineParameter->SetValue(static_cast<std::uint8_t>(round));
            second->SetValue(static_cast<std::uint8_t>(round));
            offline.Apply();
        }
        done = true;
    });
    std::thread reader([&] {
        while (!done) {
            CAutoLock guard(registry.GetLock());
            const std::uint8_t* applied = offline.GetBuffer(false)->GetData();
            // Compares the pair in the applied buffer and again through the parameters; a
            // difference in either means that a round was seen half done.
            if (applied[0] != applied[1] || offlineParameter->GetValue() != second->GetValue()) {
                ++mismatches;
            }
            offline.GetModifiedParameterIds();
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(mismatches, 0);
    // The last round is 1999, which the cast to one byte turns into 207 (1999 - 7 * 256).
    EXPECT_EQ(offlineParameter->GetValue(), static_cast<std::uint8_t>(kRounds - 1));
}
