/*
 * Keeps one device value within a list of entries and turns the user's text into it. The
 * constructors of the width classes supply the wrapper, the mask and the text reader, and
 * SetFromEngineeringValue calls that reader without a null test, so SetWidth must have run first.
 * User text passes the reader, then the list check, then SetValue; a default or a typed write
 * reaches SetValue without the list check.
 */
#include "DeviceModel/parameters/EnumParameter.h"

#include <algorithm>

#include "DeviceModel/parameters/ParameterTexts.h"

CEnumParameter::CEnumParameter(std::wstring name, IVirtualMemory* store, std::int32_t id)
    : CPrimitiveParameter(std::move(name), store, id)
{
    SetTransmittedAsStored(false);
}

// The virtual call resolves to this class's ClearPossibleValues here, since any derived part is
// already destroyed; an override would not run.
CEnumParameter::~CEnumParameter()
{
    ClearPossibleValues();
}

void CEnumParameter::SetWidth(std::uint32_t mask, std::uint32_t (*read)(const std::wstring&))
{
    entries_.SetMask(mask);
    read_ = read;
}

void CEnumParameter::ApplyDefaultValue()
{
    std::uint32_t first = 0;
    if (hasDefault_) {
        // Narrowing first lets a default too wide for the parameter be stored cut down instead of
        // refused: with mask 0xFF, 0x1FF is written as 0xFF.
        SetValue(defaultValue_ & entries_.GetMask());
    } else if (entries_.GetValue(0, first)) {
        SetValue(first);
    }
}

bool CEnumParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    if (text.empty()) {
        errorText = ParameterTexts::kEnumEmpty.Text();
        return false;
    }
    // The block covers the reader and the write, so a std::exception from either becomes the same
    // error text. The list check stands before SetValue so that an unlisted number leaves the
    // stored value alone.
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

bool CEnumParameter::IsPossibleValue(std::uint32_t value) const
{
    return entries_.Find(value) != nullptr;
}

std::int32_t CEnumParameter::GetCurrentIndex() const
{
    // Index 0 therefore means either a match on the first entry or an unlisted value;
    // IsPossibleValue tells the two apart.
    return std::max(entries_.IndexOf(GetCurrentValue()), 0);
}

// Only records the default; ApplyDefaultValue narrows and writes it. The separate flag makes 0 a
// usable default.
void CEnumParameter::SetDefaultValue(std::uint32_t value)
{
    defaultValue_ = value;
    hasDefault_ = true;
}

void CEnumParameter::AddPossibleValue(std::uint32_t value, const std::wstring& label, const std::wstring& help)
{
    entries_.Add(value, label, help);
}

bool CEnumParameter::GetPossibleValue(std::int32_t index, std::uint32_t& value) const
{
    return entries_.GetValue(index, value);
}

std::wstring CEnumParameter::GetValueLabel(std::uint32_t value) const
{
    // With mask 0xFFFF, 0x10002 gets the label of 2.
    return entries_.GetLabel(value & entries_.GetMask());
}

std::wstring CEnumParameter::GetValueHelp(std::uint32_t value) const
{
    return entries_.GetHelp(value & entries_.GetMask());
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
