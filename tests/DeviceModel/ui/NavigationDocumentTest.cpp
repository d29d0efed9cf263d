// The navigation and view-state documents: the tree a user may see, each view's status over the
// dataset's store, and the roll-up of the view states.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DeviceModel/model/LookupService.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/UserInfo.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "../parameters/ParameterTestSupport.h"

namespace {

constexpr const wchar_t* kProgId = L"Test.UICtrl";

class NavigationTest : public testing::Test {
protected:
    NavigationTest()
    {
        registry.AddVirtualMemory(&offline, 1);
        registry.AddVirtualMemory(&online, 2);
        for (CVirtualMemory* store : {&offline, &online}) {
            Add(*store, 1);
            Add(*store, 2)->SetValue(150);  // out of range: a semantic error
            Add(*store, 3);
        }
        static_cast<CUInt16Parameter*>(online.GetParameter(3))->SetValueValid(false);  // never read

        builder.AddUserInterface(kProgId, 1);
        builder.OpenMenu(10, L"setup", L"{Setup}", 1, -1);
        builder.AddParameter(1, 1, 0, 0, -1, -1, 0);
        builder.OpenMenu(11, L"gas", L"{Gas}", 1, -1);
        builder.AddParameter(3, 1, 0, 0, -1, -1, 0);
        builder.AddParameter(2, 1, 0, 0, -1, -1, 0);
        builder.CloseMenu();
        builder.OpenMenu(12, L"service", L"{Service}", 1, -1);
        builder.AddMenuFlags(0x20);
        builder.AddParameter(2, 1, 0, 0, -1, -1, 0);
        builder.CloseMenu();
        builder.CloseMenu();
        builder.OpenMenu(20, L"admin", L"{Admin}", 1, -1);
        builder.AddMenuFlags(0x20);
        builder.OpenMenu(21, L"everyone", L"{Everyone}", 1, -1);
        builder.AddMenuFlags(0x01);
        builder.CloseMenu();
        builder.CloseMenu();
        builder.OpenMenu(30, L"hidden", L"{Hidden}", 0, -1);
        builder.CloseMenu();
    }

    CUInt16Parameter* Add(CVirtualMemory& store, std::int32_t id)
    {
        auto* parameter = new CUInt16Parameter(L"p" + std::to_wstring(id), &store, id);
        parameter->SetMinimum(0, 0);
        parameter->SetMaximum(100, 0);
        store.AddParameter(parameter, id);
        return parameter;
    }

