/*
 * Appends tab pages and looks them up, answering nullptr for an index past the end.
 */
#include "DeviceModel/ui/TabContainerMenuItem.h"

void CTabContainerMenuItem::AddPage(std::unique_ptr<IMenuItem> page)
{
    m_pages.push_back(std::move(page));
}

IMenuItem* CTabContainerMenuItem::GetPage(std::size_t index) const
{
    return index < m_pages.size() ? m_pages[index].get() : nullptr;
}
