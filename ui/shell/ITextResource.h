// Texts of a control by key: names as they stand, numbers as "UI_TEXT_" followed by the number.
#pragma once

#include <string>

class ITextResource {
public:
    virtual ~ITextResource() = default;
    virtual std::wstring GetTextByName(const std::wstring& key) = 0;
    virtual std::wstring GetTextById(unsigned long id) = 0;
};
