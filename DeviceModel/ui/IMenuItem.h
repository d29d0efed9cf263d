// A node of a menu tree: a menu with its sub-menus and the elements of its view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DeviceModel/ui/MenuElement.h"

// One node of the menu tree that CMenuBuilder fills and later walks to write layouts. A parent
// takes over its children and elements through unique_ptr, while GetParent returns a plain pointer
// used for climbing back up.
class IMenuItem {
public:
    virtual ~IMenuItem() = default;

    virtual void AddChild(std::unique_ptr<IMenuItem> item) = 0;
    virtual void AddElement(std::unique_ptr<CMenuElement> element) = 0;
    virtual void AddFlags(std::int32_t flags) = 0;
    // Bits matched against a user's mask; 0 means no rights of its own, which CMenuBuilder fills
    // in when a top-level menu closes.
    virtual std::int32_t GetFlags() const = 0;
    virtual std::int32_t GetId() const = 0;
    virtual IMenuItem* GetParent() const = 0;
    virtual const std::wstring& GetLabel() const = 0;
    virtual void SetLabel(const std::wstring& label) = 0;
    virtual std::uint8_t IsVisible() const = 0;
    virtual void SetVisible(std::uint8_t visible) = 0;
    virtual std::size_t GetChildCount() const = 0;
    // None outside 0 .. count-1.
    virtual IMenuItem* GetChild(std::size_t index) const = 0;
    virtual std::size_t GetElementCount() const = 0;
    virtual CMenuElement* FindElement(std::int32_t id) const = 0;
    virtual CMenuElement* GetElement(std::size_t index) const = 0;
    virtual void SetDoubleColumn(std::int32_t doubleColumn) = 0;
    // CMenuBuilder places controls by row and column at the value 1.
    virtual std::int32_t GetDoubleColumn() const = 0;
    virtual void SetVerticalDivider(std::uint8_t divider) = 0;
    virtual std::uint8_t GetVerticalDivider() const = 0;
    virtual void SetHelpContextId(std::int32_t id) = 0;
    virtual std::int32_t GetHelpContextId() const = 0;
};
