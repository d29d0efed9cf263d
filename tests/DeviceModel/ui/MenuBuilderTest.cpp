/*
 * Builds menu trees with CMenuBuilder and checks ids, rights flags, element lists and lookups. A
 * builder keeps one current menu: opening a menu makes it current, elements and flags go to the
 * current one, and closing returns to its parent, so the order of calls decides the shape of the
 * tree. Menus and elements can also be reached by id through the builder's maps, and names go to
 * the lookup service. The later tests turn user information into a bit mask and use such masks to
 * decide which menus are offered.
 */
#include <gtest/gtest.h>

#include "DeviceModel/model/LookupService.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "DeviceModel/ui/TabContainerMenuItem.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/UserInfo.h"

namespace {

class MenuBuilderTest : public ::testing::Test {
protected:
    // Declared before the builder, which is given its address; members are constructed in this
    // order and destroyed in reverse.
    CLookupService lookup;
    CMenuBuilder builder{&lookup};

    // Gives the builder a root menu to work under. Without it the building calls have no effect,
    // as the last test shows.
    void SetUp() override { builder.AddUserInterface(L"Test.UICtrl", 0); }
    // The pointer is borrowed from the control's entry, which keeps ownership. The entry is used
    // unchecked and relies on SetUp having added it.
    IMenuItem* Root() const { return builder.FindUserInterface(L"Test.UICtrl")->root.get(); }
};

TEST_F(MenuBuilderTest, RootHasAllUsersAndGeneratedIdsCountFromTheFirstAfterTheBase)
{
    EXPECT_EQ(Root()->GetId(), 999999);
    // 63 is 0x3F, all six bits that GetUserMask can give.
    EXPECT_EQ(Root()->GetFlags(), 63);
    builder.OpenUnnamedMenu(L"{A}", L"", 1);
    EXPECT_EQ(builder.GetCurrentMenu()->GetId(), 1000001);
    // An empty name is replaced by "MenuItem" followed by the generated id.
    EXPECT_EQ(lookup.GetIDForName(L"MenuItem1000001"), 1000001);
    // {A} is still open, so {B} becomes its child; numbering simply goes on, whatever the depth.
    builder.OpenUnnamedMenu(L"{B}", L"b", 1);
    EXPECT_EQ(builder.GetCurrentMenu()->GetId(), 1000002);
    EXPECT_EQ(lookup.GetIDForName(L"b"), 1000002);
    EXPECT_EQ(builder.GetMenuItem(1000002), nullptr) << "generated ids are not in the menu map";
}

// Menu 10 lies under the root, 11 and 13 under 10, and 12 under 11. Closing 11 changes no flags
// because its parent is not the root. Closing 10 gives 63 to 10, 11 and 12, which still have 0,
// while 13 keeps the 8 it was given itself.
TEST_F(MenuBuilderTest, TopLevelCloseGivesUnflaggedSubtreeTheRootsFlags)
{
    builder.OpenMenu(10, L"top", L"{Top}", 1, 7);
    builder.OpenMenu(11, L"plain", L"{Plain}", 1, -1);
    builder.OpenMenu(12, L"deep", L"{Deep}", 1, -1);
    builder.CloseMenu();
    builder.CloseMenu();
    EXPECT_EQ(builder.GetMenuItem(11)->GetFlags(), 0) << "only a top-level close hands flags down";
    builder.OpenMenu(13, L"planner", L"{Planner}", 1, -1);
    // Applies to the menu that is open at this moment, so it has to come before the CloseMenu of
    // that menu.
    builder.AddMenuFlags(8);
    builder.CloseMenu();
    builder.CloseMenu();
    EXPECT_EQ(builder.GetCurrentMenu(), Root());
    for (std::int32_t id : {10, 11, 12}) EXPECT_EQ(builder.GetMenuItem(id)->GetFlags(), 63) << id;
    EXPECT_EQ(builder.GetMenuItem(13)->GetFlags(), 8);
    EXPECT_EQ(builder.GetMenuItem(10)->GetHelpContextId(), 7);
    EXPECT_EQ(lookup.GetIDForName(L"deep"), 12);
}

// An item is found when its flags share a bit with the mask. Menu 11 has 0x20, so 0x01 misses it
// and 0x21 finds it; menu 10 received the root's 63 on closing and matches any of them.
TEST_F(MenuBuilderTest, FindMenuItemNeedsTheMaskAndFindsByName)
{
    builder.OpenMenu(10, L"top", L"{Top}", 0, -1);
    builder.OpenMenu(11, L"admin", L"{Admin}", 1, -1);
    builder.AddMenuFlags(0x20);
    builder.CloseMenu();
    builder.CloseMenu();
    EXPECT_EQ(CMenuBuilder::FindMenuItem(0x01, Root(), 11), nullptr);
    EXPECT_EQ(CMenuBuilder::FindMenuItem(0x21, Root(), 11), builder.GetMenuItem(11));
    EXPECT_EQ(CMenuBuilder::FindMenuItem(0x01, Root(), 10), builder.GetMenuItem(10)) << "invisible is still found";
    EXPECT_EQ(builder.FindMenuItemByName(0x20, L"Test.UICtrl", L"admin"), builder.GetMenuItem(11));
    EXPECT_EQ(builder.FindMenuItemByName(0x20, L"test.uictrl", L"admin"), nullptr) << "ProgIDs are case-sensitive";
    EXPECT_EQ(builder.FindMenuItemByName(0x20, L"Test.UICtrl", L"unknown"), nullptr);
    EXPECT_EQ(builder.FindMenuItemByName(0x20, L"Other.UICtrl", L"admin"), nullptr);
}

TEST_F(MenuBuilderTest, ElementsCarryTheirKindAndOnlyNonZeroIdsAreMapped)
{
    builder.OpenMenu(10, L"top", L"{Top}", 1, -1);
    builder.AddParameterEx(5, 0x4, 1, 1, 0, -1, 80, 1);
    builder.AddCaption(L"{Cap}", 1);
    // Captions and methods have no id of their own and are reached by their position in the menu.
    builder.AddMethod(L"Reset", 0);
    builder.AddParameterByPath(6, {{0, false}, {125, true}}, 1, 0, 0);
    EXPECT_EQ(builder.GetCurrentMenu()->GetDoubleColumn(), 0);
    // Does two things: it appends an element of its own kind, the fifth here, and marks the menu
    // as having two columns.
    builder.AddColumnBreak();
    EXPECT_EQ(builder.GetCurrentMenu()->GetDoubleColumn(), 1);
    IMenuItem* menu = builder.GetMenuItem(10);
    ASSERT_EQ(menu->GetElementCount(), 5u);
    EXPECT_EQ(menu->GetElement(0)->kind, EMenuElementKind::Parameter);
    EXPECT_EQ(menu->GetElement(0)->bitMask, 0x4);
    EXPECT_EQ(menu->GetElement(0)->controlWidth, 80);
    EXPECT_EQ(menu->GetElement(2)->text, L"Reset");
    EXPECT_EQ(menu->GetElement(3)->memberSelectors.size(), 2u);
    EXPECT_EQ(menu->GetElement(4)->kind, EMenuElementKind::ColumnBreak);
    // An index past the end answers null, not an exception.
    EXPECT_EQ(menu->GetElement(5), nullptr);
    EXPECT_EQ(builder.GetElement(5), menu->GetElement(0));
    EXPECT_EQ(builder.GetElement(0), nullptr) << "id 0 is not mapped";
    EXPECT_EQ(menu->FindElement(6), menu->GetElement(3));
}

TEST_F(MenuBuilderTest, TabPagesOnlyUnderContainersAndContainersKeepNoElements)
{
    builder.OpenMenu(10, L"plain", L"{Plain}", 1, -1);
    // The request is ignored, so no level is opened and the single CloseMenu below already returns
    // to the root.
    builder.OpenTabPage(11, L"page", L"{Page}", 1, -1);
    EXPECT_EQ(builder.GetCurrentMenu()->GetId(), 10) << "a page needs a container";
    builder.CloseMenu();
    EXPECT_EQ(builder.GetCurrentMenu(), Root());

    builder.OpenTabContainer(20, L"tabs", L"{Tabs}", 1, -1);
    // The container takes no elements, but the record is still entered in the builder's map under
    // its id.
    builder.AddParameter(30, 1, 0, 0, -1, -1, 0);
    EXPECT_EQ(builder.GetCurrentMenu()->GetElementCount(), 0u);
    ASSERT_NE(builder.GetElement(30), nullptr) << "a dropped record stays reachable";
    EXPECT_EQ(builder.GetElement(30)->id, 30);
    builder.OpenUnnamedTabPage(L"{P}", L"", 1);
    auto* container = dynamic_cast<CTabContainerMenuItem*>(builder.GetMenuItem(20));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetPageCount(), 1u);
    // Pages are counted apart from child menus, although a page's parent is the container.
    EXPECT_EQ(container->GetChildCount(), 0u);
    EXPECT_EQ(builder.GetCurrentMenu()->GetParent(), container);
    builder.CloseMenu();
    EXPECT_EQ(builder.GetCurrentMenu(), container);
    builder.CloseMenu();
    EXPECT_EQ(builder.GetCurrentMenu(), Root());
    EXPECT_EQ(container->GetPage(0)->GetFlags(), 0) << "pages are not handed the root's flags";
}

