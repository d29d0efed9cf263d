// The navigation and view-state documents: the tree a user may see, each view's status over the
// dataset's store, and the roll-up of the view states.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../parameters/ParameterTestSupport.h"
#include "DeviceModel/model/IMethod.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/model/LookupService.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/ui/BrandingManager.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/UserInfo.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNamedNodeMap.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// The tests look menus up under this exact spelling; a name that differs only in case gets the
// bare template.
constexpr const wchar_t* kProgId = L"Test.UICtrl";

// Holds two stores with the same three parameters and one menu tree whose entries differ in the
// rights they ask for. Most tests read the tree as built here, and some append further top menus
// to it before asking for a document.
class NavigationTest : public testing::Test {
protected:
    NavigationTest()
    {
        // The numbers 1 and 2 are the dataset ids that the tests pass to the builder. 7 is left
        // unregistered, and the tests use it as the unknown dataset.
        registry.AddVirtualMemory(&offline, 1);
        registry.AddVirtualMemory(&online, 2);
        // Both stores get the same ids and values, so a result that differs between dataset 1 and
        // 2 comes from the kind of store or from the one unread value set below.
        for (CVirtualMemory* store : {&offline, &online}) {
            Add(*store, 1);
            Add(*store, 2)->SetValue(150);  // out of range: a semantic error
            Add(*store, 3);
        }
        static_cast<CUInt16Parameter*>(online.GetParameter(3))->SetValueValid(false);  // never read

        // The interface is named before its first menu is opened; the documents are later asked
        // for under the same name.
        builder.AddUserInterface(kProgId, 1);
        // Calls nest: a menu opened before the last one is closed becomes its child. So 11 and 12
        // lie under 10, while parameter 1 belongs to 10 itself.
        builder.OpenMenu(10, L"setup", L"{Setup}", 1, -1);
        builder.AddParameter(1, 1, 0, 0, -1, -1, 0);
        builder.OpenMenu(11, L"gas", L"{Gas}", 1, -1);
        // Parameter 3 stands before 2 on purpose. In the online store the walk meets the unread 3
        // first and never reports the range error of 2; in the offline store it passes 3 and
        // reaches 2. Swapping the two would take away what the status test tells apart.
        builder.AddParameter(3, 1, 0, 0, -1, -1, 0);
        builder.AddParameter(2, 1, 0, 0, -1, -1, 0);
        builder.CloseMenu();
        builder.OpenMenu(12, L"service", L"{Service}", 1, -1);
        // With 0x20 the menu is offered only to a user with the administrator right. Menus 10 and
        // 11 carry no flag and are offered to each user in the tests.
        builder.AddMenuFlags(0x20);
        builder.AddParameter(2, 1, 0, 0, -1, -1, 0);
        builder.CloseMenu();
        builder.CloseMenu();
        builder.OpenMenu(20, L"admin", L"{Admin}", 1, -1);
        builder.AddMenuFlags(0x20);
        // Menu 21 asks only for 0x01, which the observer level meets, but it lies under 20, which
        // asks for 0x20. A user needs both: an observer stops at 20, an operator with the
        // administrator right gets 20 without 21, and an observer with that right gets both.
        builder.OpenMenu(21, L"everyone", L"{Everyone}", 1, -1);
        builder.AddMenuFlags(0x01);
        builder.CloseMenu();
        builder.CloseMenu();
        // The 0 makes the menu invisible whatever the user's rights are, so 30 turns up in none of
        // the expected trees or view states.
        builder.OpenMenu(30, L"hidden", L"{Hidden}", 0, -1);
        builder.CloseMenu();
    }

    // Makes a parameter with the range 0 to 100 and hands it to the store under its id. The
    // pointer that comes back is for further setup only; the tests never delete it.
    CUInt16Parameter* Add(CVirtualMemory& store, std::int32_t id)
    {
        auto* parameter = new CUInt16Parameter(L"p" + std::to_wstring(id), &store, id);
        parameter->SetMinimum(0, 0);
        parameter->SetMaximum(100, 0);
        store.AddParameter(parameter, id);
        return parameter;
    }

    // The attributes go into the element as they are, without escaping, so a caller has to pass
    // well-formed pairs in single quotes, such as userLevel='observer'.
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

