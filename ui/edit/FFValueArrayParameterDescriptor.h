// A value array's descriptor: the common texts, the element and value types and the elements.
// This DTM never describes a value array; other DTMs on the same controls do.
#pragma once

#include <vector>

#include "ui/edit/ParameterDescriptor.h"

struct FFArrayElement {
    std::wstring index;
    std::wstring value;
    std::wstring description;
};

class CFFValueArrayParameterDescriptor : public CParameterDescriptor {
public:
    CFFValueArrayParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId, IParameterAccess* access,
                                     const std::wstring& description);
    const std::wstring& GetElementType() const { return m_elementType; }
    const std::wstring& GetElementValueType() const { return m_elementValueType; }
    const std::vector<FFArrayElement>& GetElements() const { return m_elements; }
    const std::wstring& GetDescription() const { return m_description; }
    std::int32_t GetDataSet() const { return m_dataSet; }

protected:
    void LoadOwnPart(const XmlNode& controlData) override;

private:
    std::wstring m_elementType;
    std::wstring m_elementValueType;
    std::vector<FFArrayElement> m_elements;
    const std::wstring m_description;
    const std::int32_t m_dataSet;
};
