// The device model as the DTM sets it up: the user-interface modes, the menu builder handed to
// the stores' updaters, what the DTM gives the model after its build (the observe control's
// notices, the description option, the device type for the branding's picture), and a later DTM
// whose deferred build fails.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DeviceModel/dataset/DocumentationService.h"
#include "DeviceModel/model/IDeviceContent.h"
#include "DeviceModel/model/MethodInitializerBase.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/ParameterHooks.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "dtm/xml/DTMParameterDocument.h"
#include "tests/dtm/device/WiredDTMTest.h"

namespace {

using namespace devicetest;

constexpr std::int32_t kValue = 10;

// Records the menu builder each pass hands the updater.
class MenuBuilderRecorder : public CUpdaterBase {
public:
    explicit MenuBuilderRecorder(std::vector<IMenuBuilder*>& seen) : m_seen(seen) {}
    void OnWritten() override { m_seen.push_back(GetMenuBuilder()); }
    void OnReceived() override {}

private:
    std::vector<IMenuBuilder*>& m_seen;
};

// One parameter with an updater in each store; methods that fail when asked to.
class UpdaterContent : public IDeviceContent {
public:
    struct Parameters : IInitializer {
        IVirtualMemory* store;
        ICommonServices* services;
        std::vector<IMenuBuilder*>* seen;
        void Initialize() override
        {
            CParameterFactory(store, services).CreateNumericParameter(kValue, L"value", EUInt8);
            store->GetPrimitiveParameter(kValue)->AddUpdater(new MenuBuilderRecorder(*seen));
        }
    };
    struct Methods : CMethodInitializerBase {
        using CMethodInitializerBase::CMethodInitializerBase;
        bool fail = false;
        void Initialize() override
        {
            if (fail) throw std::runtime_error("no methods");
        }
    };
    std::unique_ptr<IInitializer> CreateParameterInitializer(IVirtualMemory* store, ICommonServices* services,
                                                             IOperations*) override
    {
        auto initializer = std::make_unique<Parameters>();
        initializer->store = store;
        initializer->services = services;
        initializer->seen = &seen;
        return initializer;
    }
    std::unique_ptr<IInitializer> CreateMethodInitializer(CMethodEnvironment* environment) override
    {
        auto initializer = std::make_unique<Methods>(environment);
        initializer->fail = failMethods;
        return initializer;
    }
    std::unique_ptr<IInitializer> CreateServicesInitializer(IDeviceModel*) override { return nullptr; }

    std::vector<IMenuBuilder*> seen;
    bool failMethods = false;
};

// The device DTM with its real device model over the test's content; the data set of a new DTM
// shared by the DTMs of the test, as a project's DTMs of one class share it.
class ModelDTM : public TestCoreDTM {
public:
    ModelDTM(const ModuleFolder& folder, Recording& recording, IDeviceContent& content,
             CDeferredDataSet::SharedDefault* shared = nullptr)
        : TestCoreDTM(folder, recording), m_content(content), m_shared(shared)
    {
    }
    using CDTMCoreImpl::GetDeviceModel;

protected:
    IParameters* GetParameterStores() override { return CDTMCoreImpl::GetParameterStores(); }
    IDeviceContent* GetDeviceContent() override { return &m_content; }
    CDeferredDataSet::SharedDefault* GetSharedDataSet() override { return m_shared; }

private:
    IDeviceContent& m_content;
    CDeferredDataSet::SharedDefault* m_shared;
};

class ModelSetUp : public WiredDTMTest<ModelDTM> {
protected:
    // The DTM goes before the content it reads.
    ~ModelSetUp() override { dtm.reset(); }

