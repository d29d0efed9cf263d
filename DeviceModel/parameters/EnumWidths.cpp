/*
 * Reads typed text as a base-10 number and widens the result to the 32-bit type that
 * CEnumParameter's reader pointer returns.
 */
#include "DeviceModel/parameters/EnumWidths.h"

#include "dtm/runtime/text/Conversions.h"

namespace EnumWidths {

std::uint32_t ReadByte(const std::wstring& text)
{
    return CConversions::to_byte(_bstr_t(text), 10);
}

std::uint32_t ReadUnsignedShort(const std::wstring& text)
{
    return CConversions::to_unsigned_short(_bstr_t(text), 10);
}

std::uint32_t ReadUnsignedLong(const std::wstring& text)
{
    return CConversions::to_unsigned_long(_bstr_t(text), 10);
}

}  // namespace EnumWidths
