// A parameter store: parameters by id over one byte buffer, with an optional working copy
// into which edits go until they are applied, and the change notifications to the controls.
//
// The store has no lock of its own: every caller takes the device-model lock (GetLock) with a
// scope guard around its use. Notifications leave through the user-interface manager, which
// only queues them, so no control code runs under that lock.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "DeviceModel/model/IDeviceModelLogger.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/IVirtualMemory.h"

class ICommonServices;

class CVirtualMemory : public IVirtualMemory, public IParameterBufferAdministration {
public:
    // With a buffer the store uses it and does not own it; without one it owns an empty one.
    // The name is how the registry tells stores apart ("OfflineParameters", "OnlineParameters",
    // "WorkingVM", "MethodLocalVariables").
    CVirtualMemory(CBinaryBuffer* buffer, ICommonServices* commonServices, std::wstring name, bool online);
    ~CVirtualMemory() override;
    CVirtualMemory(const CVirtualMemory&) = delete;
    CVirtualMemory& operator=(const CVirtualMemory&) = delete;

    bool AddParameter(CParameterBase* parameter, std::int32_t id) override;
    bool ExistsParameter(std::int32_t id) override;
    CParameterBase* GetParameter(std::int32_t id) override;
    CParameterBase* LookupParameter(std::int32_t id) override;
    std::int32_t GetParameterCount() override { return count_; }
    CPrimitiveParameter* FindPrimitiveParameter(std::int32_t id) override;
    CPrimitiveParameter* GetPrimitiveParameter(std::int32_t id) override;
    CPrimitiveParameter* GetNumericParameter(std::int32_t id) override;
    void SetBuffer(CBinaryBuffer* buffer) override;
    CBinaryBuffer* GetBuffer(bool current) override;
    void OnValueChanged(std::int32_t id) override;
    void SetTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count) override;
    ParameterIds TakeTransmittedData(std::int32_t id, const std::uint8_t* bytes, std::uint32_t count) override;
    void SetUIManager(IUIManager* manager) override { uiManager_ = manager; }
    IUIManager* GetUIManager() override { return uiManager_; }
    std::wstring GetName() override { return name_; }
    IParameterBufferAdministration* GetAdministration() override { return this; }
    Threading::CCriticalSection* GetLock() override;
    void SetRegistry(IParameters* registry) override { registry_ = registry; }
    bool IsOnline() override { return online_; }
    ParameterIds GetDifferentParameterIds(IVirtualMemory* other) override;
    ParameterIds GetModifiedParameterIds() override;
    ParameterIds GetParameterIds() override { return ids_; }
    void PassToUpdaters(std::int32_t value) override;
    void PassToUpdaters(IMenuBuilder* menuBuilder) override;
    void RunUpdaters(bool written) override;
    ParameterIds GetUpdatedParameterIds() override;
    ParameterIds GetReadableParameterIds() override;
    void NotifyParameterChanged(std::int32_t code, std::int32_t id) override;
    void NotifyParameterChanged(std::int32_t code, const std::wstring& id) override;
    void SetId(std::int32_t id) override { id_ = id; }
    std::int32_t GetId() override { return id_; }
    void AddObserver(const std::wstring& key) override { observers_.push_back(key); }
    std::vector<std::wstring> GetObservers() override { return observers_; }
    void SetFilter(INotificationFilter* filter) override { filter_ = filter; }
    std::uint32_t MarkPendingWrite(std::int32_t id) override;
    std::uint32_t GetPendingWrite(std::int32_t id) override;
    void ClearPendingWrite(std::int32_t id, std::uint32_t mark) override;

    void MakeCopy() override;
    bool RemakeCopy() override;
    bool Apply() override;
    bool IsModified() override;
    void CopyOut(CBinaryBuffer& buffer) override;
    void CopyIn(const CBinaryBuffer& buffer) override;
    bool IsChanged() override { return changed_; }
    void ResetChanged() override { changed_ = false; }

    // Whether the working copy exists.
    bool HasWorkingCopy() const { return workingCopy_ != nullptr; }

protected:
    // Error (severity 0) or warning (1) through the device-model logger, when there is one.
    void Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& text);
    ICommonServices* GetCommonServices() const { return commonServices_; }

private:
    // Gives back the buffer bytes of a refused parameter when they are the last ones.
    void ReleaseClaim(CParameterBase& parameter);
    // Logs a missing id as GetParameter does.
    void LogMissing(std::int32_t id);
    // The primitive parameters in ascending id order.
    template <class Visit>
    void ForEachPrimitive(Visit visit);
    void Notify(std::int32_t code, std::int32_t id, const std::wstring& text);

    using Slot = std::pair<std::int32_t, std::unique_ptr<CParameterBase>>;
    // Where the id is or would go.
    std::vector<Slot>::iterator Position(std::int32_t id);

    // Sorted by id: a store holds a few hundred parameters that arrive mostly in ascending
    // order, and a table costs one allocation where a map costs one per parameter.
    std::vector<Slot> parameters_;
    ParameterIds ids_;
    std::int32_t count_ = 0;
    std::unique_ptr<CBinaryBuffer> ownedBuffer_;  // the store's own, while no buffer was given
    CBinaryBuffer* appliedBuffer_;                // the owned buffer or the given one
    IUIManager* uiManager_ = nullptr;
    std::wstring name_;
    std::unique_ptr<CBinaryBuffer> workingCopy_;
    ICommonServices* commonServices_;
    IParameters* registry_ = nullptr;
    bool online_;
    bool changed_ = false;
    std::vector<std::wstring> observers_;
    std::int32_t id_ = 0;
    INotificationFilter* filter_ = nullptr;
    std::map<std::int32_t, std::uint32_t> pendingWrites_;  // parameter id -> mark
    std::uint32_t lastMark_ = 0;
};
