// The device model's logger over the process-wide logger.
#pragma once

#include "DeviceModel/model/IDeviceModelLogger.h"

class CDeviceModelLogger : public IDeviceModelLogger {
public:
    CDeviceModelLogger();
    ~CDeviceModelLogger() override;

    void Log(int severity, const std::wstring& description, const std::wstring& text) override;
    void LogInfo(const std::wstring& description, const std::wstring& text) override;

    // The process logger's level for a severity: 0 error (1), 1 warning (2), 2 information (3),
    // anything else trace (4). Library trace (5) is never produced here.
    static int LevelOfSeverity(int severity);
};
