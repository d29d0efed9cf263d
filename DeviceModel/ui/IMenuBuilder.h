// How device content builds the menu trees from which the controls get their navigation and
// pages: one tree per registered user interface, and a current menu to which every add
// operation appends.
#pragma once

#include <cstdint>
#include <string>

class IMenuBuilder {
public:
    virtual ~IMenuBuilder() = default;

    // A user interface under its ProgID with a new root menu, which becomes the current menu.
    virtual void AddUserInterface(const std::wstring& progId, std::uint8_t hide) = 0;
    virtual void AddParameter(std::int32_t parameterId, std::uint8_t visible, std::uint8_t readOnly,
                              std::uint8_t autoSize, std::int32_t helpContextId, std::int32_t controlWidth,
                              std::uint8_t instanceDatasetIcon) = 0;
    // A button of the method with that name.
    virtual void AddMethod(const std::wstring& methodName, std::uint8_t visible) = 0;
    virtual void AddCaption(const std::wstring& text, std::uint8_t visible) = 0;
    virtual void AddStaticText(const std::wstring& text, std::uint8_t visible) = 0;
    // A menu as the last child of the current menu, which it becomes; the label is a text key.
    virtual void OpenMenu(std::int32_t menuId, const std::wstring& name, const std::wstring& label,
                          std::uint8_t visible, std::int32_t helpContextId) = 0;
    // The parent of the current menu becomes the current menu.
    virtual void CloseMenu() = 0;
    // Both switch the current menu to two columns.
    virtual void AddColumnBreak() = 0;
    virtual void AddNewRow() = 0;
};
