#include "dtm/HART/BusInformation.h"

#include "dtm/runtime/BaseException.h"

void CBusInformation::ReadFromXML(const _bstr_t& text)
{
    try {
        Parse(text);
    } catch (...) {
        throw ConvertCurrentException(FormatLocation(L"CBusInformation::ReadFromXML"));
    }
    m_modified = false;
}
