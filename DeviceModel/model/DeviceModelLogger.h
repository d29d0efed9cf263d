// The device model's logger over the process-wide logger.
#pragma once

#include "DeviceModel/model/IDeviceModelLogger.h"

class CDeviceModelLogger : public IDeviceModelLogger {
public:
    CDeviceModelLogger();
    ~CDeviceModelLogger() override;

    void Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& text) override;
    bool Keeps(DeviceModelSeverity severity) const override;
    void LogInfo(const std::wstring& description, const std::wstring& text) override;

    // The process logger's level for a severity: error 1, warning 2, information 3, trace and
    // anything else 4. Library trace (5) is never produced here.
    static int LevelOfSeverity(DeviceModelSeverity severity);
};
