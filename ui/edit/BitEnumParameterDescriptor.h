// A bit enumeration's descriptor: the common texts and the bit entries (label, help text and
// mask) in document order and by mask.
#pragma once

#include <map>

#include "ui/controls/BitEnumerator.h"
#include "ui/edit/ParameterDescriptor.h"

class CBitEnumParameterDescriptor : public CParameterDescriptor {
public:
    // A mask that is not a decimal number raises the conversion's error.
    CBitEnumParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId, IParameterAccess* access,
                                const std::wstring& description);
    const CBitEnumeratorList& GetBitEnumerators() const { return m_bitEnumerators; }
    const std::map<std::uint32_t, std::wstring>& GetLabels() const { return m_labels; }
    const std::map<std::uint32_t, std::wstring>& GetTooltips() const { return m_tooltips; }

protected:
    void LoadOwnPart(const XmlNode& controlData) override;

private:
    std::map<std::uint32_t, std::wstring> m_labels;
    std::map<std::uint32_t, std::wstring> m_tooltips;
    CBitEnumeratorList m_bitEnumerators;
};
