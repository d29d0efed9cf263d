/*
 * Reads a number's range limits as texts, without converting or comparing them.
 */
#include "ui/edit/NumericParameterDescriptor.h"

#include "platform/com/ComError.h"

CNumericParameterDescriptor::CNumericParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId,
                                                         IParameterAccess* access, const std::wstring& description)
    : CParameterDescriptor(access, parameterId)
{
    Initialize(dataSet, description);
}

void CNumericParameterDescriptor::LoadOwnPart(const XmlNode& controlData)
{
    try {
        m_max = ReadText(controlData, L"./@max");
        m_min = ReadText(controlData, L"./@min");
    } catch (const _com_error&) {
        // A COM error in either read clears both, so a maximum already read is not kept when the
        // minimum fails.
        m_max.clear();
        m_min.clear();
    }
}