    // Keeps a missing attribute apart from one that is written empty. Several checks rest on that
    // difference: semanticError is present but empty on a menu without an error, while the nested
    // entry has no tag at all.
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
            // Each entry is followed by a blank, also the last one inside the brackets. Entry 10
            // with the single child 11 therefore gives "10(11 ) ", and the expected strings have
            // to keep those blanks.
            if (entry.hasChildNodes()) text += L"(" + Tree(entry) + L")";
            text += L" ";
        }
        return text;
    }

    // The order of these members matters. The stores take the address of the services, and the
    // builder takes those of the lookup and the registry, so what is pointed to is built first and
    // destroyed last.
    FakeCommonServices services;
    // The last argument is what sets the stores apart: false for values that need no device read,
    // true for values that have to come from the device.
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
    // An observer lacks 0x20, so 12 and 20 drop out, and 21 goes with its parent. For the operator
    // with the administrator right 20 stays, but without brackets, since 21 asks for the
    // observer's 0x01. The OEM service right does not stand in for the administrator right: the
    // last user sees no more than the observer does.
    const Case cases[] = {
        {L"userLevel='observer'", L"10(11 ) "},
        {L"userLevel='operator' administrator='1'", L"10(11 12 ) 20 "},
        {L"userLevel='observer' administrator='1'", L"10(11 12 ) 20(21 ) "},
        {L"userLevel='maintenance' oemService='1'", L"10(11 ) "},
    };
    for (const Case& c : cases) {
        const auto user = User(c.user);
        // One builder serves the four users in turn, so this also shows that a tree built for one
        // user leaves nothing behind in the next.
        XmlDocument document = Parse(builder.GetLayoutDescription(user.get(), kProgId, 1));
        XmlNode navigation = document.selectSingleNode(L"/UILayoutDescription/NavigationArea");
        EXPECT_EQ(Tree(navigation), c.tree) << _bstr_t(c.user).utf8();
        EXPECT_EQ(Attribute(navigation, L"hide"), L"1");
        EXPECT_EQ(Attribute(document.documentElement(), L"progId"), kProgId);
        // The one element found is the placeholder view that the template brings along.
        EXPECT_EQ(document.selectNodes(L"//ApplicationArea/*").length(), 1) << "no views in a navigation";
    }
    // The builder remembers the rights of the last user it made a navigation for, here maintenance
    // with OEM service, which sets the two bits 0x10 and 0x04. The view states are later worked
    // out from this mask.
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
        // The first match in document order is menu 10, and the first Entry below it is menu 11,
        // the only child that an observer is offered.
        XmlNode setup = document.selectSingleNode(L"/UILayoutDescription/NavigationArea/Entry");
        XmlNode gas = setup.selectSingleNode(L"Entry");
        EXPECT_EQ(Attribute(setup, L"tag"), L"RootItem");
        EXPECT_EQ(Attribute(gas, L"tag"), L"<absent>");
        // The status of 10 covers its own parameter 1 only and stays 0, although 11 below it has 4
        // or 5. Sub-menus are not rolled up here, unlike in the view states.
        EXPECT_EQ(Attribute(setup, L"dataStatus"), c.setupStatus) << c.dataset;
        EXPECT_EQ(Attribute(setup, L"semanticError"), L"") << "always written";
        EXPECT_EQ(Attribute(gas, L"dataStatus"), c.gasStatus) << c.dataset;
        EXPECT_EQ(Attribute(gas, L"semanticError").empty(), !c.gasHasError) << c.dataset;
        // Only the difference from the raw key is checked, so the test does not depend on the
        // wording of the translation.
        EXPECT_NE(Attribute(gas, L"label"), L"{Gas}") << "labels are translated";
    }
    // An unknown dataset throws here, whereas GetApplicationViewStates answers the same id with a
    // document that holds no views.
    EXPECT_THROW(builder.GetLayoutDescription(observer.get(), kProgId, 7), std::exception);
}

