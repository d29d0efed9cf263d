// The Quillon's content in the device model as the device DTM builds it at device-type
// acceptance: both stores, the command table, the method table and the expected identity.
#include <gtest/gtest.h>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/HARTIdentificationService.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/methods/MethodBase.h"
#include "DeviceModel/model/INameLookup.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/IUIService.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "DeviceModel/ui/ViewBuilder.h"
#include "DtmSpecific/initializers/MethodInitializer.h"
#include "DtmSpecific/initializers/QuillonContent.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/UserInfo.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/DtmSpecific/QuillonTestDTM.h"
#include "tests/dtm/device/WiredDTMTest.h"

namespace {

using namespace devicetest;

// Builds the DTM with its device model but without the wired managers, and keeps a plain pointer
// to the model. The DTM owns the model's lifetime as far as these tests go, so the pointer must
// not be used once the DTM is gone.
class QuillonModel : public WiredDTMTest<QuillonTestDTM> {
protected:
    void SetUp() override
    {
        // If creation fails fatally, SetUp returns here with the model still null, and the test
        // framework then skips the test body.
        ASSERT_NO_FATAL_FAILURE(CreateWithModel(Managers::None));
        model = dtm->GetDeviceModel();
    }

    CHARTDeviceModel* model = nullptr;
};

}  // namespace

TEST_F(QuillonModel, AcceptanceFillsStoresCommandsMethodsAndIdentity)
{
    EXPECT_TRUE(recording.Events(L"Error").empty());
    for (std::int32_t storeId : {1, 2}) {
        const ParameterIds ids = dtm->Stores()->GetVirtualMemory(storeId)->GetParameterIds();
        // Both stores hold 156 ids. The middle block of 146 fills indexes 3 to 148, and its two
        // ends are checked below: ids 4 and 149 are 146 apart when both are counted.
        ASSERT_EQ(ids.size(), 3u + 146u + 7u) << storeId;
        EXPECT_EQ(ids[3], 4);
        EXPECT_EQ(ids[148], 149);
    }

    // The model hands out the general communication interface; the command table is reached only
    // through the command-based one, so a null result here means the wrong kind of service.
    auto* commands = dynamic_cast<ICommandBasedCommunication*>(model->GetCommunicationService());
    ASSERT_NE(commands, nullptr);
    EXPECT_NE(commands->GetCommandAssembler()->GetCommand(188), nullptr);
    // The same choice as in the test of the command initializer alone: parameter 4 is read with
    // command 1.
    EXPECT_EQ(commands->GetCommandSelector()->GetCommandIdentifierForParameter(4, false).GetCommandNumber(), 1);

    INameLookup* names = model->GetCommonServices()->GetNameLookup();
    for (const auto& row : QuillonContent::MethodRows()) {
        IMethod* method = model->GetOperations()->GetMethod(row.id);
        ASSERT_NE(method, nullptr) << row.id;
        EXPECT_EQ(method->GetLabel(), row.label);
        // A row without help has a null pointer, which is expected to come out as an empty text.
        EXPECT_EQ(method->GetHelp(), row.help ? row.help : L"");
        EXPECT_TRUE(method->GetShowStartScreen());
        EXPECT_EQ(names->GetIDForName(row.name), row.id);
    }
    // One lookup serves methods, parameters and commands alike. The three names stand for one of
    // each: a method with id 20019, a parameter with id 4, and command 173 under 30000 + 173.
    EXPECT_EQ(names->GetIDForName(L"makeItSquawk"), 20019);
    EXPECT_EQ(names->GetIDForName(L"snsrValue"), 4);
    EXPECT_EQ(names->GetIDForName(L"173"), 30173);

    auto* identity = dynamic_cast<CHARTIdentificationService*>(model->GetIdentificationService());
    ASSERT_NE(identity, nullptr);
    // The first identity must be accepted. Each of the other two differs from it in a single
    // digit, the sixth and the twelfth, and must be refused, so both places take part in the
    // comparison.
    EXPECT_TRUE(identity->CheckIdentity(L"FEE4A105070301"));
    EXPECT_FALSE(identity->CheckIdentity(L"FEE4A205070301"));
    EXPECT_FALSE(identity->CheckIdentity(L"FEE4A105070201"));
}

