/*
 * Places items in two columns, in the order they were added, and tells the view how far it can
 * scroll. Arranging takes two passes: the first finds each column's widest item, the second
 * positions the items, since the right column's start depends on the left one's width. The divider
 * window is owned here and rebuilt at each arrangement that wants one.
 */
#include "ui/shell/DoubleColumnLayout.h"

#include <algorithm>

#include "platform/ui/Buttons.h"
#include "ui/controls/ILayoutItem.h"
#include "ui/shell/IApplicationView.h"

namespace {

// WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS and SS_ETCHEDVERT.
constexpr DWORD kDividerStyle = 0x52000011;

}  // namespace

CDoubleColumnLayout::~CDoubleColumnLayout()
{
    // The parent may have destroyed its child window already, hence the check.
    if (m_dividerWindow && IsWindow(m_dividerWindow)) DestroyWindow(m_dividerWindow);
}

void CDoubleColumnLayout::AddItem(ILayoutItem* item)
{
    if (item) m_items.push_back(item);
}

void CDoubleColumnLayout::Arrange(POINT origin)
{
    int left = 0;
    int right = 0;
    for (ILayoutItem* item : m_items) {
        int width = 0;
        int height = 0;
        item->GetSize(width, height);
        (item->GetColumn() == 0 ? left : right) = std::max(item->GetColumn() == 0 ? left : right, width);
    }
    int leftCursor = kFirstRowY;
    int rightCursor = kFirstRowY;
    int totalWidth = kLeftX;
    int totalHeight = kVerticalGap;
    // Follows the widest left item, so all right items line up whatever their own row holds.
    const int rightX = left + kRightOffset;
    for (ILayoutItem* item : m_items) {
        int width = 0;
        int height = 0;
        item->GetSize(width, height);
        // A new row starts below the longer column: cursors at 80 and 50 both become 80.
        if (item->GetNewRow()) leftCursor = rightCursor = std::max(leftCursor, rightCursor);
        if (item->GetColumn() == 0) {
            item->SetAvailableWidth(left);
            item->Move(kLeftX - origin.x, leftCursor - origin.y);
            item->OnLaidOut();
            leftCursor += height + kVerticalGap;
        } else {
            item->SetAvailableWidth(right);
            item->Move(rightX - origin.x, rightCursor - origin.y);
            item->OnLaidOut();
            rightCursor += height + kVerticalGap;
            totalWidth = std::max(totalWidth, rightX + width);
        }
        totalHeight = std::max(totalHeight, std::max(leftCursor, rightCursor));
    }
    // The cursors started at kFirstRowY, where the divider starts too, so taking it off turns the
    // lower end into a height.
    if (m_divider) MakeDivider(left + kDividerOffset, std::max(leftCursor, rightCursor) - kFirstRowY);
    if (m_view) m_view->SetScrollSize(SIZE{totalWidth + kExtraScrollWidth, totalHeight});
}

// In window coordinates, not shifted by the origin; an earlier arrangement's divider goes.
void CDoubleColumnLayout::MakeDivider(int x, int height)
{
    if (m_dividerWindow && IsWindow(m_dividerWindow)) DestroyWindow(m_dividerWindow);
    m_dividerWindow = nullptr;
    auto* view = dynamic_cast<IApplicationView*>(m_view);
    // Without a live view window there is no divider, and the old one is already gone.
    HWND parent = view ? view->GetWindow() : nullptr;
    if (!parent || !IsWindow(parent)) return;
    m_dividerWindow =
        CreateWindowExW(0, WC_STATIC, L"", kDividerStyle, x, kFirstRowY, 1, height, parent, nullptr, nullptr, nullptr);
}
