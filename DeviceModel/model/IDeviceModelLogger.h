// The device model's logger: every entry carries the context ">>DeviceModel<<".
#pragma once

#include <string>

class IDeviceModelLogger {
public:
    virtual ~IDeviceModelLogger() = default;

    // Severity 0 error, 1 warning, 2 information, 3 and any other value trace.
    virtual void Log(int severity, const std::wstring& description, const std::wstring& text) = 0;
    // Log with severity 2.
    virtual void LogInfo(const std::wstring& description, const std::wstring& text) = 0;
};
