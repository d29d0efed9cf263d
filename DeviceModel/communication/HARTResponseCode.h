// A response code a HART command may answer with: its value, its HART classification and the
// text key of its description.
#pragma once

#include <cstdint>
#include <string>

enum EResponseCodeType : std::int32_t {
    EResponseSuccess = 0,
    EResponseMiscWarning = 1,
    EResponseDataEntryWarning = 2,
    EResponseDataEntryError = 3,
    EResponseModeError = 4,
    EResponseProcessError = 5,
    EResponseMiscError = 6,
};

class CHARTResponseCode {
public:
    CHARTResponseCode(std::int32_t code, std::int32_t type, std::wstring description, std::wstring help = {})
        : code_(code), type_(type), description_(std::move(description)), help_(std::move(help))
    {
    }
    virtual ~CHARTResponseCode() = default;

    std::int32_t GetCode() const { return code_; }
    std::int32_t GetType() const { return type_; }
    // A text key, translated by whoever shows it.
    const std::wstring& GetDescription() const { return description_; }
    const std::wstring& GetHelp() const { return help_; }

private:
    std::int32_t code_;
    std::int32_t type_;
    std::wstring description_;
    std::wstring help_;
};
