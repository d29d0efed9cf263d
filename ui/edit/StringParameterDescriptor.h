// A text's descriptor: the common texts, whether the text is packed ASCII and its longest length.
#pragma once

#include "ui/edit/ParameterDescriptor.h"

class CStringParameterDescriptor : public CParameterDescriptor {
public:
    CStringParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId, IParameterAccess* access,
                               const std::wstring& description);
    bool IsPacked() const { return m_packed; }
    // -1 when the DTM gives no length, or one that is not a number.
    std::int32_t GetMaxLength() const { return m_maxLength; }

protected:
    void LoadOwnPart(const XmlNode& controlData) override;

private:
    bool m_packed = false;
    std::int32_t m_maxLength = -1;
};
