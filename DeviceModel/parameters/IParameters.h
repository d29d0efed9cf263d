// The registry of parameter stores (1 offline, 2 online) with the current store and the
// device-model lock.
#pragma once

#include <cstdint>

class IVirtualMemory;

namespace Threading {
class CCriticalSection;
}

// The device model's two stores: the offline store, the engineered data set the frame keeps, and
// the online store, the DTM's image of the device.
inline constexpr std::int32_t kOfflineStore = 1;
inline constexpr std::int32_t kOnlineStore = 2;

class IParameters {
public:
    virtual ~IParameters() = default;

    // False, and nothing changes, when the id is taken.
    virtual bool AddVirtualMemory(IVirtualMemory* store, std::int32_t id) = 0;
    // Unknown ids and names throw std::exception with the "UNKNOWN_VIRTUAL_MEMORY" text.
    virtual void SelectVirtualMemory(std::int32_t id) = 0;
    // The registered store with the same name becomes current.
    virtual void SelectVirtualMemory(IVirtualMemory* store) = 0;
    virtual IVirtualMemory* GetVirtualMemory(std::int32_t id) = 0;
    virtual IVirtualMemory* GetCurrentVirtualMemory() = 0;
    virtual std::int32_t GetCurrentVirtualMemoryId() = 0;
    virtual Threading::CCriticalSection* GetLock() = 0;
    // Under the lock: the changed flag of the store with the id.
    virtual bool IsChanged(std::int32_t id) = 0;
};
