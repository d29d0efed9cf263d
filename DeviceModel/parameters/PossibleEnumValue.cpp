#include "DeviceModel/parameters/PossibleEnumValue.h"

void CPossibleEnumValueList::Add(std::uint32_t value, const std::wstring& label, const std::wstring& help)
{
    entries_.push_back(std::make_unique<CPossibleEnumValue>(value & mask_, label, help));
}

bool CPossibleEnumValueList::GetValue(std::int32_t index, std::uint32_t& value) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return false;
    }
    value = entries_[static_cast<std::size_t>(index)]->GetValue();
    return true;
}

CPossibleEnumValue* CPossibleEnumValueList::Find(std::uint32_t value) const
{
    const std::int32_t index = IndexOf(value);
    return index < 0 ? nullptr : entries_[static_cast<std::size_t>(index)].get();
}

std::int32_t CPossibleEnumValueList::IndexOf(std::uint32_t value) const
{
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        if (entries_[index]->GetValue() == value) {
            return static_cast<std::int32_t>(index);
        }
    }
    return -1;
}

std::wstring CPossibleEnumValueList::GetLabel(std::uint32_t value) const
{
    const CPossibleEnumValue* entry = Find(value);
    return entry != nullptr ? entry->GetLabel() : kUnknownValue;
}

std::wstring CPossibleEnumValueList::GetHelp(std::uint32_t value) const
{
    const CPossibleEnumValue* entry = Find(value);
    return entry != nullptr ? entry->GetHelp() : kUnknownValue;
}