TEST_F(NavigationTest, AnUnknownControlGetsTheBareTemplate)
{
    const auto observer = User(L"userLevel='observer'");
    // The second name is the registered one in lower case, which shows that the lookup respects
    // case.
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
    // This call takes no user. It relies on the rights kept by the last GetLayoutDescription, and
    // none has been made on this builder yet.
    EXPECT_FALSE(Parse(builder.GetApplicationViewStates(2, kProgId)).selectSingleNode(L"//ApplicationView"))
        << "no user yet: nothing offered";

    const auto admin = User(L"userLevel='observer' administrator='1'");
    // Called only for its side effect of keeping the user's rights, so the returned text is
    // dropped. The dataset is not carried over: this call names 1, and the states below are asked
    // for 2.
    builder.GetLayoutDescription(admin.get(), kProgId, 1);
    XmlDocument document = Parse(builder.GetApplicationViewStates(2, kProgId));
    XmlNodeList views = document.selectNodes(L"/UILayoutDescription/NavigationArea/ApplicationView");
    std::vector<std::wstring> seen;
    for (long i = 0; i < views.length(); ++i)
        seen.push_back(Attribute(views.item(i), L"viewID") + L":" + Attribute(views.item(i), L"state"));
    // Sub-menus come before their menu. Menu 11 stops at the unread value and gives 5, and 12
    // holds only the out-of-range parameter and gives 4. Menu 10 would be 0 by its own parameter
    // but takes the 5 from below. 21 and 20 hold no parameters and stay 0; 30 is invisible and
    // missing.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"11:5", L"12:4", L"10:5", L"21:0", L"20:0"}));
    // Items 2 and 1 are the menus 10 and 12. The state of a sub-menu moves up to its menu, but the
    // error text does not.
    EXPECT_EQ(Attribute(views.item(2), L"semanticError"), L"") << "a menu's own error only";
    EXPECT_FALSE(Attribute(views.item(1), L"semanticError").empty());

    EXPECT_FALSE(Parse(builder.GetApplicationViewStates(7, kProgId)).selectSingleNode(L"//ApplicationView"))
        << "an unknown dataset writes nothing";
}

TEST_F(NavigationTest, AViewLayoutIsRefusedWhenTheTreeHidesTheMenu)
{
    // For an unknown control the builder returns its document without adding a view. A refused
    // menu has to give the same text, character for character.
    const std::wstring unchanged = builder.GetViewLayoutDescription(nullptr, L"Other.UICtrl", 1, 10);
    struct Case {
        const wchar_t* user;
        std::int32_t menu;
        bool written;
    };
    const Case cases[] = {
        {L"userLevel='observer'", 11, true},
        {L"userLevel='observer'", 12, false},                     // needs the administrator bit
        {L"userLevel='observer'", 21, false},                     // its parent needs it
        {L"userLevel='observer' administrator='1'", 21, true},
        {L"userLevel='observer'", 99, false},                     // not in the tree
    };
    for (const Case& c : cases) {
        // The temporary user lives until the end of this statement, so the raw pointer is valid
        // for the whole call.
        const std::wstring text = builder.GetViewLayoutDescription(User(c.user).get(), kProgId, 1, c.menu);
        XmlDocument document = Parse(text);
        // The template's placeholder view comes first; a written view follows it.
        XmlNode view = document.documentElement().selectSingleNode(L"ApplicationArea").lastChild();
        // When nothing is written, the last child is the placeholder itself, whose viewId is 0.
        EXPECT_EQ(c.written ? std::to_wstring(c.menu) : L"0", Attribute(view, L"viewId")) << c.user << c.menu;
        if (!c.written) {
            EXPECT_EQ(unchanged, text) << c.user << c.menu;
        }
    }
}

