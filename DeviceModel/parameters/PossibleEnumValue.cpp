/*
 * Keeps a list of enumeration entries that reads either from entries of its own or from a block
 * shared with other lists. Lookups go through Read and IndexOf and leave that choice alone. Add
 * and a successful FindToChange call Unshare first, so that a change does not reach the other
 * lists. Clear and Share replace whatever the list held before.
 */
#include "DeviceModel/parameters/PossibleEnumValue.h"

void CPossibleEnumValueList::Add(std::uint32_t value, const std::wstring& label, const std::wstring& help)
{
    // Under a mask of 0xFF the value 0x1FF is stored as 0xFF. Lookups do not narrow their
    // argument, so Find(0x1FF) misses that entry.
    Unshare();
    own_.push_back(std::make_unique<CPossibleEnumValue>(value & mask_, label, help));
}

void CPossibleEnumValueList::Clear()
{
    shared_.reset();
    own_.clear();
}

void CPossibleEnumValueList::Share(std::shared_ptr<const Entries> entries)
{
    own_.clear();
    shared_ = std::move(entries);
}

void CPossibleEnumValueList::Unshare()
{
    if (!shared_) {
        return;
    }
    // The list's own entries are empty while it shares, so the copies take the same positions as
    // the shared ones.
    own_.reserve(shared_->size());
    for (const auto& entry : *shared_) {
        own_.push_back(std::make_unique<CPossibleEnumValue>(*entry));
    }
    shared_.reset();
}

bool CPossibleEnumValueList::GetValue(std::int32_t index, std::uint32_t& value) const
{
    const Entries& entries = Read();
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
        return false;
    }
    value = entries[static_cast<std::size_t>(index)]->GetValue();
    return true;
}

const CPossibleEnumValue* CPossibleEnumValueList::Find(std::uint32_t value) const
{
    const std::int32_t index = IndexOf(value);
    return index < 0 ? nullptr : Read()[static_cast<std::size_t>(index)].get();
}

CPossibleEnumValue* CPossibleEnumValueList::FindToChange(std::uint32_t value)
{
    const std::int32_t index = IndexOf(value);
    if (index < 0) {
        return nullptr;
    }
    // Searching first means a miss copies nothing, and since the copy keeps the order, the index
    // still points at the same entry.
    Unshare();
    return own_[static_cast<std::size_t>(index)].get();
}

std::int32_t CPossibleEnumValueList::IndexOf(std::uint32_t value) const
{
    const Entries& entries = Read();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index]->GetValue() == value) {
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
