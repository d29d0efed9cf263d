/*
 * Converts between node text and typed VARIANT values, driven by one table that pairs each type
 * name with a VARTYPE. Find picks the entry, and FromText and ToText then work from its vt.
 * Strings and numbers go through the VARIANT conversions alone, while booleans and dates get extra
 * handling in both directions.
 */
#include "platform/xml/XmlDataType.h"

#include <cwchar>

#include "platform/com/ComError.h"

namespace quillon::xml {

namespace {

constexpr XmlDataType kTypes[] = {
    {L"string", VT_BSTR},   {L"number", VT_BSTR},   {L"uuid", VT_BSTR},      {L"uri", VT_BSTR},
    {L"char", VT_BSTR},     {L"int", VT_I4},        {L"i1", VT_I1},          {L"i2", VT_I2},
    {L"i4", VT_I4},         {L"i8", VT_I8},         {L"ui1", VT_UI1},        {L"ui2", VT_UI2},
    {L"ui4", VT_UI4},       {L"ui8", VT_UI8},       {L"r4", VT_R4},          {L"r8", VT_R8},
    {L"float", VT_R8},      {L"fixed.14.4", VT_R8}, {L"boolean", VT_BOOL},   {L"date", VT_DATE},
    {L"dateTime", VT_DATE}, {L"dateTime.tz", VT_DATE}, {L"time", VT_DATE},   {L"time.tz", VT_DATE},
};

// "2024-05-06T07:08:09.123+02:00" -> "2024-05-06T07:08:09", "07:08:09-02:00" -> "07:08:09":
// the date types keep seconds and drop a time zone, which the DATE value has no room for.
std::wstring WithoutZoneAndFraction(std::wstring text)
{
    // Only a time part has a fraction or zone; a date alone has its "-" between the fields.
    if (text.find(L':') == std::wstring::npos) return text;
    // The search for the cut starts behind the date, whose own "-" would match otherwise. In
    // "2024-05-06T07:08:09.123" the "T" is at 10, so the search starts at 11 and cuts at 19.
    std::size_t separator = text.find(L'T');
    if (separator == std::wstring::npos) separator = text.rfind(L' ');
    std::size_t time = separator == std::wstring::npos ? 0 : separator + 1;
    std::size_t cut = text.find_first_of(L".Z+-", time);
    if (cut != std::wstring::npos) text.erase(cut);
    return text;
}

std::wstring DateText(DATE date, std::wstring_view type)
{
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(date, &t)) throw _com_error(DISP_E_OVERFLOW);
    wchar_t buffer[32];
    // "dateTime" is not equal to "date" and does not start with "time", so it takes the last form;
    // "time.tz" takes the middle one.
    if (type == L"date")
        std::swprintf(buffer, 32, L"%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    else if (type.substr(0, 4) == L"time")
        std::swprintf(buffer, 32, L"%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    else
        std::swprintf(buffer, 32, L"%04u-%02u-%02uT%02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                      t.wSecond);
    return buffer;
}

}  // namespace

const XmlDataType* XmlDataType::Find(std::wstring_view name)
{
    for (const XmlDataType& type : kTypes)
        if (type.name == name) return &type;
    return nullptr;
}

_variant_t ConvertText(const std::wstring& text, VARTYPE vt)
{
    _variant_t value(text);
    if (vt != VT_BSTR) value.ChangeType(vt);
    return value;
}

_variant_t XmlDataType::FromText(const std::wstring& text) const
{
    // Text other than "1" and "0" falls through to ConvertText, which throws when it does not
    // convert.
    if (vt == VT_BOOL) {
        if (text == L"1") return _variant_t(true);
        if (text == L"0") return _variant_t(false);
    }
    return ConvertText(vt == VT_DATE ? WithoutZoneAndFraction(text) : text, vt);
}

std::wstring XmlDataType::ToText(const _variant_t& value) const
{
    _variant_t typed;
    // Converting into a second variant leaves the caller's value alone and makes boolVal or date
    // the member that is valid below.
    typed.ChangeType(vt, &value);
    if (vt == VT_BOOL) return typed.boolVal ? L"1" : L"0";
    if (vt == VT_DATE) return DateText(typed.date, name);
    return static_cast<_bstr_t>(typed).str();
}

}  // namespace quillon::xml
