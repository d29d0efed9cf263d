// The device model's logger: every entry carries the context ">>DeviceModel<<".
#pragma once

#include <string>

// The severity of an entry; the detail trace (and any value beyond) is logged as trace.
enum class DeviceModelSeverity { Error = 0, Warning = 1, Information = 2, Trace = 3, DetailTrace = 4 };

class IDeviceModelLogger {
public:
    virtual ~IDeviceModelLogger() = default;

    virtual void Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& text) = 0;
    // Whether an entry of the severity would be kept, so that a caller can skip making its texts;
    // a logger that cannot tell keeps everything.
    virtual bool Keeps(DeviceModelSeverity) const { return true; }
    // Log with DeviceModelSeverity::Information.
    virtual void LogInfo(const std::wstring& description, const std::wstring& text) = 0;
};
