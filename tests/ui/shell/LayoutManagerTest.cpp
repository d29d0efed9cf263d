// The three layout managers: where items land, the lines of groups, the rows of two columns,
// the divider, and the scroll size each gives its view.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Buttons.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "ui/controls/ILayoutItem.h"
#include "ui/shell/DoubleColumnLayout.h"
#include "ui/shell/DummyLayout.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/LayoutManagerFactory.h"
#include "ui/shell/SingleColumnLayout.h"

namespace uiviewslayout {
namespace {

// Stands for a control: it has a fixed size and remembers what the layout did to it. The starting
// values -1 for the width offered and 0 for the calls show whether the layout reached it at all.
class Item : public ILayoutItem {
public:
    Item(int w, int h, int group = 0, int column = 0, bool newRow = true) : width(w), height(h)
    {
        m_groupType = group;
        m_column = column;
        m_newRow = newRow;
    }
    void GetSize(int& w, int& h) const override { w = width, h = height; }
    void GetPosition(int& px, int& py) const override { px = x, py = y; }
    void Move(int px, int py) override { x = px, y = py; }
    void OnLaidOut() override { ++laidOut; }
    void SetAvailableWidth(int w) override { available = w; }

    int width, height;
    int x = 0, y = 0, available = -1, laidOut = 0;
};

// A view that records its scroll size; its window is a plain child window.
class View : public IApplicationView, public IApplicationViewLayout {
public:
    explicit View(HWND window = nullptr) : window_(window) {}
    unsigned long GetViewId() const override { return 1; }
    HWND GetWindow() const override { return window_; }
    bool IsActive() const override { return false; }
    void Activate() override {}
    void Deactivate() override {}
    void UpdateFromViewData(const std::wstring&) override {}
    void SetController(IUIController*) override {}
    bool GetScrollOffset(POINT&) const override { return true; }
    void SetScrollOffset(POINT) override {}
    void SetTooltip(HWND, const std::wstring&) override {}
    void RemoveTooltip(HWND) override {}
    void RecomputeState(unsigned long) override {}
    int GetState() const override { return 0; }
    void OnUpdateUI(int, const std::wstring&) override {}
    std::wstring GetListOfControls() const override { return L""; }
    void RefreshControlsEnabled() override {}
    void DetachHostedDialogs() override {}
    ViewSummarizedInfo GetSummary() const override { return {}; }
    ILayoutManager* GetLayoutManager() const override { return nullptr; }
    void SetLayoutManager(ILayoutManager*) override {}
    void SetScrollSize(SIZE size) override { scroll = size; }

    // Starts at -1 because 0 is a real result: an empty dummy layout reports 0 by 0.
    SIZE scroll{-1, -1};

private:
    HWND window_;
};

struct Placed {
    int x, y;
};

// The manager keeps pointers into the vector, so it must not grow or go away while the manager
// arranges. The null item added last must be ignored by the layouts.
void Arrange(ILayoutManager& manager, std::vector<Item>& items, POINT origin = {0, 0})
{
    for (Item& item : items) manager.AddItem(&item);
    manager.AddItem(nullptr);
    manager.Arrange(origin);
}

void ExpectPlaces(const std::vector<Item>& items, const std::vector<Placed>& places)
{
    // Both vectors are read by the same index, so unequal sizes must end the helper first.
    ASSERT_EQ(items.size(), places.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].x, places[i].x) << "item " << i;
        EXPECT_EQ(items[i].y, places[i].y) << "item " << i;
        // Exactly one call for each item, so this helper fits only after a single arrangement.
        EXPECT_EQ(items[i].laidOut, 1) << "item " << i;
    }
}

TEST(SingleColumnLayout, ItemsGoDownOneColumn)
{
    View view;
    CSingleColumnLayout layout;
    layout.SetView(&view);
    std::vector<Item> items{{100, 20}, {150, 30}, {120, 25}};
    Arrange(layout, items);
    // Each row starts 8 px below the one before: 20, 20 + 20 + 8 = 48, 48 + 30 + 8 = 86.
    ExpectPlaces(items, {{22, 20}, {22, 48}, {22, 86}});
    EXPECT_EQ(view.scroll.cy, 111);
    EXPECT_EQ(view.scroll.cx, 22 + 150 + 100);
    // Every item is offered the right edge of the widest one, 22 + 150 = 172, whatever its own
    // width.
    for (const Item& item : items) EXPECT_EQ(item.available, 172);
}

