// The navigation tree: its entries, the selection that activates views (and a refused change
// that keeps the old one), the popup menu through the layer's chooser and the state icons.
#include <cstring>

#include "platform/ui/Menus.h"
#include "tests/ui/shell/ViewsFixture.h"
#include "ui/shell/PopupHandler.h"
#include "ui/shell/TextProvider.h"

namespace uiviewstest {
namespace {

// The fixture builds the branch Device (10), Settings (11), Alarms (12) and a second root, Service
// (20), then registers a view under each id so that selecting an entry has something to activate.
// The records returned by AddEntry are kept as plain pointers: the tests read and change them in
// place but do not free them.
class NavigationAreaTest : public ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        root = navigation.AddEntry(10, L"Device", TVI_ROOT, TVI_LAST);
        child = navigation.AddEntry(11, L"Settings", root->item, TVI_LAST);
        grandchild = navigation.AddEntry(12, L"Alarms", child->item, TVI_LAST);
        other = navigation.AddEntry(20, L"Service", TVI_ROOT, TVI_LAST);
        for (int id : {10, 11, 12, 20}) AddView(id);
    }
    void TearDown() override
    {
        // The chooser set by the menu test captures that test's locals by reference, so it must
        // not outlive the test and is taken out before the base tears down.
        quillon::ui::SetPopupMenuChooser(nullptr);
        ViewsFixture::TearDown();
    }
    // Replaces whatever view holds the id, so a test can give an entry another state by calling it
    // again. A failed assertion here ends only this helper, not the calling test.
    void AddView(int id, int state = 0)
    {
        HWND window =
            CreateWindowExW(0, WC_STATIC, L"", WS_CHILD, 0, 0, 10, 10, splitter.m_hWnd, nullptr, nullptr, nullptr);
        std::unique_ptr<IApplicationView> view = std::make_unique<uishelltest::CountingView>(id, state, window);
        controller.RemoveView(id);
        ASSERT_TRUE(controller.AddView(id, view));
    }
    bool Expanded(HTREEITEM item) const
    {
        return (SendMessageW(Tree(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) &
                TVIS_EXPANDED) != 0;
    }

    TreeItemInfo* root = nullptr;
    TreeItemInfo* child = nullptr;
    TreeItemInfo* grandchild = nullptr;
    TreeItemInfo* other = nullptr;
};

TEST_F(NavigationAreaTest, EntriesAreFoundByViewTagAndItem)
{
    EXPECT_EQ(navigation.FindItem(11), child->item);
    EXPECT_EQ(navigation.FindItem(99), nullptr);
    EXPECT_EQ(navigation.GetEntry(grandchild->item), grandchild);
    EXPECT_EQ(navigation.GetEntry(nullptr), nullptr);
    // The tag is written straight into the record, and the search by tag reads it there.
    other->tag = L"RootItem";
    EXPECT_EQ(navigation.FindEntryByTag(L"RootItem"), other);
    EXPECT_EQ(navigation.FindEntryByTag(L""), root);
    // An item with children is not deleted; its children go deepest first.
    EXPECT_FALSE(navigation.DeleteItem(root->item));
    navigation.DeleteChildren(root->item);
    // Alarms is a grandchild of Device, so its absence shows that the deletion goes through all
    // levels below the item.
    EXPECT_EQ(navigation.FindItem(12), nullptr);
    EXPECT_EQ(navigation.FindItem(11), nullptr);
    EXPECT_TRUE(navigation.DeleteItem(root->item));
    // Of the four entries, Device, Settings and Alarms are gone, which leaves Service.
    EXPECT_EQ(SendMessageW(Tree(), TVM_GETCOUNT, 0, 0), 1);
    navigation.Clear();
    EXPECT_EQ(SendMessageW(Tree(), TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(navigation.FindItem(20), nullptr);
}

TEST_F(NavigationAreaTest, TheSelectionActivatesItsViewAndARefusedChangeKeepsTheOldOne)
{
    EXPECT_TRUE(navigation.SelectView(11));
    EXPECT_EQ(controller.GetActiveViewId(), 11);
    EXPECT_TRUE(controller.GetView(11)->IsActive());
    EXPECT_EQ(splitter.GetSplitterPane(SPLIT_PANE_RIGHT), controller.GetView(11)->GetWindow());
    EXPECT_TRUE(model.changes.empty()) << "view-changing events are off";

    controller.SetViewChangingEventsEnabled(true);
    model.refuse = true;
    // SelectView returns true although the model refuses: the result does not tell whether the
    // view changed, so the active id has to be checked as well.
    EXPECT_TRUE(navigation.SelectView(20));
    EXPECT_EQ(Selected(), child->item);
    EXPECT_EQ(controller.GetActiveViewId(), 11);
    ASSERT_EQ(model.changes.size(), 1u);
    // The model is asked once, with the old view first and the new one second; putting the
    // selection back on Settings raises no second question.
    EXPECT_EQ(model.changes[0], std::make_pair(11, 20));

    model.refuse = false;
    EXPECT_TRUE(navigation.SelectView(20));
    EXPECT_EQ(Selected(), other->item);
    EXPECT_EQ(controller.GetActiveViewId(), 20);
    EXPECT_FALSE(controller.GetView(11)->IsActive());
    EXPECT_FALSE(navigation.SelectView(99));
}

TEST_F(NavigationAreaTest, AnItemWithoutRecordActivatesNothing)
{
    navigation.SelectView(10);
    TVINSERTSTRUCTW insert;
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    // The structure is not initialised, and the mask makes the tree read only the text. The item
    // therefore carries no data of its own, and the navigation area, which did not insert it, has
    // no record of it.
    insert.item.mask = TVIF_TEXT;
    wchar_t text[] = L"stray";
    insert.item.pszText = text;
    auto stray =
        reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    Select(stray);
    // The tree itself accepts the selection, while view 10 stays active.
    EXPECT_EQ(Selected(), stray);
    EXPECT_EQ(controller.GetActiveViewId(), 10);
}

TEST_F(NavigationAreaTest, TheRightClickSelectsAndItsMenuExpandsOrCollapsesTheTree)
{
    CTextProvider texts;
    navigation.SetPopupHandler(std::make_unique<CDefaultPopupHandler>(&navigation, &texts));
    std::vector<std::wstring> offered;
    UINT choice = CDefaultPopupHandler::kExpand;
    // Stands in for the user at the menu: it notes the texts offered and answers with a command.
    // Because choice is captured by reference, assigning it later changes the answer to the next
    // click.
    quillon::ui::SetPopupMenuChooser([&](HMENU menu, POINT) {
        offered.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            offered.emplace_back(text);
        }
        return choice;
    });
    RECT r{};
    // The item goes in where the rectangle comes out.
    std::memcpy(static_cast<void*>(&r), &other->item, sizeof other->item);
    // TRUE asks for the rectangle of the item's text alone, so a point two pixels inside its
    // corner hits the label.
    ASSERT_TRUE(SendMessageW(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    quillon::ui::SimulateClick(Tree(), POINT{r.left + 2, r.top + 2}, true);
    // Service has no children, so Settings expanding shows that the command works on the whole
    // tree and not on the clicked item.
    ASSERT_TRUE(quillon::test::PumpUntil([&] { return Expanded(child->item); }));
    EXPECT_EQ(Selected(), other->item);
    EXPECT_EQ(controller.GetActiveViewId(), 20);
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"Collapse", L"Expand"}));
    EXPECT_TRUE(Expanded(root->item));

    choice = CDefaultPopupHandler::kCollapse;
    // The rectangle dates from before the tree expanded, so this point may now lie on another row;
    // the checks below look only at expansion, not at the selection.
    quillon::ui::SimulateClick(Tree(), POINT{r.left + 2, r.top + 2}, true);
    ASSERT_TRUE(quillon::test::PumpUntil([&] { return !Expanded(root->item); }));
    // An item keeps its own expanded flag when its parent collapses, so this shows that the
    // command reached the lower level too.
    EXPECT_FALSE(Expanded(child->item));
}

// The menu is the tree's: a control keeps its area after its window closed, but not the menu.
TEST_F(NavigationAreaTest, TheMenuGoesWithTheTreeWindow)
{
    // The counts are compared with this starting value, so menus that already exist do not matter.
    const std::size_t before = quillon::ui::detail::LiveMenus();
    navigation.SetPopupHandler(std::make_unique<CDefaultPopupHandler>(&navigation, nullptr));
    EXPECT_EQ(quillon::ui::detail::LiveMenus(), before + 1);
    navigation.SetPopupHandler(std::make_unique<CDefaultPopupHandler>(&navigation, nullptr));
    EXPECT_EQ(quillon::ui::detail::LiveMenus(), before + 1) << "the old handler's menu is gone";
    DestroyWindow(Tree());
    EXPECT_EQ(quillon::ui::detail::LiveMenus(), before);
}

TEST_F(NavigationAreaTest, ViewStatesShowAsIconsPerViewOrAggregated)
{
    ASSERT_TRUE(navigation.GetImageList());
    const int stateZero = navigation.GetItemImage(root->item);
    navigation.UpdateViewStates(L"<S><ApplicationView viewID='12' state='4'/></S>");
    EXPECT_EQ(navigation.GetItemImage(grandchild->item), stateZero) << "mode 0 shows no states";

    navigation.SetIconMode(1);
    // The first entry's id is no number and the second has none; both are passed over without
    // keeping the third from being applied.
    navigation.UpdateViewStates(
        L"<S><ApplicationView viewID='x' state='3'/><ApplicationView state='3'/>"
        L"<ApplicationView viewID='12' state='4'/></S>");
    EXPECT_EQ(grandchild->state, 4);
    const int stateFour = navigation.GetItemImage(grandchild->item);
    EXPECT_NE(stateFour, stateZero);
    navigation.UpdateViewStates(L"not a document");
    EXPECT_EQ(grandchild->state, 4);

    // Aggregated: a parent shows the worst of its own view and its children's.
    AddView(10, 1);
    // With view states 1, 3 and 0 from the top down, Alarms shows 0, Settings the larger of 3 and
    // 0, and Device the larger of 1 and 3. The 4 that Alarms had from the document gives way to
    // its view's 0.
    AddView(11, 3);
    AddView(12, 0);
    navigation.SetIconMode(2);
    navigation.RefreshItemState(12);
    EXPECT_EQ(root->state, 3);
    EXPECT_EQ(child->state, 3);
    EXPECT_EQ(grandchild->state, 0);
    EXPECT_EQ(navigation.GetOverallState(), 3);
}

}  // namespace
}  // namespace uiviewstest
