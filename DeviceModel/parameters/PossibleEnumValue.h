// One listed value of an enumeration, or one listed bit of a bit enumeration, with its label
// and help keys and, for bits, a status code from 0 to 7.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPossibleEnumValue {
public:
    CPossibleEnumValue(std::uint32_t value, std::wstring label, std::wstring help, std::int32_t status = 0)
        : value_(value), help_(std::move(help)), label_(std::move(label)), status_(status)
    {
    }

    std::uint32_t GetValue() const { return value_; }
    const std::wstring& GetLabel() const { return label_; }
    const std::wstring& GetHelp() const { return help_; }
    std::int32_t GetStatus() const { return status_; }
    void SetStatus(std::int32_t status) { status_ = status; }

private:
    std::uint32_t value_;
    std::wstring help_;
    std::wstring label_;
    std::int32_t status_;
};

// The label of an entry that no listed value has.
inline constexpr const wchar_t* kUnknownValue = L"UNKNOWN_VALUE";

// The listed values of an enumeration or the listed bits of a bit enumeration, each narrowed
// to the parameter's width when it is added.
//
// A device type's lists are the same for every DTM of the type, so a list can share entries
// built once (Share); the first change to a shared list makes it a private copy first.
class CPossibleEnumValueList {
public:
    using Entries = std::vector<std::unique_ptr<CPossibleEnumValue>>;

    explicit CPossibleEnumValueList(std::uint32_t mask = 0xFFFFFFFFu) : mask_(mask) {}

    void SetMask(std::uint32_t mask) { mask_ = mask; }
    std::uint32_t GetMask() const { return mask_; }
    void Add(std::uint32_t value, const std::wstring& label, const std::wstring& help);
    void Clear();
    std::int32_t GetCount() const { return static_cast<std::int32_t>(Read().size()); }
    // False, and value untouched, for a position outside the list.
    bool GetValue(std::int32_t index, std::uint32_t& value) const;
    // The first entry with exactly that value, or null.
    const CPossibleEnumValue* Find(std::uint32_t value) const;
    // As Find, for a change: a shared list becomes this list's own first.
    CPossibleEnumValue* FindToChange(std::uint32_t value);
    // The position of the first entry with the value, or -1.
    std::int32_t IndexOf(std::uint32_t value) const;
    // The label or help key of the first entry with the value, else "UNKNOWN_VALUE".
    std::wstring GetLabel(std::uint32_t value) const;
    std::wstring GetHelp(std::uint32_t value) const;
    const Entries& GetEntries() const { return Read(); }

    // Uses the given entries (already narrowed to this list's mask) in place of its own.
    void Share(std::shared_ptr<const Entries> entries);
    // Entries narrowed to the mask, for lists to share.
    template <class Rows>
    static std::shared_ptr<const Entries> Build(std::uint32_t mask, const Rows& rows)
    {
        CPossibleEnumValueList list(mask);
        for (const auto& row : rows) list.Add(row.value, row.label, row.help);
        return std::make_shared<const Entries>(std::move(list.own_));
    }

private:
    const Entries& Read() const { return shared_ ? *shared_ : own_; }
    // Copies shared entries into the list's own.
    void Unshare();

    std::uint32_t mask_;
    Entries own_;
    std::shared_ptr<const Entries> shared_;
};