TEST(SingleColumnLayout, AGroupSharesALineAsHighAsItsHighestItem)
{
    View view;
    CSingleColumnLayout layout;
    layout.SetView(&view);
    // Two items share group 1, one is alone in group 2, and group 0 means no group, so the last
    // gets its own line.
    std::vector<Item> items{{100, 20, 1}, {50, 40, 1}, {60, 10, 2}, {70, 10, 0}};
    Arrange(layout, items, POINT{0, 5});
    // The origin shifts what is moved, not the extents.
    ExpectPlaces(items, {{22, 15}, {144, 15}, {22, 63}, {22, 81}});
    // The second item starts at 22 + 100 + 22 = 144 and ends at 194. The lines begin at 20, 20 +
    // 40 + 8 = 68 and 68 + 10 + 8 = 86, so the height is 86 + 10 = 96, without the origin's 5 px.
    EXPECT_EQ(view.scroll.cx, 194 + 100);
    EXPECT_EQ(view.scroll.cy, 96);
}

TEST(DoubleColumnLayout, ANewRowAlignsTheColumnsAndTheRightColumnWidens)
{
    View view;
    CDoubleColumnLayout layout;
    layout.SetView(&view);
    std::vector<Item> items{{100, 20, 0, 0}, {80, 30, 0, 1, false}, {90, 20, 0, 0}, {60, 20, 0, 1, false}};
    Arrange(layout, items);
    // L = 100: the right column at 210; the third item's new row starts below both columns.
    ExpectPlaces(items, {{22, 20}, {210, 20}, {22, 58}, {210, 58}});
    // Unlike in the single column, the width offered is that of the widest item in the same
    // column, without the left margin.
    EXPECT_EQ(items[0].available, 100);
    EXPECT_EQ(items[1].available, 80);
    EXPECT_EQ(view.scroll.cx, 290 + 100);
    // The second row starts at 20 + 30 + 8 = 58, below the higher right item. It ends at 78, and
    // the height includes one more gap of 8.
    EXPECT_EQ(view.scroll.cy, 86);
}

TEST(LayoutManagers, AViewWithoutItemsGetsTheBareExtent)
{
    View view;
    for (const wchar_t* name : {L"SingleColumnLayout", L"DoubleColumnLayout", L"DummyLayout"}) {
        // Reset for each manager, so a size left by the one before cannot pass for its own.
        view.scroll = SIZE{-1, -1};
        auto manager = CLayoutManagerFactory::Instance().CreateLayoutManager(name, &view, false);
        ASSERT_TRUE(manager);
        manager->Arrange(POINT{0, 0});
        const bool dummy = std::wstring(name) == L"DummyLayout";
        // Without items the two column layouts still report the margins, 22 + 100 = 122 wide and
        // one 8 px gap high.
        EXPECT_EQ(view.scroll.cx, dummy ? 0 : 122);
        EXPECT_EQ(view.scroll.cy, dummy ? 0 : 8);
    }
    // Names are matched with their case, and an unknown or empty one gives no manager instead of a
    // default.
    EXPECT_FALSE(CLayoutManagerFactory::Instance().CreateLayoutManager(L"singleColumnLayout", &view, false));
    EXPECT_FALSE(CLayoutManagerFactory::Instance().CreateLayoutManager(L"", &view, false));
}

TEST(DummyLayout, ItemsStayAndTheScrollSizeCoversThem)
{
    View view;
    CDummyLayout layout;
    layout.SetView(&view);
    std::vector<Item> items{{100, 20}, {50, 30}};
    items[0].Move(10, 200);
    items[1].Move(300, 5);
    for (Item& item : items) layout.AddItem(&item);
    layout.Arrange(POINT{40, 40});
    EXPECT_EQ(items[0].x, 10);
    EXPECT_EQ(items[1].y, 5);
    // The extents come from different items: the second reaches 300 + 50 = 350 to the right, the
    // first 200 + 20 = 220 down. The origin of 40 changes neither these nor the places.
    EXPECT_EQ(view.scroll.cx, 350);
    EXPECT_EQ(view.scroll.cy, 220);
}

class DividerTest : public quillon::test::CountedControls {};

TEST_F(DividerTest, ASecondArrangementReplacesTheDivider)
{
    // The divider is a real window, so this view needs a real parent window, unlike the views in
    // the tests above.
    View view(parent);
    CDoubleColumnLayout layout;
    layout.SetView(&view);
    layout.SetVerticalDivider(true);
    std::vector<Item> items{{100, 20, 0, 0}, {80, 30, 0, 1, false}};
    Arrange(layout, items);
    HWND first = layout.GetDividerWindow();
    ASSERT_TRUE(IsWindow(first));
    RECT r;
    GetWindowRect(first, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    // The left column ends at 22 + 100 = 122 and the right one starts at 210; the line stands
    // midway, at 166. Its height of 38 is the higher item's 30 plus the gap of 8.
    EXPECT_EQ(r.left, 166);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_EQ(r.bottom - r.top, 38);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(first, GWL_STYLE)), 0x52000011u);
    // The items are not added again: the manager still holds them. The old line must be destroyed,
    // or each new arrangement would leave one more in the view.
    layout.Arrange(POINT{0, 0});
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(layout.GetDividerWindow()));
}

}  // namespace
}  // namespace uiviewslayout
