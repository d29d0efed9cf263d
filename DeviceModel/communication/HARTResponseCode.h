// A response code a HART command may answer with: its value, its HART classification and the
// text key of its description.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceModel/parameters/KeptLanguageText.h"

enum EResponseCodeType : std::int32_t {
    EResponseSuccess = 0,
    EResponseMiscWarning = 1,
    EResponseDataEntryWarning = 2,
    EResponseDataEntryError = 3,
    EResponseModeError = 4,
    EResponseProcessError = 5,
    EResponseMiscError = 6,
};

// The data-entry, mode, process and miscellaneous error classes: the device did not carry out
// the command.
inline bool IsErrorResponseType(std::int32_t type)
{
    return type >= EResponseDataEntryError && type <= EResponseMiscError;
}

class CHARTResponseCode {
public:
    CHARTResponseCode(std::int32_t code, std::int32_t type, std::wstring description, std::wstring help = {})
        : code_(code), type_(type), description_(std::move(description)), help_(std::move(help))
    {
    }
    // A copy looks its description text up on its own.
    CHARTResponseCode(const CHARTResponseCode& other)
        : CHARTResponseCode(other.code_, other.type_, other.description_, other.help_)
    {
    }
    CHARTResponseCode& operator=(const CHARTResponseCode&) = delete;
    virtual ~CHARTResponseCode() = default;

    std::int32_t GetCode() const { return code_; }
    std::int32_t GetType() const { return type_; }
    // A text key, translated by whoever shows it.
    const std::wstring& GetDescription() const { return description_; }
    // The description in the current language, else the key itself. Shown with every answer,
    // so it is looked up once per language.
    std::wstring GetDescriptionText() const { return descriptionText_.Text(); }
    const std::wstring& GetHelp() const { return help_; }

private:
    std::int32_t code_;
    std::int32_t type_;
    std::wstring description_;
    std::wstring help_;
    // Keyed by description_, which never changes after construction.
    CKeptLanguageText descriptionText_{{description_.c_str(), description_.c_str()}};
};
