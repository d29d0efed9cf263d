// The Quillon's content in the device model as the device DTM builds it at device-type
// acceptance: both stores, the command table, the method table and the expected identity.
#include <gtest/gtest.h>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/HARTIdentificationService.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/methods/MethodBase.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/model/INameLookup.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "DtmSpecific/initializers/MethodInitializer.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/UserInfo.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "DtmSpecific/initializers/QuillonContent.h"
#include "tests/dtm/device/CoreTestFixture.h"

namespace {

using namespace devicetest;

class QuillonDTM : public TestCoreDTM {
public:
    using TestCoreDTM::TestCoreDTM;
    using CDTMCoreImpl::GetDeviceModel;
    IParameters* Stores() { return CDTMCoreImpl::GetParameterStores(); }

protected:
    IParameters* GetParameterStores() override { return CDTMCoreImpl::GetParameterStores(); }
    IDeviceContent* GetDeviceContent() override { return &m_content; }

private:
    CQuillonContent m_content;
};

class QuillonModel : public testing::Test {
protected:
    QuillonModel() { GetLanguageSupport()->Clear(); }
    ~QuillonModel() override { dtm.reset(); }

    void SetUp() override
    {
        dtm = std::make_unique<QuillonDTM>(folder, recording);
        ASSERT_TRUE(dtm->Initialize(nullptr, nullptr));
        deviceType = std::make_unique<CDeviceType>(DeviceTypeText(L"Quillon"), nullptr);
        recording.deviceType = deviceType.get();
        dtm->Callback_SetDeviceType(*deviceType);
        model = dtm->GetDeviceModel();
        ASSERT_NE(model, nullptr);
    }

    ModuleFolder folder;
    Recording recording;
    std::unique_ptr<CDeviceType> deviceType;
    std::unique_ptr<QuillonDTM> dtm;
    CHARTDeviceModel* model = nullptr;
};

}  // namespace

TEST_F(QuillonModel, AcceptanceFillsStoresCommandsMethodsAndIdentity)
{
    EXPECT_TRUE(recording.Events(L"Error").empty());
    for (std::int32_t storeId : {1, 2}) {
        const ParameterIds ids = dtm->Stores()->GetVirtualMemory(storeId)->GetParameterIds();
        ASSERT_EQ(ids.size(), 3u + 146u + 7u) << storeId;
        EXPECT_EQ(ids[3], 4);
        EXPECT_EQ(ids[148], 149);
    }

    auto* commands = dynamic_cast<ICommandBasedCommunication*>(model->GetCommunicationService());
    ASSERT_NE(commands, nullptr);
    EXPECT_NE(commands->GetCommandAssembler()->GetCommand(188), nullptr);
    EXPECT_EQ(commands->GetCommandSelector()->GetCommandIdentifierForParameter(4, false).GetCommandNumber(), 1);

    INameLookup* names = model->GetCommonServices()->GetNameLookup();
    for (const auto& row : QuillonContent::MethodRows()) {
        IMethod* method = model->GetOperations()->GetMethod(row.id);
        ASSERT_NE(method, nullptr) << row.id;
        EXPECT_EQ(method->GetLabel(), row.label);
        EXPECT_EQ(method->GetHelp(), row.help ? row.help : L"");
        EXPECT_TRUE(method->GetShowStartScreen());
        EXPECT_EQ(names->GetIDForName(row.name), row.id);
    }
    EXPECT_EQ(names->GetIDForName(L"makeItSquawk"), 20019);
    EXPECT_EQ(names->GetIDForName(L"snsrValue"), 4);
    EXPECT_EQ(names->GetIDForName(L"173"), 30173);

    auto* identity = dynamic_cast<CHARTIdentificationService*>(model->GetIdentificationService());
    ASSERT_NE(identity, nullptr);
    EXPECT_TRUE(identity->CheckIdentity(L"FEE4A105070301"));
    EXPECT_FALSE(identity->CheckIdentity(L"FEE4A205070301"));
    EXPECT_FALSE(identity->CheckIdentity(L"FEE4A105070201"));
}

namespace {

// Every parameter element of a tree, for checking that the menus name only real parameters.
void CollectParameters(const IMenuItem& item, std::vector<std::int32_t>& ids, std::size_t& menus)
{
    ++menus;
    EXPECT_NE(item.GetFlags(), 0) << "closing a top-level menu leaves no menu without users, " << item.GetId();
    for (std::size_t i = 0; i < item.GetElementCount(); ++i) {
        if (item.GetElement(i)->kind == EMenuElementKind::Parameter) ids.push_back(item.GetElement(i)->id);
    }
    for (std::size_t i = 0; i < item.GetChildCount(); ++i) CollectParameters(*item.GetChild(i), ids, menus);
}

}  // namespace

TEST_F(QuillonModel, AcceptanceBuildsBothControlsMenuTreesOverRealParameters)
{
    CMenuBuilder* menus = model->GetMenuBuilder();
    ASSERT_NE(menus, nullptr);
    ASSERT_EQ(menus->GetUserInterfaceCount(), 2u);
    EXPECT_EQ(menus->GetPrimitiveParameter(1, 999999), nullptr);
    EXPECT_THROW(menus->GetPrimitiveParameter(77, 4), std::runtime_error) << "the registry's error for an unknown store";
    IVirtualMemory* online = dtm->Stores()->GetVirtualMemory(1);
    for (const wchar_t* progId : {L"QuillonOnline.UICtrl", L"QuillonOffline.UICtrl"}) {
        const CMenuUserInterface* ui = menus->FindUserInterface(progId);
        ASSERT_NE(ui, nullptr) << progId;
        EXPECT_EQ(menus->GetCurrentMenu()->GetParent(), nullptr) << "every menu was closed";
        std::vector<std::int32_t> ids;
        std::size_t count = 0;
        CollectParameters(*ui->root, ids, count);
        EXPECT_GT(count, 1u) << progId;
        EXPECT_FALSE(ids.empty()) << progId;
        for (std::int32_t id : ids) EXPECT_NE(online->GetParameter(id), nullptr) << progId << " " << id;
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
        const wchar_t* users[2] = {L"userLevel='observer'",
                                   L"userLevel='planningEngineer' administrator='1' oemService='1'"};
        for (int u = 0; u < 2; ++u) {
            CUserInfo user;
            user.LoadFromXML(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' " + std::wstring(users[u]) + L"/>");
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
            EXPECT_EQ(states.selectNodes(L"//ApplicationView").length(), counts[u]) << progId;
        }
        EXPECT_GT(counts[0], 0) << progId;
        EXPECT_GE(counts[1], counts[0]) << progId;
    }
}
