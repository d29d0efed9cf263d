// Leaves every item where the control factory put it; the scroll size covers them all.
#pragma once

#include <vector>

#include "ui/shell/ILayoutManager.h"

class CDummyLayout : public ILayoutManager {
public:
    void AddItem(ILayoutItem* item) override;
    void Arrange(POINT origin) override;
    void SetView(IApplicationViewLayout* view) override { m_view = view; }

private:
    std::vector<ILayoutItem*> m_items;
    // Never reset: a later arrangement only grows the extent.
    int m_extentWidth = 0;
    int m_extentHeight = 0;
    IApplicationViewLayout* m_view = nullptr;
};