TEST_F(NavigationTest, DoubleColumnPlacementAndTabPagesByRights)
{
    // The fixture has closed its menus, so 40 becomes a further top menu. The final 7 is its help
    // context id, which is read back from the view below.
    builder.OpenMenu(40, L"layout", L"{Layout}", 1, 7);
    builder.AddMenuFlags(0x01);
    builder.SetDoubleColumn(1);
    builder.AddCaption(L"{A}", 1);
    builder.AddStaticText(L"{B}", 1);
    builder.AddColumnBreak();
    builder.AddCaption(L"{C}", 1);
    // A new row also goes back to the first column, so {D} lands in column 0 although {C} before
    // it was in column 1.
    builder.AddNewRow();
    builder.AddHiddenParameter(1, 1, 0, 0, -1, -1, 0);
    builder.AddCaption(L"{D}", 1);
    // The 0 makes this caption invisible. It gets no control, which is why four places are
    // expected and not five.
    builder.AddCaption(L"{E}", 0);
    builder.CloseMenu();
    builder.OpenTabContainer(50, L"tabs", L"{Tabs}", 1, -1);
    builder.AddMenuFlags(0x01);
    // Pages are closed with CloseMenu just as menus are. The three pages take three calls, and the
    // fourth one closes the container.
    builder.OpenTabPage(51, L"open", L"{Open}", 1, -1);
    builder.CloseMenu();
    builder.OpenTabPage(52, L"admin page", L"{AdminPage}", 1, -1);
    builder.AddMenuFlags(0x20);
    builder.CloseMenu();
    builder.OpenTabPage(53, L"hidden page", L"{HiddenPage}", 0, -1);
    builder.CloseMenu();
    builder.CloseMenu();

    const auto observer = User(L"userLevel='observer'");
    XmlDocument view = Parse(builder.GetViewLayoutDescription(observer.get(), kProgId, 1, 40));
    XmlNode generic = view.documentElement().selectSingleNode(L"ApplicationArea/GenericView[@viewId='40']");
    ASSERT_TRUE(generic);
    EXPECT_EQ(L"DoubleColumnLayout", Attribute(generic, L"layoutManager"));
    EXPECT_EQ(L"7", Attribute(generic, L"helpContextId"));
    std::wstring placed;
    for (XmlNode control = generic.firstChild(); control; control = control.nextSibling()) {
        XmlNode location = control.selectSingleNode(L"Location");
        placed += L"(" + Attribute(location, L"newRow") + L"," + Attribute(location, L"column") + L")";
    }
    // {A} opens the first row at (1,0) and {B} follows in it at (0,0). The column break moves {C}
    // to (0,1). The new row is used up by the hidden parameter, which writes no control, so {D}
    // gets (0,0) instead of (1,0).
    EXPECT_EQ(L"(1,0)(0,0)(0,1)(0,0)", placed);  // the hidden parameter ends the new row's start

    // Both users are observers and so meet the 0x01 of the container. Page 51 asks for nothing and
    // shows for both, 52 needs the administrator right, and 53 is invisible to both.
    for (const auto& [user, pages] : {std::pair{L"userLevel='observer'", L"51 "},
                                      std::pair{L"userLevel='observer' administrator='1'", L"51 52 "}}) {
        XmlDocument tabs = Parse(builder.GetViewLayoutDescription(User(user).get(), kProgId, 1, 50));
        XmlNode container = tabs.documentElement().selectSingleNode(L"ApplicationArea/TabbedContainer");
        ASSERT_TRUE(container) << user;
        std::wstring written;
        for (XmlNode page = container.firstChild(); page; page = page.nextSibling())
            written += Attribute(page, L"viewId") + L" ";
        EXPECT_EQ(std::wstring(pages), written) << user;
    }
}

