// One parameter store: parameters by id over one byte buffer, with an optional working copy.
//
// Every reader and writer holds the device-model lock (GetLock) while it uses a store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBinaryBuffer;
class CParameterBase;
class CPrimitiveParameter;
class INotificationFilter;
class IParameterBufferAdministration;
class IParameters;
class IMenuBuilder;
class IUIManager;

namespace Threading {
class CCriticalSection;
}

using ParameterIds = std::vector<std::int32_t>;

class IVirtualMemory {
public:
    virtual ~IVirtualMemory() = default;

    // Takes ownership. A parameter whose id the store already holds is refused and deleted;
    // the result tells whether the parameter was registered.
    virtual bool AddParameter(CParameterBase* parameter, std::int32_t id) = 0;
    virtual bool ExistsParameter(std::int32_t id) = 0;
    // The parameter of any kind, or null (a miss is logged).
    virtual CParameterBase* GetParameter(std::int32_t id) = 0;
    // The parameter or null, without a log entry.
    virtual CParameterBase* LookupParameter(std::int32_t id) = 0;
    virtual std::int32_t GetParameterCount() = 0;
    // A missing id or a parameter of another kind throws std::exception after logging.
    virtual CPrimitiveParameter* FindPrimitiveParameter(std::int32_t id) = 0;
    virtual CPrimitiveParameter* GetPrimitiveParameter(std::int32_t id) = 0;
    // The primitive parameter whose value is numeric; otherwise std::exception.
    virtual CPrimitiveParameter* GetNumericParameter(std::int32_t id) = 0;
    virtual void SetBuffer(CBinaryBuffer* buffer) = 0;
    // current: the working copy when there is one, else the applied buffer; otherwise the
    // applied buffer.
    virtual CBinaryBuffer* GetBuffer(bool current) = 0;
    // After a typed write of the parameter's value.
    virtual void OnValueChanged(std::int32_t id) = 0;
    // Device data for one parameter; count must cover the parameter's value.
    virtual void SetTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count) = 0;
    // The same for a caller that tells the controls itself once it has left the device-model
    // lock: the ids to tell (change code 100), none when nothing was stored.
    virtual ParameterIds TakeTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count) = 0;
    virtual void SetUIManager(IUIManager* manager) = 0;
    virtual IUIManager* GetUIManager() = 0;
    virtual std::wstring GetName() = 0;
    virtual IParameterBufferAdministration* GetAdministration() = 0;
    // The registry's device-model lock; null while the store is in no registry.
    virtual Threading::CCriticalSection* GetLock() = 0;
    virtual void SetRegistry(IParameters* registry) = 0;
    virtual bool IsOnline() = 0;
    // Ids whose values differ from the other store's.
    virtual ParameterIds GetDifferentParameterIds(IVirtualMemory* other) = 0;
    // Ids whose working-copy value differs from the applied one.
    virtual ParameterIds GetModifiedParameterIds() = 0;
    // In registration order.
    virtual ParameterIds GetParameterIds() = 0;
    virtual void PassToUpdaters(std::int32_t value) = 0;
    // Every updater keeps the menu builder (may be null) and runs its operation after a write.
    virtual void PassToUpdaters(IMenuBuilder* menuBuilder) = 0;
    virtual void RunUpdaters(bool written) = 0;
    virtual ParameterIds GetUpdatedParameterIds() = 0;
    // Primitive parameters whose handling is read or both.
    virtual ParameterIds GetReadableParameterIds() = 0;
    virtual void NotifyParameterChanged(std::int32_t code, std::int32_t id) = 0;
    virtual void NotifyParameterChanged(std::int32_t code, const std::wstring& id) = 0;
    virtual void SetId(std::int32_t id) = 0;
    virtual std::int32_t GetId() = 0;
    virtual void AddObserver(const std::wstring& key) = 0;
    virtual std::vector<std::wstring> GetObservers() = 0;
    virtual void SetFilter(INotificationFilter* filter) = 0;

    // A value the user set that waits for its write to the device: device data for a marked
    // parameter (SetTransmittedData) is not stored over it until the mark is cleared. Each mark
    // gets a number of its own (never 0), so that the end of a write clears only the mark of the
    // value it sent, not one a later set made meanwhile.
    virtual std::uint32_t MarkPendingWrite(std::int32_t id) = 0;
    // The parameter's mark, 0 for none.
    virtual std::uint32_t GetPendingWrite(std::int32_t id) = 0;
    // Clears the mark when it is still the given one; mark 0 clears whatever mark there is.
    virtual void ClearPendingWrite(std::int32_t id, std::uint32_t mark) = 0;
};