    UpdaterContent content;
};

struct UIMode {
    const char* name;
    int mode;
    bool menuBuilder;  // the mode builds the menu builder as its user-interface service
};

class UserInterfaceModes : public ModelSetUp, public testing::WithParamInterface<UIMode> {};

TEST_P(UserInterfaceModes, BuildTheirServiceAndHandItsMenuBuilderToBothStoresUpdaters)
{
    ASSERT_NO_FATAL_FAILURE(Create(Managers::None, content));
    CHARTDeviceModel built;
    built.SetDeviceContent(&content);
    built.Initialize(dtm.get(), &dtm->GetHartAccess(), GetParam().mode, L"QuillonOffline.UICtrl",
                     L"QuillonOnline.UICtrl");
    IMenuBuilder* menus = built.GetMenuBuilder();
    EXPECT_EQ(built.GetUIService() != nullptr, GetParam().menuBuilder);
    EXPECT_EQ(menus != nullptr, GetParam().menuBuilder);
    // One updater in each store, offline first, each handed the builder (or none) once.
    EXPECT_EQ(content.seen, (std::vector<IMenuBuilder*>{menus, menus}));
    EXPECT_NE(built.GetOperations(), nullptr) << "the start completes";
    EXPECT_NE(built.GetOnlineConsistencyService(), nullptr);
    EXPECT_TRUE(recording.Events(L"Error").empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, UserInterfaceModes,
                         testing::Values(UIMode{"MenuTrees", 1, true}, UIMode{"NoUserInterface", 2, false},
                                         UIMode{"Negative", -1, false}),
                         [](const testing::TestParamInfo<UIMode>& info) { return std::string(info.param.name); });

// The branding lists another device type before this one, each with its own picture.
std::string BrandingWithTwoPictures()
{
    std::ifstream in(QUILLON_SOURCE_DIR "/XML/DTMInfo.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string branding = text.str();
    const std::string quillon = "<DeviceType name=\"Quillon\">";
    branding.replace(branding.find(quillon), quillon.size(),
                     "<DeviceType name=\"Other\"><LargeDevicePicture path=\"/pictures/other.png\"/></DeviceType>" +
                         quillon + "<LargeDevicePicture path=\"/pictures/quillon.png\"/>");
    return branding;
}

TEST_F(ModelSetUp, TheDTMGivesTheBuiltModelItsObserveControlDescriptionOptionAndDeviceType)
{
    folder.Write("XML/DTMInfo.xml", BrandingWithTwoPictures());
    ASSERT_NO_FATAL_FAILURE(CreateWithModel(Managers::None, content));
    CHARTDeviceModel* built = dtm->GetDeviceModel();
    const std::vector<std::wstring> observers = built->GetParameters()->GetVirtualMemory(2)->GetObservers();
    EXPECT_NE(std::find(observers.begin(), observers.end(), L"Tamsel.UICtrl"), observers.end())
        << "an observe control hears of the online values";
    EXPECT_EQ(std::find(observers.begin(), observers.end(), L"QuillonOffline.UICtrl"), observers.end());
    ASSERT_NE(built->GetMenuBuilder(), nullptr);
    EXPECT_EQ(built->GetMenuBuilder()->GetDescriptionOption(), 10u);
    EXPECT_EQ(dtm->GetBrandingManager().GetLargeDevicePicturePath(L""), _bstr_t(L"/pictures/quillon.png"))
        << "the picture of the accepted device type, not the first listed";
}

// A later DTM of the class builds its model only when something needs it: when that build fails,
// the operation that needed it fails with the build's error, as the first DTM's set-up does.
TEST_F(ModelSetUp, ALaterDTMWhoseModelFailsFailsItsFirstUseWithTheModelsError)
{
    CDeferredDataSet::SharedDefault shared;
    ASSERT_NO_FATAL_FAILURE(CreateWithModel(Managers::None, content, &shared));
    const auto first = std::move(dtm);
    ASSERT_TRUE(shared.IsKnown());

    content.failMethods = true;
    ASSERT_NO_FATAL_FAILURE(Create(Managers::None, content, &shared));
    Accept();  // deferred: nothing is built yet
    EXPECT_TRUE(recording.Events(L"Error").empty());

    std::unique_ptr<CDTMParameterDocument> document(CreateDTMParameterDocument());
    document->LoadTemplate(
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DtmDevice fdt:tag='Q'><BusInformation><SlaveAddress slaveAddress='0'/></BusInformation>"
        L"</DtmDevice></FDT>");
    try {
        dtm->Callback_FillParameterDocument(*document);
        FAIL() << "the parameter document was filled as if no model existed";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetText(), _bstr_t(L"no methods"));
    }
    EXPECT_EQ(recording.Events(L"Error").size(), 2u) << "the model's own errors reached the frame";
    // Every later use fails alike; the build is not tried again.
    EXPECT_THROW(dtm->Callback_FillParameterDocument(*document), CBaseException);
    EXPECT_EQ(recording.Events(L"Error").size(), 2u);
}

}  // namespace
