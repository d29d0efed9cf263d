// The base of every device parameter: its id in the store, its device-description name, its
// label and help keys, its kind and the store it lives in.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceModel/parameters/ParameterInterfaces.h"

class CHARTIndexArray;
class CPrimitiveParameter;
class CStandardCollectionParameter;
class IVirtualMemory;

enum EParameterKind : std::int32_t {
    EPrimitive = 1,
    ECollection = 4,
    EHARTIndexArray = 5,
    EImage = 6,
};

class CParameterBase : public ITransmittable, public IRuntimeEvaluation, public IDisplayable {
public:
    CParameterBase(std::wstring name, std::int32_t kind, IVirtualMemory* store, std::int32_t id);
    ~CParameterBase() override = default;
    CParameterBase(const CParameterBase&) = delete;
    CParameterBase& operator=(const CParameterBase&) = delete;

    // The value's bytes in the applied buffer.
    virtual const std::uint8_t* GetData() const = 0;
    virtual std::int32_t GetKind() const { return kind_; }
    virtual std::wstring GetAdditionalDescription() const { return L"<AdditionalDescription/>"; }
    // The parameter as one of the classes the store's paths ask for, or null: what a
    // dynamic_cast answers, without its cost (every answer of the device asks a few dozen times).
    virtual CPrimitiveParameter* AsPrimitive() { return nullptr; }
    virtual CHARTIndexArray* AsIndexArray() { return nullptr; }
    virtual CStandardCollectionParameter* AsRecord() { return nullptr; }

    std::wstring GetHelp() const override { return *help_; }
    std::wstring GetLabel() const override { return *label_; }

    std::int32_t GetID() const { return id_; }
    const std::wstring& GetName() const { return *name_; }
    IVirtualMemory* GetStore() const { return store_; }
    bool GetReadFromDevice() const { return readFromDevice_; }
    void SetReadFromDevice(bool readFromDevice) { readFromDevice_ = readFromDevice; }
    // Both notify change code 110 while the change notification is on.
    void SetLabel(const std::wstring& key);
    void SetHelp(const std::wstring& key);
    // Seconds since the epoch of the last device data (construction time until then).
    std::int64_t GetTimeStamp() const { return timeStamp_; }
    void SetTimeStamp(std::int64_t timeStamp) { timeStamp_ = timeStamp; }
    void SetNotifyFlag(bool notify) { changeNotification_ = notify; }
    bool GetNotifyFlag() const { return changeNotification_; }

    static std::int64_t CurrentTime();

protected:
    // Change code 110 for this parameter when the change notification is on.
    void NotifySettingChanged();

private:
    // Pooled (SharedText): every DTM of the device type has the same names and keys.
    const std::wstring* name_;
    std::int32_t kind_;
    IVirtualMemory* store_;
    std::int32_t id_;
    bool readFromDevice_ = true;
    const std::wstring* label_;
    const std::wstring* help_;
    std::int64_t timeStamp_;
    bool changeNotification_ = false;
};