TEST_F(NavigationTest, EachParameterGetsTheControlItsTypeAndRecordAskFor)
{
    // The two dynamic parameters differ only in their handling. 60 can only be read and gets a
    // display; 61 can also be written, so its control depends on the record that places it in the
    // menu.
    auto* dynamicRead = Add(offline, 60);
    dynamicRead->SetDynamic(true);
    dynamicRead->SetHandling(EParameterHandlingRead);
    auto* dynamicBoth = Add(offline, 61);
    dynamicBoth->SetDynamic(true);
    dynamicBoth->SetHandling(EParameterHandlingBoth);
    auto* options = new CEnum8Parameter(L"p62", &offline, 62);
    options->AddPossibleValue(1, L"One", L"");
    options->AddPossibleValue(2, L"Two", L"");
    options->SetPresentation(2);
    offline.AddParameter(options, 62);
    auto* bits = new CBitEnum8Parameter(L"p63", &offline, 63);
    for (std::uint32_t bit : {1u, 2u, 4u}) bits->AddPossibleValue(bit, L"Bit" + std::to_wstring(bit), L"");
    offline.AddParameter(bits, 63);
    // The length of 8 given here comes back as stringLength on the text control.
    offline.AddParameter(new CStringAsciiParameter(L"p64", &offline, 8u, 64), 64);
    Add(offline, 65)->SetVisible(false);

    builder.OpenMenu(60, L"controls", L"{Controls}", 1, -1);
    builder.AddMenuFlags(0x01);
    builder.AddParameter(60, 1, 0, 0, -1, -1, 0);
    builder.AddParameter(61, 1, 0, 0, -1, -1, 0);
    // The third argument makes the record read-only. The same parameter 61 was numeric one record
    // earlier; now it becomes a display with enabled="0".
    builder.AddParameter(61, 1, 1, 0, -1, -1, 0);
    builder.AddParameter(1, 1, 1, 0, -1, -1, 0);   // not dynamic: numeric, disabled
    builder.AddParameter(62, 1, 1, 0, -1, -1, 0);  // option control even when read-only
    // The second argument picks the bit to show. With 4 the record becomes a bit control for that
    // bit alone; with 0 the next record lists the three bits together.
    builder.AddParameterEx(63, 4, 1, 0, 0, -1, -1, 0);
    builder.AddParameterEx(63, 0, 1, 0, 0, -1, -1, 0);
    builder.AddParameter(64, 1, 0, 1, 5, 120, 0);
    builder.AddParameter(65, 1, 0, 0, -1, -1, 0);  // an invisible parameter: no control
    builder.AddParameter(99, 1, 0, 0, -1, -1, 0);  // not in the store: no control
    builder.CloseMenu();

    const auto observer = User(L"userLevel='observer'");
    XmlDocument document = Parse(builder.GetViewLayoutDescription(observer.get(), kProgId, 1, 60));
    XmlNode view = document.documentElement().selectSingleNode(L"ApplicationArea/GenericView[@viewId='60']");
    ASSERT_TRUE(view);
    std::wstring written;
    for (XmlNode control = view.firstChild(); control; control = control.nextSibling())
        written += control.nodeName() + L":" + Attribute(control, L"tag") + L":" + Attribute(control, L"enabled") + L" ";
    // A read-only record is what writes enabled="0". Parameter 60 can only be read, yet its record
    // is not read-only, and its control has no enabled attribute. The ten records give eight
    // controls, as 65 and 99 drop out.
    EXPECT_EQ(L"FdtAnalogDisplayControl:60:<absent> FdtNumericControl:61:<absent> FdtAnalogDisplayControl:61:0 "
              L"FdtNumericControl:1:0 FdtOptionControl:62:0 FdtBitControl:63:<absent> "
              L"FdtBitEnumeratedControl:63:<absent> FdtTextControl:64:<absent> ",
              written);
    EXPECT_EQ(2, view.selectNodes(L"FdtOptionControl//Choice").length());
    // Of the three bits that the parameter defines, the bit control carries only the one its mask
    // names.
    EXPECT_EQ(1, view.selectNodes(L"FdtBitControl//BitEnumerator").length());
    EXPECT_EQ(3, view.selectNodes(L"FdtBitEnumeratedControl//BitEnumerator").length());
    XmlNode text = view.selectSingleNode(L"FdtTextControl");
    // Unlike the other records in this menu, the one for 64 passes 1, 5 and 120. The 5 returns as
    // the help context id, and the control starts with an OverwriteSize element.
    EXPECT_EQ(L"OverwriteSize", text.firstChild().nodeName());
    EXPECT_EQ(L"8", Attribute(text, L"stringLength"));
    EXPECT_EQ(L"5", Attribute(text, L"helpContextID"));
}

TEST_F(NavigationTest, AViewWithNothingButACaptionShowsTheDevicePicture)
{
    builder.OpenMenu(70, L"empty", L"{Empty}", 1, -1);
    builder.CloseMenu();
    builder.OpenMenu(71, L"caption", L"{CaptionOnly}", 1, -1);
    builder.AddCaption(L"{Title}", 1);
    builder.CloseMenu();
    builder.OpenMenu(72, L"caption and bar", L"{Bar}", 1, -1);
    builder.AddCaption(L"{Title}", 1);
    builder.AddFloatBar(1, 0, 1, 0);
    builder.AddFloatBar(99, 1, 1, 0);  // not in the store: no bar
    builder.CloseMenu();
    // Flags can still be added after a menu is closed, through its item. Here they open the three
    // menus to the observer.
    for (std::int32_t menu : {70, 71, 72}) builder.GetMenuItem(menu)->AddFlags(0x01);

    const auto observer = User(L"userLevel='observer'");
    // Gives the names of the controls in the view of one menu. The view asked for is the last
    // child, because the placeholder stands before it.
    auto controls = [&](std::int32_t menu) {
        XmlDocument document = Parse(builder.GetViewLayoutDescription(observer.get(), kProgId, 1, menu));
        XmlNode view = document.documentElement().selectSingleNode(L"ApplicationArea").lastChild();
        std::wstring names;
        for (XmlNode control = view.firstChild(); control; control = control.nextSibling())
            names += control.nodeName() + L" ";
        return names;
    };
    // This check has to come before the branding manager is set, since the same menu gets its
    // picture afterwards.
    EXPECT_EQ(L"", controls(70));  // no branding handed over: no picture
    CBrandingManager branding;
    // The builder is handed only the address, so the branding manager has to outlive the calls
    // below.
    builder.SetBrandingManager(&branding);
    EXPECT_EQ(L"FdtImageControl ", controls(70));
    // A caption does not count as content, so the picture is added after it. In menu 72 the float
    // bar for parameter 1 does count and keeps the picture away.
    EXPECT_EQ(L"FdtCaptionControl FdtImageControl ", controls(71));
    EXPECT_EQ(L"FdtCaptionControl FdtFloatBarControl ", controls(72));
}