    static std::unique_ptr<CUserInfo> User(const wchar_t* attributes)
    {
        auto info = std::make_unique<CUserInfo>();
        info->LoadFromXML(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' " + std::wstring(attributes) + L"/>");
        return info;
    }

    static XmlDocument Parse(const std::wstring& text)
    {
        return GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
    }

    static std::wstring Attribute(const XmlNode& node, const wchar_t* name)
    {
        XmlNode attribute = node.getAttributeNode(name);
        return attribute ? attribute.text() : L"<absent>";
    }

    // "id(child id ...)" for every entry, depth first.
    static std::wstring Tree(const XmlNode& node)
    {
        std::wstring text;
        for (XmlNode entry = node.firstChild(); entry; entry = entry.nextSibling()) {
            text += Attribute(entry, L"assignedApplicationViewId");
            if (entry.hasChildNodes()) text += L"(" + Tree(entry) + L")";
            text += L" ";
        }
        return text;
    }

    FakeCommonServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters registry;
    CLookupService lookup;
    CMenuBuilder builder{&lookup, &registry};
};

}  // namespace

TEST_F(NavigationTest, TheTreeHoldsOnlyMenusOfferedDownAVisiblePath)
{
    struct Case {
        const wchar_t* user;
        const wchar_t* tree;
    };
    const Case cases[] = {
        {L"userLevel='observer'", L"10(11 ) "},
        {L"userLevel='operator' administrator='1'", L"10(11 12 ) 20 "},
        {L"userLevel='observer' administrator='1'", L"10(11 12 ) 20(21 ) "},
        {L"userLevel='maintenance' oemService='1'", L"10(11 ) "},
    };
    for (const Case& c : cases) {
        const auto user = User(c.user);
        XmlDocument document = Parse(builder.GetLayoutDescription(user.get(), kProgId, 1));
        XmlNode navigation = document.selectSingleNode(L"/UILayoutDescription/NavigationArea");
        EXPECT_EQ(Tree(navigation), c.tree) << _bstr_t(c.user).utf8();
        EXPECT_EQ(Attribute(navigation, L"hide"), L"1");
        EXPECT_EQ(Attribute(document.documentElement(), L"progId"), kProgId);
        EXPECT_EQ(document.selectNodes(L"//ApplicationArea/*").length(), 1) << "no views in a navigation";
    }
    EXPECT_EQ(builder.GetKeptUserMask(), 0x14);
}

TEST_F(NavigationTest, EachEntryCarriesItsViewsStatusOverTheDatasetsStore)
{
    const auto observer = User(L"userLevel='observer'");
    struct Case {
        std::int32_t dataset;
        const wchar_t* setupStatus;
        const wchar_t* gasStatus;
        bool gasHasError;
    };
    // Offline values need no device read, so the range error shows; online the unread value
    // ends the walk before it.
    const Case cases[] = {{1, L"0", L"4", true}, {2, L"0", L"5", false}};
    for (const Case& c : cases) {
        XmlDocument document = Parse(builder.GetLayoutDescription(observer.get(), kProgId, c.dataset));
        XmlNode setup = document.selectSingleNode(L"/UILayoutDescription/NavigationArea/Entry");
        XmlNode gas = setup.selectSingleNode(L"Entry");
        EXPECT_EQ(Attribute(setup, L"tag"), L"RootItem");
        EXPECT_EQ(Attribute(gas, L"tag"), L"<absent>");
        EXPECT_EQ(Attribute(setup, L"dataStatus"), c.setupStatus) << c.dataset;
        EXPECT_EQ(Attribute(setup, L"semanticError"), L"") << "always written";
        EXPECT_EQ(Attribute(gas, L"dataStatus"), c.gasStatus) << c.dataset;
        EXPECT_EQ(Attribute(gas, L"semanticError").empty(), !c.gasHasError) << c.dataset;
        EXPECT_NE(Attribute(gas, L"label"), L"{Gas}") << "labels are translated";
    }
    EXPECT_THROW(builder.GetLayoutDescription(observer.get(), kProgId, 7), std::exception);
}

TEST_F(NavigationTest, AnUnknownControlGetsTheBareTemplate)
{
    const auto observer = User(L"userLevel='observer'");
    for (const wchar_t* progId : {L"Other.UICtrl", L"test.uictrl"}) {
        XmlDocument document = Parse(builder.GetLayoutDescription(observer.get(), progId, 1));
        EXPECT_EQ(Attribute(document.documentElement(), L"progId"), L"<absent>");
        XmlNode navigation = document.selectSingleNode(L"//NavigationArea");
        EXPECT_EQ(Attribute(navigation, L"hide"), L"<absent>");
        EXPECT_FALSE(navigation.hasChildNodes());
    }
}

TEST_F(NavigationTest, ViewStatesRollUpSubMenusBeforeTheirMenuForTheLastUser)
{
    EXPECT_FALSE(Parse(builder.GetApplicationViewStates(2, kProgId)).selectSingleNode(L"//ApplicationView"))
        << "no user yet: nothing offered";

    const auto admin = User(L"userLevel='observer' administrator='1'");
    builder.GetLayoutDescription(admin.get(), kProgId, 1);
    XmlDocument document = Parse(builder.GetApplicationViewStates(2, kProgId));
    XmlNodeList views = document.selectNodes(L"/UILayoutDescription/NavigationArea/ApplicationView");
    std::vector<std::wstring> seen;
    for (long i = 0; i < views.length(); ++i)
        seen.push_back(Attribute(views.item(i), L"viewID") + L":" + Attribute(views.item(i), L"state"));
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"11:5", L"12:4", L"10:5", L"21:0", L"20:0"}));
    EXPECT_EQ(Attribute(views.item(2), L"semanticError"), L"") << "a menu's own error only";
    EXPECT_FALSE(Attribute(views.item(1), L"semanticError").empty());

    EXPECT_FALSE(Parse(builder.GetApplicationViewStates(7, kProgId)).selectSingleNode(L"//ApplicationView"))
        << "an unknown dataset writes nothing";
}
