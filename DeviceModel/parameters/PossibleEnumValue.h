// One listed value of an enumeration, or one listed bit of a bit enumeration, with its label
// and help keys and, for bits, a status code from 0 to 7.
#pragma once

#include <cstdint>
#include <string>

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
