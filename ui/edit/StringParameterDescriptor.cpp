/*
 * Adds the packed flag and length limit to the common texts, on construction and on each refresh.
 */
#include "ui/edit/StringParameterDescriptor.h"

#include <stdexcept>

#include "ui/edit/Conversions.h"

CStringParameterDescriptor::CStringParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId,
                                                       IParameterAccess* access, const std::wstring& description)
    : CParameterDescriptor(access, parameterId)
{
    Initialize(dataSet, description);
}

void CStringParameterDescriptor::LoadOwnPart(const XmlNode& controlData)
{
    m_packed = GetValueType() == ValueType::PackedAscii;
    try {
        m_maxLength = StringToLong(ReadText(controlData, L"./@stringLength"), 10);
    } catch (const std::exception&) {
        // Set again rather than left alone, so a refresh without a usable length drops the earlier
        // limit.
        m_maxLength = -1;
    }
}
