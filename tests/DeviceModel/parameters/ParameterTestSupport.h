// Small fakes shared by the parameter model tests: a recording device-model logger, common
// services around it, a recording user-interface manager and a one-byte parameter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/model/LookupService.h"
#include "DeviceModel/parameters/IUIManager.h"
#include "DeviceModel/parameters/NumericValueWrappers.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"

// Captures what the parameter code reports so that a test can compare it afterwards: log calls end
// up in a list of entries, user-interface calls in a list of notifications. The services fake
// hands out the addresses of its own logger and lookup, so it has to outlive the stores built on
// it. The one-byte parameter keeps its value in the given store and is read and written through
// its value wrapper.
struct LogEntry {
    int severity;
    std::wstring description;
    std::wstring text;
};

class RecordingLogger : public IDeviceModelLogger {
public:
    void Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& text) override
    {
        // Keeps is not consulted here, so an entry is recorded even while keepsTraces is false.
        entries.push_back({static_cast<int>(severity), description, text});
    }
    void LogInfo(const std::wstring& description, const std::wstring& text) override
    {
        Log(DeviceModelSeverity::Information, description, text);
    }
    bool Keeps(DeviceModelSeverity severity) const override
    {
        // With keepsTraces off, severities that compare below Trace are still kept.
        return keepsTraces || severity < DeviceModelSeverity::Trace;
    }

    std::vector<LogEntry> entries;
    bool keepsTraces = true;
};

class FakeCommonServices : public ICommonServices {
public:
    IDeviceModelLogger* GetLogger() override { return &logger; }
    INameLookup* GetNameLookup() override { return &lookup; }

    RecordingLogger logger;
    CLookupService lookup;
};

struct Notification {
    std::wstring key;
    std::int32_t id;
    std::wstring text;

    // Memberwise equality lets a test compare a whole list at once, which checks number, order and
    // content together.
    bool operator==(const Notification&) const = default;
};

class RecordingUIManager : public IUIManager {
public:
    void Notify(const std::wstring& controlKey, std::int32_t notificationId, const std::wstring& text) override
    {
        notifications.push_back({controlKey, notificationId, text});
    }
    // Recorded with an empty key.
    void NotifyAll(std::int32_t notificationId, const std::wstring& text) override
    {
        notifications.push_back({L"", notificationId, text});
    }

    std::vector<Notification> notifications;
};

// A parameter of one unsigned byte, enough to exercise what every primitive parameter shares.
class TestByteParameter : public CPrimitiveParameter {
public:
    TestByteParameter(const std::wstring& name, IVirtualMemory* store, std::int32_t id)
        : CPrimitiveParameter(name, store, id)
    {
        SetValueType(EUInt8);
        SetValueWrapper(std::make_unique<CUInt8ValueWrapper>(EUInt8, id, store));
    }

    void ApplyDefaultValue() override {}
    std::wstring GetEngineeringValue() const override { return GetValueWrapper()->GetText(); }
    // Refuses any text and leaves the error untouched; tests set the value with SetValue or device
    // bytes instead.
    bool SetFromEngineeringValue(const std::wstring&, std::wstring&) override { return false; }

    void SetValue(std::uint8_t value) { GetValueWrapper()->SetUInt8(value); }
    std::uint8_t GetValue() const { return GetValueWrapper()->GetUInt8(); }
};
