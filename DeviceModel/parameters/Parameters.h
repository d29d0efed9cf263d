// The registry of parameter stores: the stores by id (1 offline, 2 online), the current store
// and the device-model lock.
//
// As an IVirtualMemory the registry forwards every store operation to its current store, so
// code written against one store works on whichever the registry has selected. A thread that
// works on one store for a while (a whole-data-set transfer) names it with a CStoreScope instead
// of selecting it: the selection is shared by every thread, the scope only holds for its own.
#pragma once

#include <map>
#include <vector>

#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "dtm/runtime/threading/CriticalSection.h"

class CParameters : public IParameters, public IVirtualMemory {
public:
    CParameters() = default;
    // Forgets the stores without deleting them (the device model owns them).
    ~CParameters() override;
    CParameters(const CParameters&) = delete;
    CParameters& operator=(const CParameters&) = delete;

    bool AddVirtualMemory(IVirtualMemory* store, std::int32_t id) override;
    void SelectVirtualMemory(std::int32_t id) override;
    void SelectVirtualMemory(IVirtualMemory* store) override;
    IVirtualMemory* GetVirtualMemory(std::int32_t id) override;
    // The calling thread's scoped store, else the selected one.
    IVirtualMemory* GetCurrentVirtualMemory() override;
    std::int32_t GetCurrentVirtualMemoryId() override;
    Threading::CCriticalSection* GetLock() override { return &lock_; }
    bool IsChanged(std::int32_t id) override;

    bool AddParameter(CParameterBase* parameter, std::int32_t id) override;
    bool ExistsParameter(std::int32_t id) override;
    CParameterBase* GetParameter(std::int32_t id) override;
    // Forwarded as GetParameter, so a miss is logged.
    CParameterBase* LookupParameter(std::int32_t id) override;
    std::int32_t GetParameterCount() override;
    CPrimitiveParameter* FindPrimitiveParameter(std::int32_t id) override;
    CPrimitiveParameter* GetPrimitiveParameter(std::int32_t id) override;
    CPrimitiveParameter* GetNumericParameter(std::int32_t id) override;
    void SetBuffer(CBinaryBuffer* buffer) override;
    CBinaryBuffer* GetBuffer(bool current) override;
    void OnValueChanged(std::int32_t id) override;
    void SetTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count) override;
    ParameterIds TakeTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count) override;
    void SetUIManager(IUIManager* manager) override;
    IUIManager* GetUIManager() override;
    std::wstring GetName() override;
    IParameterBufferAdministration* GetAdministration() override;
    // The registry stays its own registry.
    void SetRegistry(IParameters*) override {}
    bool IsOnline() override;
    ParameterIds GetDifferentParameterIds(IVirtualMemory* other) override;
    ParameterIds GetModifiedParameterIds() override;
    ParameterIds GetParameterIds() override;
    void PassToUpdaters(std::int32_t value) override;
    void PassToUpdaters(IMenuBuilder* menuBuilder) override;
    void RunUpdaters(bool written) override;
    ParameterIds GetUpdatedParameterIds() override;
    ParameterIds GetReadableParameterIds() override;
    void NotifyParameterChanged(std::int32_t code, std::int32_t id) override;
    void NotifyParameterChanged(std::int32_t code, const std::wstring& id) override;
    void SetId(std::int32_t id) override;
    std::int32_t GetId() override;
    void AddObserver(const std::wstring& key) override;
    std::vector<std::wstring> GetObservers() override;
    void SetFilter(INotificationFilter* filter) override;
    std::uint32_t MarkPendingWrite(std::int32_t id) override;
    std::uint32_t GetPendingWrite(std::int32_t id) override;
    void ClearPendingWrite(std::int32_t id, std::uint32_t mark) override;

    // The store that this registry's store operations reach on the calling thread while the
    // scope lasts; scopes nest. An unknown id throws the unknown-store error.
    class CStoreScope {
    public:
        CStoreScope(CParameters& registry, std::int32_t storeId);
        ~CStoreScope();
        CStoreScope(const CStoreScope&) = delete;
        CStoreScope& operator=(const CStoreScope&) = delete;
    };

private:
    // The current store; none selected throws the unknown-store error.
    IVirtualMemory& Current();
    [[noreturn]] static void UnknownStore();

    std::map<std::int32_t, IVirtualMemory*> stores_;
    IVirtualMemory* current_ = nullptr;
    Threading::CCriticalSection lock_;
};

// The offline store's values of the parameters taken into the online store as the device's own
// (a transfer moved them between the two), and the online store's updaters run; under the
// registry's lock, the controls told after it. Ids either store lacks are passed over.
void TakeOfflineValuesOnline(IParameters& stores, const std::vector<std::int32_t>& ids);
// The same for a caller that holds the registry's lock and tells the controls itself after it:
// the ids to tell, each once.
ParameterIds CopyOfflineValuesOnline(IParameters& stores, const std::vector<std::int32_t>& ids);
// The id added when the list lacks it.
void AddOnce(ParameterIds& ids, std::int32_t id);
// The controls told that the store's values of the parameters were received (change code 100);
// outside the device-model lock.
void TellChanged(IVirtualMemory& store, const ParameterIds& ids);
