#include "DeviceModel/parameters/EnumParameter.h"

#include "DeviceModel/parameters/ParameterTexts.h"

CEnumParameter::CEnumParameter(std::wstring name, IVirtualMemory* store, std::int32_t id)
    : CPrimitiveParameter(std::move(name), store, id)
{
    SetTransmittedAsStored(false);
}

CEnumParameter::~CEnumParameter()
{
    ClearPossibleValues();
}

void CEnumParameter::SetWidth(std::uint32_t mask, std::uint32_t (*read)(const std::wstring&))
{
    mask_ = mask;
    read_ = read;
}

void CEnumParameter::ApplyDefaultValue()
{
    if (hasDefault_) {
        SetValue(defaultValue_ & mask_);
    } else if (!entries_.empty()) {
        SetValue(entries_.front()->GetValue());
    }
}

bool CEnumParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    if (text.empty()) {
        errorText = ParameterTexts::kEnumEmpty.Text();
        return false;
    }
    try {
        const std::uint32_t value = read_(text);
        if (!IsPossibleValue(value)) {
            errorText = ParameterTexts::kEnumNotDefined.Text();
            return false;
        }
        SetValue(value);
    } catch (const std::exception&) {
        errorText = ParameterTexts::kEnumInvalid.Text();
        return false;
    }
    if (GetValueType() == EEnum8) {
        SetValueOrigin(EValueOriginText);
    }
    return true;
}

const CPossibleEnumValue* CEnumParameter::Find(std::uint32_t value) const
{
    for (const auto& entry : entries_) {
        if (entry->GetValue() == value) {
            return entry.get();
        }
    }
    return nullptr;
}

bool CEnumParameter::IsPossibleValue(std::uint32_t value) const
{
    return Find(value) != nullptr;
}

std::int32_t CEnumParameter::GetCurrentIndex() const
{
    const std::uint32_t value = GetCurrentValue();
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        if (entries_[index]->GetValue() == value) {
            return static_cast<std::int32_t>(index);
        }
    }
    return 0;
}

void CEnumParameter::SetDefaultValue(std::uint32_t value)
{
    defaultValue_ = value;
    hasDefault_ = true;
}

void CEnumParameter::AddPossibleValue(std::uint32_t value, const std::wstring& label, const std::wstring& help)
{
    entries_.push_back(std::make_unique<CPossibleEnumValue>(value & mask_, label, help));
}

bool CEnumParameter::GetPossibleValue(std::int32_t index, std::uint32_t& value) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return false;
    }
    value = entries_[static_cast<std::size_t>(index)]->GetValue();
    return true;
}

std::wstring CEnumParameter::GetValueLabel(std::uint32_t value) const
{
    const CPossibleEnumValue* entry = Find(value & mask_);
    return entry != nullptr ? entry->GetLabel() : kUnknownValue;
}

std::wstring CEnumParameter::GetValueHelp(std::uint32_t value) const
{
    const CPossibleEnumValue* entry = Find(value & mask_);
    return entry != nullptr ? entry->GetHelp() : kUnknownValue;
}

void CEnumParameter::SetValue(std::uint32_t value)
{
    GetValueWrapper()->SetUInt32(value);
}

void CEnumParameter::GetOptionLayout(bool& horizontal, std::int32_t& itemsPerLine) const
{
    horizontal = horizontal_;
    itemsPerLine = itemsPerLine_;
}

void CEnumParameter::SetOptionLayout(bool horizontal, std::int32_t itemsPerLine)
{
    horizontal_ = horizontal;
    itemsPerLine_ = itemsPerLine;
}
