#include "DeviceModel/model/DeviceModelLogger.h"

#include "dtm/runtime/logging/RuntimeLog.h"

namespace {
constexpr const wchar_t* kContext = L">>DeviceModel<<";
}

CDeviceModelLogger::CDeviceModelLogger()
{
    LogInfo(L"Device Model Logger created.", L"");
}

CDeviceModelLogger::~CDeviceModelLogger()
{
    try {
        LogInfo(L"Device Model Logger terminated.", L"");
    } catch (...) {
        // Nothing may leave a destructor; a lost last line is acceptable.
    }
}

int CDeviceModelLogger::LevelOfSeverity(DeviceModelSeverity severity)
{
    switch (severity) {
    case DeviceModelSeverity::Error: return 1;
    case DeviceModelSeverity::Warning: return 2;
    case DeviceModelSeverity::Information: return 3;
    default: return 4;
    }
}

bool CDeviceModelLogger::Keeps(DeviceModelSeverity severity) const { return IsRuntimeLogged(LevelOfSeverity(severity)); }

void CDeviceModelLogger::Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& text)
{
    // The model logs its progress at every start; the texts are only made for a level the log keeps.
    if (!Keeps(severity)) return;
    RuntimeLog(LevelOfSeverity(severity), _bstr_t(kContext), _bstr_t(), _bstr_t(description), _bstr_t(text));
}

void CDeviceModelLogger::LogInfo(const std::wstring& description, const std::wstring& text)
{
    Log(DeviceModelSeverity::Information, description, text);
}