namespace {

// Every parameter element of a tree, for checking that the menus name only real parameters.
void CollectParameters(const IMenuItem& item, std::vector<std::int32_t>& ids, std::size_t& menus)
{
    // Counts the item it is called with, the root included. A count above one therefore means that
    // the tree has at least one menu below its root.
    ++menus;
    EXPECT_NE(item.GetFlags(), 0) << "closing a top-level menu leaves no menu without users, " << item.GetId();
    for (std::size_t i = 0; i < item.GetElementCount(); ++i) {
        // Other kinds of element are passed over, since their ids do not name parameters of a
        // store.
        if (item.GetElement(i)->kind == EMenuElementKind::Parameter) ids.push_back(item.GetElement(i)->id);
    }
    // The lists are handed down by reference, so the ids of the whole tree gather in one vector,
    // each menu's own before those of its children. An id shown in several menus appears several
    // times.
    for (std::size_t i = 0; i < item.GetChildCount(); ++i) CollectParameters(*item.GetChild(i), ids, menus);
}

}  // namespace

TEST_F(QuillonModel, AcceptanceBuildsBothControlsMenuTreesOverRealParameters)
{
    CMenuBuilder* menus = model->GetMenuBuilder();
    ASSERT_NE(menus, nullptr);
    ASSERT_EQ(menus->GetUserInterfaceCount(), 2u);
    // The two kinds of unknown id behave differently: an unknown parameter in a known store gives
    // null, while an unknown store throws.
    EXPECT_EQ(menus->GetPrimitiveParameter(1, 999999), nullptr);
    EXPECT_THROW(menus->GetPrimitiveParameter(77, 4), std::runtime_error) << "the registry's error for an unknown store";
    // Store 1 serves for the trees of both controls here; the first test expects the same number
    // of ids in both stores.
    IVirtualMemory* online = dtm->Stores()->GetVirtualMemory(1);
    for (const wchar_t* progId : {L"QuillonOnline.UICtrl", L"QuillonOffline.UICtrl"}) {
        const CMenuUserInterface* ui = menus->FindUserInterface(progId);
        ASSERT_NE(ui, nullptr) << progId;
        // The current menu has no parent only at the top of a tree, so this shows that each opened
        // menu was closed again while the trees were built.
        EXPECT_EQ(menus->GetCurrentMenu()->GetParent(), nullptr) << "every menu was closed";
        std::vector<std::int32_t> ids;
        std::size_t count = 0;
        CollectParameters(*ui->root, ids, count);
        EXPECT_GT(count, 1u) << progId;
        EXPECT_FALSE(ids.empty()) << progId;
        for (std::int32_t id : ids) EXPECT_NE(online->GetParameter(id), nullptr) << progId << " " << id;
        // Compares addresses, so the builder must return the store's own object and not a copy.
        // The cast to the base class makes both pointers the same type.
        EXPECT_EQ(static_cast<CParameterBase*>(menus->GetPrimitiveParameter(1, ids.front())), online->GetParameter(ids.front())) << progId;
    }
}

