/*
 * Keeps sub-menus and element records in the order they were added and hands them out as plain
 * pointers, which the menu still owns.
 */
#include "DeviceModel/ui/MenuItemBase.h"

CMenuItemBase::CMenuItemBase(std::int32_t id, IMenuItem* parent, const std::wstring& label, std::uint8_t visible)
    : m_id(id), m_parent(parent), m_label(label), m_visible(visible)
{
}

void CMenuItemBase::AddChild(std::unique_ptr<IMenuItem> item)
{
    m_children.push_back(std::move(item));
}

void CMenuItemBase::AddElement(std::unique_ptr<CMenuElement> element)
{
    m_elements.push_back(std::move(element));
}

IMenuItem* CMenuItemBase::GetChild(std::size_t index) const
{
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

// Searches this menu only, not its sub-menus, and returns the first match, so of two elements with
// id 0 the later one is never found.
CMenuElement* CMenuItemBase::FindElement(std::int32_t id) const
{
    for (const auto& element : m_elements) {
        if (element->id == id) return element.get();
    }
    return nullptr;
}

CMenuElement* CMenuItemBase::GetElement(std::size_t index) const
{
    return index < m_elements.size() ? m_elements[index].get() : nullptr;
}