// A bit control names the one bit it shows; a view that the document already holds under the
// menu's id takes the menu's controls; without a store to read there is no view to write.
TEST_F(NavigationTest, ABitControlNamesItsBitAndAViewAlreadyThereIsReused)
{
    auto* bits = new CBitEnum8Parameter(L"p63", &offline, 63);
    for (std::uint32_t bit : {1u, 2u, 4u}) bits->AddPossibleValue(bit, L"Bit" + std::to_wstring(bit), L"");
    offline.AddParameter(bits, 63);
    // The navigation document's template already holds a view of id 0.
    builder.OpenMenu(0, L"home", L"{Home}", 1, -1);
    builder.AddMenuFlags(0x01);
    // The mask 4 given here is the value expected in the control's bitMask attribute.
    builder.AddParameterEx(63, 4, 1, 0, 0, -1, -1, 0);
    builder.AddParameter(1, 1, 0, 0, -1, -1, 0);
    builder.CloseMenu();

    const auto observer = User(L"userLevel='observer'");
    XmlDocument document = Parse(builder.GetViewLayoutDescription(observer.get(), kProgId, 1, 0));
    XmlNodeList views = document.documentElement().selectNodes(L"ApplicationArea/GenericView");
    // Menu 0 shares its id with the placeholder, so its controls go into that view. A second view
    // with the same id would make this count 2.
    ASSERT_EQ(1, views.length());
    XmlNode view = views.item(0);
    EXPECT_EQ(L"<absent>", Attribute(view, L"label")) << "the view already there is used unchanged";
    XmlNode bit = view.selectSingleNode(L"FdtBitControl");
    ASSERT_TRUE(bit);
    EXPECT_EQ(L"4", Attribute(bit, L"bitMask"));
    EXPECT_EQ(L"bitMask", bit.attributes().item(0).nodeName()) << "the mask comes first";
    EXPECT_TRUE(view.selectSingleNode(L"FdtNumericControl"));

    CLookupService otherLookup;
    // The null pointer stands where the fixture passes its registry, so this builder has no store
    // to look up for a dataset.
    CMenuBuilder storeless{&otherLookup, nullptr};
    storeless.AddUserInterface(kProgId, 1);
    storeless.OpenMenu(10, L"setup", L"{Setup}", 1, -1);
    // The flag lets the observer in, so the missing view below is due to the missing store and not
    // to the user's rights.
    storeless.AddMenuFlags(0x01);
    // A caption needs no parameter, and still it is not written: the lack of a store drops the
    // view as a whole.
    storeless.AddCaption(L"{Title}", 1);
    storeless.CloseMenu();
    XmlDocument bare = Parse(storeless.GetViewLayoutDescription(observer.get(), kProgId, 1, 10));
    EXPECT_FALSE(bare.documentElement().selectSingleNode(L"ApplicationArea/GenericView[@viewId='10']"));
    EXPECT_FALSE(bare.documentElement().selectSingleNode(L"//FdtCaptionControl"));
}

