#include "DeviceModel/parameters/RuntimeServices.h"

// The process-wide language table and logger are not part of the runtime support yet: until
// they are, no key has a text (the marker stands in, as for any missing key) and log entries
// are dropped.

std::wstring TranslateText(const std::wstring& key)
{
    return L"##" + key;
}

bool HasTranslation(const std::wstring&)
{
    return false;
}

void WriteLog(int, const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&)
{
}
