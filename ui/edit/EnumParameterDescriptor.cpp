/*
 * Reads an enumeration parameter's choices from its XML description and finds the caption that
 * belongs to the current value.
 */
#include "ui/edit/EnumParameterDescriptor.h"

#include <stdexcept>

#include "platform/com/ComError.h"
#include "platform/xml/XmlNodeList.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/UIUtilities.h"

CEnumParameterDescriptor::CEnumParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId,
                                                   IParameterAccess* access, const std::wstring& description)
    : CParameterDescriptor(access, parameterId), m_description(description)
{
    // Runs in this constructor's body, when the maps exist and virtual calls reach this class.
    Initialize(dataSet, description);
}

std::wstring CEnumParameterDescriptor::GetCurrentChoice() const
{
    // With a choice tagged 3 and captioned "Low", the value "3" gives "Low"; a value no choice
    // carries gives an empty text.
    const auto found = m_captions.find(StringToUInt(GetValue(), 10));
    return found == m_captions.end() ? std::wstring() : found->second;
}

void CEnumParameterDescriptor::LoadOwnPart(const XmlNode& controlData)
{
    m_captions.clear();
    m_tooltips.clear();
    m_choices.clear();
    try {
        m_selectedIndex = StringToUInt(GetXmlNodeValue(controlData, L"./@selectedIndex", L"0"), 10);
        const XmlNode collection = controlData.selectSingleNode(L"//ChoiceCollection");
        if (!collection) return;
        for (const XmlNode& choice : collection.selectNodes(L"Choice")) {
            EnumChoice entry{ReadText(choice, L"./@caption"), ReadText(choice, L"./@tooltip"), 0};
            entry.value = StringToULong(ReadText(choice, L"./@tag"), 10);
            // For a repeated tag the maps keep the last caption and tooltip, while m_choices keeps
            // both entries in document order.
            m_captions[entry.value] = entry.caption;
            m_tooltips[entry.value] = entry.tooltip;
            m_choices.push_back(std::move(entry));
        }
    } catch (const std::exception&) {
    } catch (const _com_error&) {
    }
}
