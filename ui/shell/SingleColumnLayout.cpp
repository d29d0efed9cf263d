/*
 * Places items from top to bottom and sets an item beside its predecessor when both carry the same
 * non-zero group. Arrange positions the items in one pass, then hands each the overall width in a
 * second, because that width is known only after the first.
 */
#include "ui/shell/SingleColumnLayout.h"

#include <algorithm>

#include "ui/controls/ILayoutItem.h"
#include "ui/shell/IApplicationView.h"

void CSingleColumnLayout::AddItem(ILayoutItem* item)
{
    if (item) m_items.push_back(item);
}

void CSingleColumnLayout::Arrange(POINT origin)
{
    int previousY = 0;
    // The starting height puts the first line at y = 0 + 12 + 8 = 20.
    int lastHeight = 12;
    int lastWidth = 0;
    int lastX = 0;
    int group = 0;
    bool inGroup = false;
    int extentWidth = kLeftMargin;
    int extentHeight = kVerticalGap;
    for (ILayoutItem* item : m_items) {
        int width = 0;
        int height = 0;
        item->GetSize(width, height);
        const int itemGroup = item->GetGroupType();
        const bool beside = itemGroup != 0 && itemGroup == group && inGroup;
        int x = kLeftMargin;
        int y = previousY + lastHeight + kVerticalGap;
        if (beside) {
            x = lastX + lastWidth + kHorizontalGap;
            y = previousY;
        } else {
            // An ungrouped item leaves group unchanged, so inGroup is what stops a later item of
            // that group from joining.
            group = itemGroup != 0 ? itemGroup : group;
            inGroup = itemGroup != 0;
        }
        extentWidth = std::max(extentWidth, x + width);
        extentHeight = std::max(extentHeight, y + height);
        item->Move(x - origin.x, y - origin.y);
        item->OnLaidOut();
        lastX = x;
        lastWidth = width;
        previousY = y;
        // A line is as high as its highest item.
        lastHeight = beside ? std::max(lastHeight, height) : height;
    }
    for (ILayoutItem* item : m_items) item->SetAvailableWidth(extentWidth);
    if (m_view) m_view->SetScrollSize(SIZE{extentWidth + kExtraScrollWidth, extentHeight});
}
