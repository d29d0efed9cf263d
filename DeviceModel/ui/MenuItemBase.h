// A menu of a menu tree; owns its sub-menus and element records.
#pragma once

#include <vector>

#include "DeviceModel/ui/IMenuItem.h"

// Adding an item or element hands it over to the menu; the pointers that GetChild, GetElement and
// FindElement return are only borrowed. Nothing here removes an entry, so an index and the pointer
// it gives stay good for as long as the menu lives.
class CMenuItemBase : public IMenuItem {
public:
    CMenuItemBase(std::int32_t id, IMenuItem* parent, const std::wstring& label, std::uint8_t visible);

    void AddChild(std::unique_ptr<IMenuItem> item) override;
    void AddElement(std::unique_ptr<CMenuElement> element) override;
    // Flags only accumulate: adding 1 and then 4 leaves 5, and no method of this class clears a
    // bit.
    void AddFlags(std::int32_t flags) override { m_flags |= flags; }
    std::int32_t GetFlags() const override { return m_flags; }
    std::int32_t GetId() const override { return m_id; }
    IMenuItem* GetParent() const override { return m_parent; }
    const std::wstring& GetLabel() const override { return m_label; }
    void SetLabel(const std::wstring& label) override { m_label = label; }
    std::uint8_t IsVisible() const override { return m_visible; }
    void SetVisible(std::uint8_t visible) override { m_visible = visible; }
    std::size_t GetChildCount() const override { return m_children.size(); }
    IMenuItem* GetChild(std::size_t index) const override;
    std::size_t GetElementCount() const override { return m_elements.size(); }
    CMenuElement* FindElement(std::int32_t id) const override;
    CMenuElement* GetElement(std::size_t index) const override;
    void SetDoubleColumn(std::int32_t doubleColumn) override { m_doubleColumn = doubleColumn; }
    std::int32_t GetDoubleColumn() const override { return m_doubleColumn; }
    void SetVerticalDivider(std::uint8_t divider) override { m_verticalDivider = divider; }
    std::uint8_t GetVerticalDivider() const override { return m_verticalDivider; }
    void SetHelpContextId(std::int32_t id) override { m_helpContextId = id; }
    std::int32_t GetHelpContextId() const override { return m_helpContextId; }

private:
    std::int32_t m_id;
    // Borrowed, and fixed at construction. AddChild does not set it, so whoever builds an item
    // passes in the same menu that the item is then added to.
    IMenuItem* m_parent;
    std::wstring m_label;
    std::uint8_t m_visible;
    std::int32_t m_flags = 0;
    std::vector<std::unique_ptr<IMenuItem>> m_children;
    std::vector<std::unique_ptr<CMenuElement>> m_elements;
    std::int32_t m_doubleColumn = 0;
    std::uint8_t m_verticalDivider = 1;
    std::int32_t m_helpContextId = -1;
};
