// A menu whose view is a set of tab pages; it has no elements of its own.
#pragma once

#include "DeviceModel/ui/MenuItemBase.h"

class CTabContainerMenuItem : public CMenuItemBase {
public:
    using CMenuItemBase::CMenuItemBase;

    // A container's view is its pages, so an element added to it is dropped.
    void AddElement(std::unique_ptr<CMenuElement>) override {}
    virtual void AddPage(std::unique_ptr<IMenuItem> page);
    std::size_t GetPageCount() const { return m_pages.size(); }
    IMenuItem* GetPage(std::size_t index) const;

private:
    std::vector<std::unique_ptr<IMenuItem>> m_pages;
};
