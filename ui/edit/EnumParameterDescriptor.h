// An enumeration's or index's descriptor: the common texts, the index of the current choice and
// the choices (caption, help text and value) in document order and by value.
#pragma once

#include <map>
#include <vector>

#include "ui/edit/ParameterDescriptor.h"

struct EnumChoice {
    std::wstring caption;
    std::wstring tooltip;
    std::uint32_t value = 0;
};

class CEnumParameterDescriptor : public CParameterDescriptor {
public:
    CEnumParameterDescriptor(std::int32_t dataSet, std::uint32_t parameterId, IParameterAccess* access,
                             const std::wstring& description);
    std::uint32_t GetSelectedIndex() const { return m_selectedIndex; }
    const std::vector<EnumChoice>& GetChoices() const { return m_choices; }
    const std::map<std::uint32_t, std::wstring>& GetCaptions() const { return m_captions; }
    const std::map<std::uint32_t, std::wstring>& GetTooltips() const { return m_tooltips; }
    const std::wstring& GetDescription() const { return m_description; }
    // The caption of the choice the current value names; empty when none has it. A value that
    // is not a decimal number raises the conversion's error.
    std::wstring GetCurrentChoice() const;

protected:
    // Any error ends the load quietly, keeping what was read until then.
    void LoadOwnPart(const XmlNode& controlData) override;

private:
    std::uint32_t m_selectedIndex = 0;
    std::map<std::uint32_t, std::wstring> m_captions;
    std::map<std::uint32_t, std::wstring> m_tooltips;
    std::vector<EnumChoice> m_choices;
    const std::wstring m_description;
};
