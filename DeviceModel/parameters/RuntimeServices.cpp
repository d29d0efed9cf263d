#include "DeviceModel/parameters/RuntimeServices.h"

// The process-wide language table is not part of the runtime support yet: until it is, no key
// has a text (the marker stands in, as for any missing key).

std::wstring TranslateText(const std::wstring& key)
{
    return L"##" + key;
}

bool HasTranslation(const std::wstring&)
{
    return false;
}
