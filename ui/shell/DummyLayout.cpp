/*
 * Gathers the added items, then on arranging turns their farthest right and bottom edges into the
 * view's scroll size; the origin passed in plays no part.
 */
#include "ui/shell/DummyLayout.h"

#include <algorithm>

#include "ui/controls/ILayoutItem.h"
#include "ui/shell/IApplicationView.h"

void CDummyLayout::AddItem(ILayoutItem* item)
{
    if (item) m_items.push_back(item);
}

void CDummyLayout::Arrange(POINT)
{
    for (ILayoutItem* item : m_items) {
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        item->GetSize(width, height);
        item->GetPosition(x, y);
        // An item at x 30 that is 100 wide raises a smaller extent to 130; a wider extent stays.
        m_extentWidth = std::max(m_extentWidth, x + width);
        m_extentHeight = std::max(m_extentHeight, y + height);
    }
    if (m_view) m_view->SetScrollSize(SIZE{m_extentWidth, m_extentHeight});
}
