// One column of items down the view; items of the same non-zero group share a line.
#pragma once

#include <vector>

#include "ui/shell/ILayoutManager.h"

class CSingleColumnLayout : public ILayoutManager {
public:
    static constexpr int kLeftMargin = 22;
    static constexpr int kVerticalGap = 8;
    static constexpr int kHorizontalGap = 22;
    static constexpr int kExtraScrollWidth = 100;

    void AddItem(ILayoutItem* item) override;
    void Arrange(POINT origin) override;
    void SetView(IApplicationViewLayout* view) override { m_view = view; }

private:
    std::vector<ILayoutItem*> m_items;
    IApplicationViewLayout* m_view = nullptr;
};
