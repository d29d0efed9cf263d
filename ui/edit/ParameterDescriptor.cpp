/*
 * Fetches a parameter's XML description from the DTM and loads its ControlData attributes into the
 * common fields. Construction ends in Initialize and later updates come through Refresh; both lead
 * to Load, which hands the same element to the concrete class for its own part. Refused DTM calls
 * raise COM errors, while text that cannot be used leaves the fields alone.
 */
#include "ui/edit/ParameterDescriptor.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <utility>

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Names must be in lower case here, because the lookup lowers only the incoming name: "EUInt8"
// becomes "euint8" and gives 10.
constexpr std::pair<const wchar_t*, std::int32_t> kValueTypeNames[] = {
    {L"euint8", 10},        {L"euint16", 11},
    {L"euint24", 12},       {L"euint32", 13},
    {L"eint8", 18},         {L"eint16", 19},
    {L"eint24", 20},        {L"eint32", 21},
    {L"efloat", 50},        {L"edouble", 51},
    {L"eenum8", 60},        {L"eenum16", 61},
    {L"eenum24", 62},       {L"eenum32", 63},
    {L"ebitenum8", 70},     {L"ebitenum16", 71},
    {L"ebitenum24", 72},    {L"ebitenum32", 73},
    {L"epackedascii", 80},  {L"eascii", 81},
    {L"ebitstring", 82},    {L"edate", 90},
    {L"etime", 91},         {L"effvisible", 100},
    {L"efftimevalue", 101}, {L"effdateandtime", 102},
    {L"effduration", 103},  {L"effvaluearray", 104},
    {L"eboolean", 110},     {L"eindex8", 40},
    {L"eindex16", 41},      {L"eindex24", 42},
    {L"eindex32", 43},      {L"eunknownvaluetype", 0},
};

}  // namespace

std::int32_t ParseValueType(const std::wstring& name)
{
    std::wstring lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    for (const auto& [text, code] : kValueTypeNames)
        if (lower == text) return code;
    throw std::runtime_error("Can't convert the passed string to EValueType");
}

std::int32_t ParseValueTypeOrUnknown(const std::wstring& name)
{
    // An absent attribute arrives as an empty name, matches no entry and so ends as 0, the same
    // code "eunknownvaluetype" has.
    try {
        return ParseValueType(name);
    } catch (const std::exception&) {
        return ValueType::Unknown;
    }
}

std::wstring FetchParameterDescription(IParameterAccess* access, std::int32_t dataSet, std::uint32_t parameterId,
                                       std::int32_t* kind)
{
    if (!access) _com_issue_error(E_POINTER);
    LONG reported = 0;
    BSTR description = nullptr;
    const HRESULT hr =
        access->GetParameterDescription(dataSet, static_cast<LONG>(parameterId), &reported, &description);
    // Copied and freed before the result is checked, so a string that comes with a failed call is
    // released too.
    const std::wstring text = BstrText(description);
    SysFreeString(description);
    if (FAILED(hr)) _com_issue_error(hr);
    if (kind) *kind = reported;
    return text;
}

XmlNode SelectControlData(const std::wstring& description)
{
    const XmlDocument document = CreateXmlDocument(description);
    if (!document) return nullptr;
    try {
        return document.selectSingleNode(L"//ControlData");
    } catch (const _com_error&) {
        return nullptr;
    }
}

CParameterDescriptor::CParameterDescriptor(IParameterAccess* access, std::uint32_t parameterId)
    : m_access(access), m_parameterId(parameterId)
{
}

void CParameterDescriptor::Refresh(std::int32_t dataSet)
{
    // The fetch finishes before Load starts, so a refused call leaves the old texts in place.
    Load(FetchParameterDescription(m_access.get(), dataSet, m_parameterId));
}

// Must run from the concrete constructor: Load calls the pure virtual LoadOwnPart, which cannot be
// dispatched while the base is still under construction.
void CParameterDescriptor::Initialize(std::int32_t dataSet, const std::wstring& description)
{
    if (description.empty())
        Refresh(dataSet);
    else
        Load(description);
}

void CParameterDescriptor::Load(const std::wstring& description)
{
    const XmlNode controlData = SelectControlData(description);
    if (!controlData) return;
    // Texts stay as the DTM wrote them: no narrowing on the way in.
    m_label = ReadText(controlData, L"./@label");
    m_unit = ReadText(controlData, L"./@unit");
    m_name = ReadText(controlData, L"./@name");
    m_value = ReadText(controlData, L"./@value");
    m_tooltip = ReadText(controlData, L"./@tooltip");
    m_valueType = ParseValueTypeOrUnknown(ReadText(controlData, L"./@valueType"));
    // Comes last because the concrete part may read the common fields; the string descriptor takes
    // its packed flag from the value type set just above.
    LoadOwnPart(controlData);
}

std::wstring CParameterDescriptor::ReadText(const XmlNode& controlData, const std::wstring& xpath)
{
    return GetXmlNodeValue(controlData, xpath, L"");
}
