// The device model's persistence service as the device DTM reaches it: the part it registers with
// the DTM's persistence manager, and named providers of further data stored in the same text.
#pragma once

#include <string>

class IPersistence;

class IPersistenceService {
public:
    virtual ~IPersistenceService() = default;

    // Never null; owned by the service.
    virtual IPersistence* GetPersistence() = 0;
    // A name already taken keeps its first provider. Providers are not owned and outlive the
    // service.
    virtual void RegisterDataProvider(IPersistence* provider, const std::wstring& name) = 0;
    virtual IPersistence* GetDataProvider(const std::wstring& name) = 0;
};
