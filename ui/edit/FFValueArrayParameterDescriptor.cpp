/*
 * Reads a value array's type texts and its elements, in document order, from the parameter's XML.
 */
#include "ui/edit/FFValueArrayParameterDescriptor.h"

#include "platform/xml/XmlNodeList.h"

CFFValueArrayParameterDescriptor::CFFValueArrayParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId,
                                                                   IParameterAccess* access,
                                                                   const std::wstring& description)
    : CParameterDescriptor(access, parameterId), m_description(description), m_dataSet(dataSet)
{
    // Runs in this body because a virtual call made during the base constructor would not reach
    // this class's LoadOwnPart.
    Initialize(dataSet, description);
}

void CFFValueArrayParameterDescriptor::LoadOwnPart(const XmlNode& controlData)
{
    m_elements.clear();
    // The leading slashes search from the document root, not from controlData; without a match the
    // list stays empty.
    const XmlNode array = controlData.selectSingleNode(L"//FFValueArray");
    if (!array) return;
    m_elementType = ReadText(array, L"./@elementType");
    m_elementValueType = ReadText(array, L"./@valueType");
    for (const XmlNode& element : array.selectNodes(L"ArrayElement"))
        m_elements.push_back(
            {ReadText(element, L"./@index"), ReadText(element, L"./@value"), ReadText(element, L"./@description")});
}
