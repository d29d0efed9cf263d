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
#include "DtmSpecific/initializers/MethodInitializer.h"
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