// Every menu of both controls reaches the navigation and the view states, the user with every
// right sees at least what an observer sees, and each entry names a menu of the control's tree.
TEST_F(QuillonModel, BothControlsNavigationAndViewStatesFollowTheUsersRights)
{
    CMenuBuilder* menus = model->GetMenuBuilder();
    ASSERT_NE(menus, nullptr);
    const auto parse = [](const std::wstring& text) {
        return GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
    };
    for (const wchar_t* progId : {L"QuillonOnline.UICtrl", L"QuillonOffline.UICtrl"}) {
        long counts[2] = {0, 0};
        // Index 0 is the observer and index 1 the user with every right; the counts are kept in
        // the same order for the comparison after the loop.
        const wchar_t* users[2] = {L"userLevel='observer'",
                                   L"userLevel='planningEngineer' administrator='1' oemService='1'"};
        for (int u = 0; u < 2; ++u) {
            CUserInfo user;
            user.LoadFromXML(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' " + std::wstring(users[u]) + L"/>");
            // This call must come before the view states and the kept user mask are read. Those
            // take no user, so they are checked against the rights of the user whose layout was
            // asked for last.
            XmlDocument navigation = parse(menus->GetLayoutDescription(&user, progId, 1));
            XmlNodeList entries = navigation.selectNodes(L"//Entry");
            counts[u] = entries.length();
            for (long i = 0; i < entries.length(); ++i) {
                const std::wstring id = entries.item(i).getAttributeNode(L"assignedApplicationViewId").text();
                EXPECT_NE(CMenuBuilder::FindMenuItem(menus->GetKeptUserMask(),
                                                     menus->FindUserInterface(progId)->root.get(), std::stoi(id)),
                          nullptr)
                    << progId << " " << id;
            }
            XmlDocument states = parse(menus->GetApplicationViewStates(1, progId));
            // One view state is expected for each navigation entry of this user, no more and no
            // fewer.
            EXPECT_EQ(states.selectNodes(L"//ApplicationView").length(), counts[u]) << progId;
        }
        EXPECT_GT(counts[0], 0) << progId;
        EXPECT_GE(counts[1], counts[0]) << progId;
    }
}

// Every view a full-rights user is offered comes back as a well-formed layout of that menu, and
// every control of a parameter names a parameter of the dataset's store; its view data describes them.
TEST_F(QuillonModel, EveryOfferedViewOfBothControlsHasALayoutAndViewData)
{
    CMenuBuilder* menus = model->GetMenuBuilder();
    ASSERT_NE(menus, nullptr);
    IVirtualMemory* store = dtm->Stores()->GetVirtualMemory(1);
    const auto parse = [](const std::wstring& text) {
        return GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
    };
    CParameterDescriptionBuilder descriptions(store);
    // The view builder works on the same store as the menus, and the one description builder fills
    // two of its parameters.
    CViewBuilder viewData(store, &descriptions, &descriptions, nullptr);
    CUserInfo user;
    user.LoadFromXML(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' "
                     L"userLevel='planningEngineer' administrator='1' oemService='1'/>");
    for (const wchar_t* progId : {L"QuillonOnline.UICtrl", L"QuillonOffline.UICtrl"}) {
        // Taken from the navigation of a user with every right, so the loop covers the views this
        // user is offered, not the menus that never appear there.
        XmlNodeList entries = parse(menus->GetLayoutDescription(&user, progId, 1)).selectNodes(L"//Entry");
        long parameterControls = 0;
        long describedControls = 0;
        for (long i = 0; i < entries.length(); ++i) {
            const std::wstring id = entries.item(i).getAttributeNode(L"assignedApplicationViewId").text();
            XmlDocument layout = parse(menus->GetViewLayoutDescription(&user, progId, 1, std::stoi(id)));
            ASSERT_TRUE(layout) << progId << " " << id;
            // The view is the last child of the application area, and its id must be that of the
            // menu asked for.
            XmlNode view = layout.documentElement().selectSingleNode(L"ApplicationArea").lastChild();
            EXPECT_EQ(view.getAttributeNode(L"viewId").text(), id) << progId;
            // The view data is made from the text of the layout just received, so the two can be
            // compared control by control and a fault in the layout shows here too.
            XmlDocument data = parse(viewData.GetViewData(layout.xml(), std::stoi(id)));
            ASSERT_TRUE(data) << progId << " " << id;
            EXPECT_EQ(data.documentElement().nodeName(), L"ViewData");
            describedControls += data.selectNodes(L"/ViewData/ControlData[@parameterID]").length();
            XmlNodeList controls = view.selectNodes(L".//*[@tag]");
            for (long c = 0; c < controls.length(); ++c) {
                XmlNode control = controls.item(c);
                const std::wstring name = control.nodeName();
                const std::wstring tag = control.getAttributeNode(L"tag").text();
                // These elements carry a tag that is not read as a parameter id; a button's, for
                // one, is a method name. They must be skipped before the conversion below, because
                // std::stoi throws on text without a number.
                if (tag.empty() || name == L"FdtCustomDialogControl" || name == L"Choice" ||
                    name == L"FdtButtonControl" || name == L"FdtLabelButtonControl")
                    continue;
                ++parameterControls;
                EXPECT_TRUE(store->ExistsParameter(std::stoi(tag))) << progId << " " << id << " " << name << " " << tag;
            }
        }
        // Without these totals the test would also pass if no view had a single parameter control,
        // since the checks in the loop would then never run.
        EXPECT_GT(parameterControls, 0) << progId;
        EXPECT_GT(describedControls, 0) << progId;
    }
}

namespace {

// Loads without a namespace manager's prefixes, so the paths in the tests can use plain element
// names.
XmlDocument ParseText(const std::wstring& text)
{
    return GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
}

std::unique_ptr<CUserInfo> MakeUser(const wchar_t* attributes)
{
    auto user = std::make_unique<CUserInfo>();
    // The attributes are pasted into the element as they stand, so they must be well-formed XML
    // with single-quoted values, as in "userLevel='observer'".
    user->LoadFromXML(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' " + std::wstring(attributes) + L"/>");
    return user;
}

// Every menu of a tree, depth first, containers' pages included.
void CollectMenus(IMenuItem& item, std::vector<IMenuItem*>& menus)
{
    // The root is left out because it is no view that could be asked for, but its children are
    // still visited. A parent comes before its children in the list.
    if (item.GetId() != CMenuBuilder::kRootMenuId) menus.push_back(&item);
    for (std::size_t i = 0; i < item.GetChildCount(); ++i) CollectMenus(*item.GetChild(i), menus);
}

}  // namespace

// Through the model's user-interface service, as the DTM core asks it: for each control over the
// store it edits, the navigation, the view states and, for every menu of its tree, the view's
// layout and its view data are well formed, and every control names a parameter of that store or
// a method of the method layer.
TEST_F(QuillonModel, TheUIServiceServesEveryMenuOfBothControls)
{
    IUIService* ui = model->GetUIService();
    ASSERT_NE(ui, nullptr);
    CMenuBuilder* menus = model->GetMenuBuilder();
    // The cast turns the builder's pointer into the interface type, so the comparison tells
    // whether both are the same object.
    ASSERT_EQ(static_cast<IUIService*>(menus), ui) << "the menu builder is the model's service";
    const auto user = MakeUser(L"userLevel='planningEngineer' administrator='1' oemService='1'");
    struct Control {
        const wchar_t* progId;
        std::int32_t store;
    };
    // Each control is paired with the store it edits, 2 for online and 1 for offline, and that
    // store is used for the layout, the data and the parameter checks alike.
    for (const Control control : {Control{L"QuillonOnline.UICtrl", 2}, Control{L"QuillonOffline.UICtrl", 1}}) {
        SCOPED_TRACE(testing::Message() << _bstr_t(control.progId).utf8());
        IVirtualMemory* store = dtm->Stores()->GetVirtualMemory(control.store);
        XmlDocument navigation = ParseText(ui->GetLayoutDescription(user.get(), control.progId, control.store));
        ASSERT_TRUE(navigation);
        EXPECT_GT(navigation.selectNodes(L"/UILayoutDescription/NavigationArea//Entry").length(), 0);
        XmlDocument states = ParseText(menus->GetApplicationViewStates(control.store, control.progId));
        ASSERT_TRUE(states);
        EXPECT_GT(states.selectNodes(L"/UILayoutDescription/NavigationArea/ApplicationView").length(), 0);

        std::vector<IMenuItem*> all;
        // Walks the tree itself and not the navigation, so menus without a navigation entry are
        // asked for their view as well.
        CollectMenus(*menus->FindUserInterface(control.progId)->root, all);
        ASSERT_FALSE(all.empty());
        long parameters = 0, buttons = 0, described = 0;
        for (IMenuItem* menu : all) {
            const std::int32_t id = menu->GetId();
            SCOPED_TRACE(id);
            XmlDocument layout = ParseText(ui->GetViewLayoutDescription(user.get(), control.progId, control.store, id));
            ASSERT_TRUE(layout);
            XmlNode view = layout.documentElement().selectSingleNode(L"ApplicationArea").lastChild();
            ASSERT_EQ(view.getAttributeNode(L"viewId").text(), std::to_wstring(id));
            XmlNodeList controls = view.selectNodes(L".//*[@tag]");
            for (long c = 0; c < controls.length(); ++c) {
                const XmlNode element = controls.item(c);
                const std::wstring name = element.nodeName();
                const std::wstring tag = element.getAttributeNode(L"tag").text();
                // A button's tag is the name of a method, and its action id must be the number the
                // lookup gives for that name: a button tagged makeItSquawk needs the action id
                // 20019.
                if (name == L"FdtButtonControl" || name == L"FdtLabelButtonControl") {
                    ++buttons;
                    EXPECT_NE(model->GetOperations()->GetMethodByName(tag), nullptr) << tag;
                    EXPECT_EQ(element.getAttributeNode(L"actionId").text(),
                              std::to_wstring(model->GetCommonServices()->GetNameLookup()->GetIDForName(tag)));
                } else if (!tag.empty() && name != L"Choice") {
                    // Elements with an empty tag and the choices of a list do not reach this
                    // branch, so the tag can be converted to a number.
                    ++parameters;
                    EXPECT_TRUE(store->ExistsParameter(std::stoi(tag))) << name << " " << tag;
                }
            }
            // Asked through the service for the same user, control, store and menu as the layout
            // above.
            XmlDocument data = ParseText(ui->GetViewData(user.get(), control.progId, control.store, id));
            ASSERT_TRUE(data);
            ASSERT_EQ(data.documentElement().nodeName(), L"ViewData");
            XmlNodeList described_ = data.selectNodes(L"/ViewData/ControlData[@parameterID]");
            described += described_.length();
            for (long c = 0; c < described_.length(); ++c) {
                const std::wstring parameter = described_.item(c).getAttributeNode(L"parameterID").text();
                EXPECT_TRUE(store->ExistsParameter(std::stoi(parameter))) << parameter;
            }
        }
        EXPECT_GT(parameters, 0);
        EXPECT_GT(described, 0);
        // Buttons are required of the online tree only; for the offline tree their number is left
        // open.
        if (control.store == 2) {
            EXPECT_GT(buttons, 0) << "the online tree has method buttons";
        }
    }
}

// A menu for administrators only, added to the online tree: an observer's tree lacks it, and
// asking for its view directly gives the observer neither its layout nor its data.
TEST_F(QuillonModel, AUserWithFewerRightsGetsASmallerTreeAndNoRestrictedView)
{
    IUIService* ui = model->GetUIService();
    CMenuBuilder* menus = model->GetMenuBuilder();
    ASSERT_NE(menus, nullptr);
    // New menus are added below the current one, so the root of the online tree is made current
    // first.
    menus->SetCurrentMenu(menus->FindUserInterface(L"QuillonOnline.UICtrl")->root.get());
    menus->OpenMenu(9000001, L"admin_only", L"{admin_only}", 1, -1);
    menus->AddMenuFlags(0x20);
    menus->AddParameter(4, 1, 0, 0, -1, -1, 0);
    // Opened while the outer menu is still open, so it becomes its child. It carries a different
    // flag, 0x01, and yet must be refused to the observer just like its parent.
    menus->OpenMenu(9000002, L"admin_inner", L"{admin_inner}", 1, -1);
    menus->AddMenuFlags(0x01);
    menus->AddParameter(4, 1, 0, 0, -1, -1, 0);
    // One call for each menu opened above, the inner one first; this leads back to the root.
    menus->CloseMenu();
    menus->CloseMenu();

    const auto observer = MakeUser(L"userLevel='observer'");
    // The same user level as the observer with the administrator right added, so any difference
    // between the two comes from that right alone.
    const auto admin = MakeUser(L"userLevel='observer' administrator='1'");
    const auto entries = [&](const CUserInfo* user) {
        return ParseText(ui->GetLayoutDescription(user, L"QuillonOnline.UICtrl", 2)).selectNodes(L"//Entry").length();
    };
    // The difference is exactly 2, the outer and the inner menu; everything else in the tree must
    // look the same to both users.
    EXPECT_EQ(entries(admin.get()), entries(observer.get()) + 2);
    for (std::int32_t restricted : {9000001, 9000002}) {
        SCOPED_TRACE(restricted);
        XmlDocument refused =
            ParseText(ui->GetViewLayoutDescription(observer.get(), L"QuillonOnline.UICtrl", 2, restricted));
        // The refusal is no error: the observer gets a document without a single tagged control.
        EXPECT_EQ(refused.selectNodes(L"//*[@tag]").length(), 0);
        EXPECT_EQ(ParseText(ui->GetViewData(observer.get(), L"QuillonOnline.UICtrl", 2, restricted))
                      .selectNodes(L"//ControlData")
                      .length(),
                  0);
        // The administrator gets exactly one entry for either menu, as each was given parameter 4
        // once. The outer view does not include the parameter of the inner one.
        EXPECT_EQ(ParseText(ui->GetViewData(admin.get(), L"QuillonOnline.UICtrl", 2, restricted))
                      .selectNodes(L"//ControlData")
                      .length(),
                  1);
    }
}
