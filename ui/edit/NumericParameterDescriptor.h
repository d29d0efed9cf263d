// A number's descriptor: the common texts and its range limits as texts.
#pragma once

#include "ui/edit/ParameterDescriptor.h"

class CNumericParameterDescriptor : public CParameterDescriptor {
public:
    // An empty description makes the descriptor fetch its own from the data set.
    CNumericParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId, IParameterAccess* access,
                                const std::wstring& description);
    // Empty when the DTM gives no limit.
    const std::wstring& GetMin() const { return m_min; }
    const std::wstring& GetMax() const { return m_max; }

protected:
    void LoadOwnPart(const XmlNode& controlData) override;

private:
    std::wstring m_min;
    std::wstring m_max;
};