namespace {

// A method as a view's button sees it: its name, picture, text and whether it is for the views.
class ButtonMethod : public IMethod {
public:
    ButtonMethod(std::wstring name, bool ui, std::wstring icon, std::wstring text)
        : name_(std::move(name)), ui_(ui), icon_(std::move(icon)), text_(std::move(text))
    {
    }
    std::wstring Execute(const std::wstring&, const std::wstring&, IMethod*) override { return {}; }
    void Cancel() override {}
    IMethod* GetCallingMethod() override { return nullptr; }
    IMethod* GetRunningAbortMethod() override { return nullptr; }
    void Response(const std::wstring&) override {}
    // Each method returns the same id, so the action ids expected in the test can only come from
    // the registered names.
    std::int32_t GetID() override { return 0; }
    std::wstring GetName() override { return name_; }
    std::wstring GetLabel() override { return {}; }
    void SetLabel(const std::wstring&) override {}
    std::wstring GetHelp() override { return {}; }
    void SetHelp(const std::wstring&) override {}
    std::int32_t AddAbortMethod(IMethod*) override { return 0; }
    bool HasAbortMethods() override { return false; }
    bool GetSpareFlag() override { return false; }
    void SetSpareFlag(bool) override {}
    std::wstring GetControlKey() override { return {}; }
    bool IsAbortMethodRun() override { return false; }
    void SetAbortMethodRun(bool) override {}
    bool IsFirstTextSet() override { return false; }
    std::wstring GetFirstText() override { return {}; }
    void SetFirstText(const std::wstring&) override {}
    void SetSecondText(const std::wstring&) override {}
    std::wstring GetSecondText() override { return {}; }
    bool HasSecondText() override { return false; }
    void SetShowStartScreen(bool) override {}
    bool GetShowStartScreen() override { return true; }
    std::wstring ExecuteBody(const std::wstring&, IMethod*) override { return {}; }
    bool GetUIFlag() override { return ui_; }
    // Derived from the icon name: a method made with an empty one reports that it has no icon.
    bool HasIcon() override { return !icon_.empty(); }
    std::wstring GetIcon() override { return icon_; }
    std::wstring GetButtonText() override { return text_; }

private:
    std::wstring name_;
    bool ui_;
    std::wstring icon_;
    std::wstring text_;
};

// Stands in for the method layer. Only the search by name finds anything; the search by id finds
// nothing, and the calls that would run or cancel a method report false.
class ButtonOperations : public IOperations {
public:
    bool RunMethod(std::int32_t, const std::wstring&) override { return false; }
    bool RunMethodByName(const std::wstring&, const std::wstring&) override { return false; }
    bool Cancel() override { return false; }
    bool HasNoAbortMethods() override { return true; }
    bool Response(const std::wstring&) override { return false; }
    IMethod* GetMethod(std::int32_t) override { return nullptr; }
    IMethod* GetMethodByName(const std::wstring& name) override
    {
        // The first method with an equal name wins, and the vector keeps ownership of the result.
        // An unknown name such as "missing" runs through to the null pointer.
        for (auto& method : methods)
            if (method->GetName() == name) return method.get();
        return nullptr;
    }
    bool IsMethodRunning() override { return false; }

    std::vector<std::unique_ptr<ButtonMethod>> methods;
};

}  // namespace

