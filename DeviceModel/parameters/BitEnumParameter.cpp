/*
 * Handles a parameter whose value is a set of bits. The number goes to the value wrapper, while
 * labels, helps and statuses of the single bits are kept in bits_; SetValue does not compare the
 * two, so it also takes bits that have no entry. SetWidth supplies the mask for the default value
 * and the function that reads texts, so it must come before ApplyDefaultValue and
 * SetFromEngineeringValue.
 */
#include "DeviceModel/parameters/BitEnumParameter.h"

#include <stdexcept>

#include "DeviceModel/parameters/ParameterTexts.h"

CBitEnumParameter::CBitEnumParameter(std::wstring name, IVirtualMemory* store, std::int32_t id)
    : CPrimitiveParameter(std::move(name), store, id)
{
    SetTransmittedAsStored(false);
}

CBitEnumParameter::~CBitEnumParameter()
{
    ClearPossibleValues();
}

void CBitEnumParameter::SetWidth(std::uint32_t mask, std::uint32_t (*read)(const std::wstring&))
{
    bits_.SetMask(mask);
    read_ = read;
}

void CBitEnumParameter::ApplyDefaultValue()
{
    // Masked here and not in SetDefaultValue, so the default may be set before the width: 0x1FF
    // under the mask 0xFF is applied as 0xFF.
    SetValue(hasDefault_ ? defaultValue_ & bits_.GetMask() : 0);
}

bool CBitEnumParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    if (text.empty()) {
        errorText = ParameterTexts::kEnumEmpty.Text();
        return false;
    }
    // The reader signals bad text by throwing. An exception from SetValue is caught as well and
    // gives the same error text.
    try {
        SetValue(read_(text));
    } catch (const std::exception&) {
        errorText = ParameterTexts::kEnumInvalid.Text();
        return false;
    }
    return true;
}

void CBitEnumParameter::SetDefaultValue(std::uint32_t value)
{
    defaultValue_ = value;
    hasDefault_ = true;
}

void CBitEnumParameter::AddPossibleValue(std::uint32_t bit, const std::wstring& label, const std::wstring& help)
{
    bits_.Add(bit, label, help);
}

bool CBitEnumParameter::GetPossibleValue(std::int32_t index, std::uint32_t& value) const
{
    return bits_.GetValue(index, value);
}

std::uint32_t CBitEnumParameter::GetPossibleValueAt(std::int32_t index) const
{
    std::uint32_t value = 0;
    // The lookup is the one of GetPossibleValue, but a bad index throws here instead of returning
    // false.
    if (!bits_.GetValue(index, value)) {
        throw std::runtime_error("Invalid index");
    }
    return value;
}

std::wstring CBitEnumParameter::GetValueLabel(std::uint32_t bit) const
{
    return bits_.GetLabel(bit);
}

std::wstring CBitEnumParameter::GetValueHelp(std::uint32_t bit) const
{
    return bits_.GetHelp(bit);
}

void CBitEnumParameter::SetBitStatus(std::uint32_t bit, std::int32_t status)
{
    // A bit without an entry is ignored; no entry is created for it.
    if (CPossibleEnumValue* entry = bits_.FindToChange(bit)) {
        entry->SetStatus(status);
    }
}

std::int32_t CBitEnumParameter::GetBitStatus(std::uint32_t bit) const
{
    const CPossibleEnumValue* entry = bits_.Find(bit);
    // A bit without an entry reports 2, which GetStatusName calls "error".
    return entry != nullptr ? entry->GetStatus() : 2;
}

void CBitEnumParameter::SetValue(std::uint32_t value)
{
    GetValueWrapper()->SetUInt32(value);
}

const wchar_t* CBitEnumParameter::GetStatusName(std::int32_t status)
{
    static constexpr const wchar_t* kNames[] = {L"ok",     L"warning",
                                                L"error",  L"normal",
                                                L"maintenance_required", L"out_of_specification",
                                                L"function_check",       L"failure"};
    // Numbers outside 0 to 7 are named "ok", so the index never leaves the table.
    return status >= 0 && status < 8 ? kNames[status] : kNames[0];
}
