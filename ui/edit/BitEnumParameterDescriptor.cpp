/*
 * Reads the bit entries of a parameter's XML description into an ordered list and two maps keyed
 * by mask.
 */
#include "ui/edit/BitEnumParameterDescriptor.h"

#include "platform/xml/XmlNodeList.h"
#include "ui/edit/Conversions.h"

CBitEnumParameterDescriptor::CBitEnumParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId,
                                                         IParameterAccess* access, const std::wstring& description)
    : CParameterDescriptor(access, parameterId)
{
    // Called here and not in the base constructor, where a virtual call would not reach this
    // class's LoadOwnPart.
    Initialize(dataSet, description);
}

void CBitEnumParameterDescriptor::LoadOwnPart(const XmlNode& controlData)
{
    m_labels.clear();
    m_tooltips.clear();
    m_bitEnumerators.Clear();
    // The leading slashes search the whole document, not just below controlData; the first list
    // found is used. Without one, everything stays empty.
    const XmlNode list = controlData.selectSingleNode(L"//BitEnumeratorList");
    if (!list) return;
    for (const XmlNode& entry : list.selectNodes(L"BitEnumerator")) {
        const std::wstring label = ReadText(entry, L"./@label");
        const std::wstring tooltip = ReadText(entry, L"./@tooltip");
        const std::uint32_t mask = StringToULong(ReadText(entry, L"./@value"), 10);
        // For a repeated mask the later label and tooltip replace the earlier ones in the maps,
        // while Add still runs for both.
        m_labels[mask] = label;
        m_tooltips[mask] = tooltip;
        m_bitEnumerators.Add(CBitEnumerator(label, tooltip, mask));
    }
}