TEST_F(NavigationTest, MethodButtonsAndPathRecordsGetTheirControls)
{
    ButtonOperations operations;
    operations.methods.push_back(std::make_unique<ButtonMethod>(L"zero", true, L"", L""));
    operations.methods.push_back(std::make_unique<ButtonMethod>(L"span", true, L"SpanIcon", L"SpanButton"));
    operations.methods.push_back(std::make_unique<ButtonMethod>(L"text only", true, L"", L"SpanButton"));
    operations.methods.push_back(std::make_unique<ButtonMethod>(L"internal", false, L"", L""));
    operations.methods.push_back(std::make_unique<ButtonMethod>(L"nameless", true, L"", L""));
    lookup.RegisterName(20001, L"zero");
    lookup.RegisterName(20002, L"span");
    lookup.RegisterName(20003, L"text only");
    lookup.RegisterName(20004, L"internal");
    // The builder below is given these services rather than the fixture's lookup, so the action
    // ids come from the names registered here. "nameless" is registered in neither place, which
    // menu 81 depends on.
    FakeCommonServices methodServices;
    methodServices.lookup.RegisterName(20001, L"zero");
    methodServices.lookup.RegisterName(20002, L"span");
    methodServices.lookup.RegisterName(20003, L"text only");
    CMenuBuilder menus(&registry, nullptr, &methodServices, nullptr, nullptr, nullptr, &operations);

    auto* record = new CStandardCollectionParameter(L"record", &offline, 46000);
    offline.AddParameter(record, 46000);
    // Member 0 of the record is parameter 1 and member 1 is parameter 3. A path of {1} from 46000
    // therefore ends at parameter 3, whose tag is expected below.
    record->AddRecordMember(0, 1, L"", L"");
    record->AddRecordMember(1, 3, L"", L"");

    menus.AddUserInterface(kProgId, 0);
    menus.OpenMenu(80, L"buttons", L"{Buttons}", 1, -1);
    menus.SetDoubleColumn(0);
    menus.AddMethod(L"zero", 1);
    menus.AddMethod(L"span", 1);
    menus.AddMethod(L"text only", 1);
    menus.AddMethod(L"internal", 1);  // not meant for views: no button
    menus.AddMethod(L"missing", 1);   // the method layer lacks it: no button
    menus.AddMethod(L"zero", 0);      // an invisible record
    menus.AddParameterByPath(46000, {{1, false}}, 1, 1, 0);
    menus.AddParameterByPath(46000, {{7, false}}, 1, 0, 0);  // no such member: no control
    menus.AddParameterByPath(555, {{0, false}}, 1, 0, 0);    // no such parameter: no control
    menus.AddParameterByPath(46000, {}, 1, 0, 0);            // the record itself shows nothing
    menus.CloseMenu();
    // The valid parameter comes first to show that a later failure also discards what stood before
    // it in the same view.
    menus.OpenMenu(81, L"broken", L"{Broken}", 1, -1);
    menus.AddParameter(1, 1, 0, 0, -1, -1, 0);
    menus.AddMethod(L"nameless", 1);  // no id for its name: the view cannot be written
    menus.CloseMenu();

    // The texts sit in language support shared with other tests. They are set just for this one
    // document and cleared before the first assertion, so a failed check cannot leave them behind.
    GetLanguageSupport()->SetText(L"SpanButton", L"Span");
    GetLanguageSupport()->SetText(L"SpanIcon", L"/icons/span.png");
    // No user is needed here, because menu 80 carries no flags.
    XmlDocument document = Parse(menus.GetViewLayoutDescription(nullptr, kProgId, 1, 80));
    GetLanguageSupport()->Clear();
    XmlNode view = document.documentElement().selectSingleNode(L"ApplicationArea").lastChild();
    ASSERT_EQ(Attribute(view, L"viewId"), L"80");
    std::wstring written;
    for (XmlNode control = view.firstChild(); control; control = control.nextSibling()) {
        written += control.nodeName() + L":" + Attribute(control, L"tag") + L":" + Attribute(control, L"actionId") +
                   L":" + Attribute(control, L"icon") + L":" + Attribute(control, L"buttonText") + L":" +
                   Attribute(control, L"enabled") + L" ";
    }
    // Without icon and text a method gets a plain button; either of the two is enough for a label
    // button, and what is missing is left out as an attribute. The last control is the path to
    // parameter 3, disabled by its read-only record. The other six records write nothing.
    EXPECT_EQ(
        L"FdtButtonControl:zero:20001:<absent>:<absent>:<absent> "
        L"FdtLabelButtonControl:span:20002:/icons/span.png:Span:<absent> "
        L"FdtLabelButtonControl:text only:20003:<absent>:Span:<absent> "
        L"FdtNumericControl:3:<absent>:<absent>:<absent>:0 ",
        written);
    // Only the first control opens a row. The records without a control leave no gap or extra row
    // between the others.
    EXPECT_EQ(L"(1,0)(0,0)(0,0)(0,0)", [&] {
        std::wstring placed;
        for (XmlNode control = view.firstChild(); control; control = control.nextSibling()) {
            XmlNode location = control.selectSingleNode(L"Location");
            placed += L"(" + Attribute(location, L"newRow") + L"," + Attribute(location, L"column") + L")";
        }
        return placed;
    }());

    const std::wstring unchanged = menus.GetViewLayoutDescription(nullptr, L"Other.UICtrl", 1, 80);
    EXPECT_EQ(menus.GetViewLayoutDescription(nullptr, kProgId, 1, 81), unchanged)
        << "a method name without an id fails the whole view";
}
