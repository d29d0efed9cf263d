// One entry of a choice list: the text shown, the value text the DTM knows it by, and whether it
// is the empty entry (no value chosen).
#pragma once

#include <string>

class CChoice {
public:
    CChoice() = default;
    explicit CChoice(bool empty) : m_empty(empty) {}
    CChoice(std::wstring displayText, std::wstring valueText, bool empty = false);

    const std::wstring& GetDisplayText() const { return m_displayText; }
    const std::wstring& GetValueText() const { return m_valueText; }
    const std::wstring& GetValue() const { return m_valueText; }
    bool IsEmpty() const { return m_empty; }

private:
    std::wstring m_displayText;
    std::wstring m_valueText;
    bool m_empty = true;
};