// The level gives one bit: observer 0x01, operator 0x02, maintenance 0x04, planningEngineer 0x08.
// Rights set to '1' add oemService 0x10 and administrator 0x20. A planning engineer who is
// administrator gets 0x08 + 0x20 = 0x28. A level in other letter case is not recognised and counts
// as observer.
TEST(MenuBuilderUserMask, LevelAndRightsGiveTheBits)
{
    struct Case {
        const wchar_t* attributes;
        std::int32_t mask;
    };
    const Case cases[] = {
        {L"userLevel='observer'", 0x01},
        {L"userLevel='operator'", 0x02},
        {L"userLevel='maintenance'", 0x04},
        {L"userLevel='planningEngineer' administrator='1'", 0x28},
        {L"userLevel='Maintenance'", 0x01},
        {L"userLevel='operator' oemService='1' administrator='0'", 0x12},
    };
    for (const Case& c : cases) {
        CUserInfo info;
        info.LoadFromXML(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' " + std::wstring(c.attributes) + L"/>");
        EXPECT_EQ(CMenuBuilder::GetUserMask(&info), c.mask) << _bstr_t(c.attributes).utf8();
    }
    CUserInfo empty;  // no document: its rights are not answered (528)
    EXPECT_THROW(CMenuBuilder::GetUserMask(&empty), CBaseException);
    // No user information at all gives the observer's mask, while an object without a document
    // throws.
    EXPECT_EQ(CMenuBuilder::GetUserMask(nullptr), 0x01);
}

// Menu 11 allows 0x01 and 0x08, its parent 10 only 0x08. FindMenuItem passes through 10 and finds
// 11 for 0x01; FindOfferedMenuItem also requires the menus above to match, so 0x01 gets nothing
// and 0x08 gets the item.
TEST_F(MenuBuilderTest, AMenuHiddenByItsRightsHidesItsSubtreeFromDirectRequests)
{
    builder.OpenMenu(10, L"planning", L"{Planning}", 1, -1);
    builder.AddMenuFlags(0x08);
    builder.OpenMenu(11, L"shared", L"{Shared}", 1, -1);
    builder.AddMenuFlags(0x01 | 0x08);
    builder.CloseMenu();
    builder.CloseMenu();
    EXPECT_NE(CMenuBuilder::FindMenuItem(0x01, Root(), 11), nullptr) << "the search alone sees the bit";
    EXPECT_EQ(builder.FindOfferedMenuItem(0x01, L"Test.UICtrl", 11), nullptr);
    EXPECT_EQ(builder.FindOfferedMenuItem(0x08, L"Test.UICtrl", 11), builder.GetMenuItem(11));
    EXPECT_EQ(builder.FindOfferedMenuItem(0x08, L"Other.UICtrl", 11), nullptr);
    EXPECT_FALSE(CMenuBuilder::IsOfferedTo(0x01, nullptr));
}

// With no control added there is no current menu. Each building call must then return without
// storing anything, and the null lookup service must not be needed.
TEST(MenuBuilderWithoutControl, BuildingCallsBeforeAControlChangeNothing)
{
    CMenuBuilder builder(nullptr);
    builder.AddParameter(1, 1, 0, 0, -1, -1, 0);
    builder.OpenMenu(2, L"m", L"{M}", 1, -1);
    builder.CloseMenu();
    EXPECT_EQ(builder.GetElement(1), nullptr);
    EXPECT_EQ(builder.GetMenuItem(2), nullptr);
    EXPECT_EQ(builder.GetUserInterfaceCount(), 0u);
}

}  // namespace
