// The device model as the DTM builds it at device-type acceptance: its order, its stores with
// the standard HART parameters, its failure, its teardown, and device methods whose pages reach
// a control through the user-interface manager while the frame's thread reads the stores.
#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceModel/ui/MenuBuilder.h"
#include "DeviceModel/model/IDeviceContent.h"
#include "DeviceModel/model/IObserveService.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/model/MethodInitializerBase.h"
#include "DeviceModel/methods/HARTMethodBase.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/MethodStore.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "dtm/functions/UIManager.h"
#include "tests/dtm/device/WiredDTMTest.h"
#include "tests/dtm/functions/FunctionTestDoubles.h"
#include "tests/dtm/runtime/RecordingLog.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace {

using namespace devicetest;
using quillon::test::ClearLog;
using quillon::test::LoggedEntries;
using runtime_test::Eventually;

// This id also appears in the expected parameter order and offsets further down, so the content's
// parameter must not take one of the standard ids 0, 1 and 2.
constexpr std::int32_t kValue = 10;
constexpr std::int32_t kMethodId = 20000;
// The control is registered under this key and the method is started with it. Both calls must use
// the same text, or the pages have no control to go to.
const wchar_t kOnlineKey[] = L"QuillonOnline.UICtrl";

// A method that writes a value, asks the user, and writes again after the answer.
class ValueMethod : public CHARTMethodBase {
public:
    explicit ValueMethod(CMethodEnvironment* environment)
        : CHARTMethodBase(environment, kMethodId, L"set_value", L"", L"", false)
    {
        // Without a start screen the message in the body is the first page the tests have to deal
        // with.
        SetShowStartScreen(false);
    }
    // The value shows how far the method came. It is 1 while the page waits for its answer and 2
    // only after the answer; a method ended at the page never reaches the second assignment and
    // leaves 1 behind.
    std::wstring ExecuteBody(const std::wstring&, IMethod*) override
    {
        Library().AssignInt(kValue, 1);
        // The placeholder {0} stands for the first id in the list, so with the value just assigned
        // the page reads "Value 1".
        Library().PutMessage(L"Value %{0}", {kValue});
        Library().AssignInt(kValue, 2);
        return L"done";
    }
};

// The device's content of these tests: one parameter and one method.
class SmallContent : public IDeviceContent {
public:
    // An initializer works on one store, so the model needs one for each store it fills. The
    // pointers are set after construction and must be in place before Initialize runs.
    struct Parameters : IInitializer {
        IVirtualMemory* store;
        ICommonServices* services;
        // The parameter is one unsigned byte, which the offset checks below find right behind the
        // standard parameters.
        void Initialize() override { CParameterFactory(store, services).CreateNumericParameter(kValue, L"value", EUInt8); }
    };
    struct Methods : CMethodInitializerBase {
        using CMethodInitializerBase::CMethodInitializerBase;
        bool fail = false;
        void Initialize() override
        {
            // The throw comes before AddMethod, so a failed build has not registered the method.
            if (fail) throw std::runtime_error("no methods");
            GetEnvironment()->GetMethodStore()->AddMethod(kMethodId, new ValueMethod(GetEnvironment()));
        }
    };
    std::unique_ptr<IInitializer> CreateParameterInitializer(IVirtualMemory* store, ICommonServices* services,
                                                             IOperations*) override
    {
        // The initializer only borrows the store and the services, and the caller owns the
        // initializer itself.
        auto initializer = std::make_unique<Parameters>();
        initializer->store = store;
        initializer->services = services;
        return initializer;
    }
    std::unique_ptr<IInitializer> CreateMethodInitializer(CMethodEnvironment* environment) override
    {
        auto initializer = std::make_unique<Methods>(environment);
        // The flag is copied when the initializer is created, so a test has to set failMethods
        // before the device type is accepted. Setting it later has no effect on a model already
        // built.
        initializer->fail = failMethods;
        return initializer;
    }
    // Null means that this content brings no services of its own; the build is expected to
    // complete without them.
    std::unique_ptr<IInitializer> CreateServicesInitializer(IDeviceModel*) override { return nullptr; }
    bool failMethods = false;
};

// The device DTM with its real device model over the test's content.
class ModelDTM : public TestCoreDTM {
public:
    // The content is borrowed, not owned, and has to outlive the DTM.
    ModelDTM(const ModuleFolder& folder, Recording& recording, IDeviceContent* content)
        : TestCoreDTM(folder, recording), m_content(content)
    {
    }
    using CDTMCoreImpl::GetDeviceModel;
    // The name qualification makes this a direct call to the base implementation, giving tests
    // public access to the stores. The result is null while no model exists, as the failed build
    // below shows.
    IParameters* Stores() { return CDTMCoreImpl::GetParameterStores(); }

protected:
    // This override and the next connect the DTM to the real stores and the test's content. The
    // qualified call goes straight to CDTMCoreImpl and passes over whatever TestCoreDTM does; an
    // unqualified one would call itself without end.
    IParameters* GetParameterStores() override { return CDTMCoreImpl::GetParameterStores(); }
    IDeviceContent* GetDeviceContent() override { return m_content; }

private:
    IDeviceContent* m_content;
};

// Log lines of other contexts are dropped and the order of logging is kept, so the result can be
// compared as a sequence.
std::vector<std::wstring> ModelLines()
{
    std::vector<std::wstring> lines;
    for (const auto& entry : LoggedEntries())
        if (entry.context == L">>DeviceModel<<") lines.push_back(entry.description);
    return lines;
}

class DeviceModelTest : public WiredDTMTest<ModelDTM> {
protected:
    // The DTM goes before the content it reads.
    ~DeviceModelTest() override { dtm.reset(); }

    void CreateAndAccept() { ASSERT_NO_FATAL_FAILURE(CreateWithModel(Managers::None, &content)); }
    // Valid only after a successful acceptance, since Stores returns null without a model and the
    // result is dereferenced unchecked.
    IVirtualMemory& Store(std::int32_t id) { return *dtm->Stores()->GetVirtualMemory(id); }

    SmallContent content;
};

TEST_F(DeviceModelTest, AcceptanceBuildsTheModelInItsOrder)
{
    // The log is cleared first, so the lines compared below come from this build alone.
    ClearLog();
    CreateAndAccept();
    const std::vector<std::wstring> order = {
        L"Initializing Device Model!",          L"Diagnosis Parameters are up and running!",
        L"Configuration Parameters are up and running!", L"Communication is up and running!",
        L"Identification Service is up and running!", L"FDT Services are up and running!",
        L"Method Layer is up and ready!",       L"UI Service is up and running!",
        L"Device Model is up and running!"};
    std::vector<std::wstring> lines = ModelLines();
    // Lines not named in the expected list are removed before the comparison. The model may log
    // more without failing the test, but a listed line that is missing, repeated or out of order
    // still fails it.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const std::wstring& l) { return std::find(order.begin(), order.end(), l) == order.end(); }),
                lines.end());
    EXPECT_EQ(lines, order);
    EXPECT_TRUE(recording.Events(L"Error").empty());

    CHARTDeviceModel* model = dtm->GetDeviceModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetParameters()->GetCurrentVirtualMemoryId(), 2);
    EXPECT_NE(model->GetOperations(), nullptr);
    EXPECT_NE(model->GetObserveService(), nullptr);
    EXPECT_EQ(model->GetAuditTrailService(), nullptr);
    ASSERT_NE(model->GetUIService(), nullptr);
    // The cast brings the menu builder to the interface type that GetUIService returns, so both
    // sides are addresses of the same base part of the object.
    EXPECT_EQ(model->GetUIService(), static_cast<IUIService*>(model->GetMenuBuilder())) << "mode 1: the menu builder";
    EXPECT_NE(model->GetCommunicationService(), nullptr);
    EXPECT_NE(model->GetIdentificationService(), nullptr);
    // The stores differ here: store 1 has a working copy beside its main buffer and store 2 has
    // none, so code that asks for one must know which store it holds.
    EXPECT_TRUE(static_cast<CVirtualMemory&>(Store(1)).HasWorkingCopy());
    EXPECT_FALSE(static_cast<CVirtualMemory&>(Store(2)).HasWorkingCopy());
}

TEST_F(DeviceModelTest, StoresOpenWithTheStandardHartParameters)
{
    CreateAndAccept();
    for (const std::int32_t id : {1, 2}) {
        SCOPED_TRACE(id);
        IVirtualMemory& store = Store(id);
        // The ids come back in the order in which the parameters were created, not sorted, and the
        // offsets follow that order. Parameter 1 takes byte 0, parameter 2 the six bytes 1 to 6,
        // parameter 0 byte 7, and the content's own parameter starts at 8. A parameter inserted
        // earlier would move all those behind it.
        EXPECT_EQ(store.GetParameterIds(), (ParameterIds{1, 2, 0, kValue}));
        EXPECT_EQ(store.GetPrimitiveParameter(1)->GetValueWrapper()->GetOffset(), 0u);
        EXPECT_EQ(store.GetPrimitiveParameter(2)->GetValueWrapper()->GetOffset(), 1u);
        EXPECT_EQ(store.GetPrimitiveParameter(0)->GetValueWrapper()->GetOffset(), 7u);
        EXPECT_EQ(store.GetPrimitiveParameter(kValue)->GetValueWrapper()->GetOffset(), 8u);
        auto* status = dynamic_cast<CBitEnumParameter*>(store.GetPrimitiveParameter(0));
        ASSERT_NE(status, nullptr);
        // The argument is a mask with a single bit set and not a bit number: 0x80 asks for bit 7,
        // 0x08 for bit 3 and 0x10 for bit 4.
        EXPECT_EQ(status->GetBitStatus(0x80), 2);
        EXPECT_EQ(status->GetBitStatus(0x08), 1);
        EXPECT_EQ(status->GetBitStatus(0x10), 0);
        EXPECT_EQ(status->GetHandling(), 0);
        EXPECT_TRUE(status->IsDynamic());
        auto* address = dynamic_cast<CEnumParameter*>(store.GetPrimitiveParameter(1));
        ASSERT_NE(address, nullptr);
        // The sixteen values run from 0 to 15, so 15 is the last one with a label.
        EXPECT_EQ(address->GetPossibleValueCount(), 16);
        EXPECT_EQ(address->GetValueLabel(15), L"DIGIT_15");
        EXPECT_EQ(store.GetPrimitiveParameter(2)->GetLabel(), L"STANDARD_HART_TAG_LABEL");
    }
    // The DTM's slave address reaches both stores' polling address.
    dtm->GetSlaveAddressInfo().SetSlaveAddress(12);
    dtm->LinkSlaveAddressWithDeviceModel();
    for (const std::int32_t id : {1, 2})
        EXPECT_EQ(Store(id).GetPrimitiveParameter(1)->GetValueWrapper()->GetUInt8(), 12) << id;
    INameLookup* names = dtm->GetDeviceModel()->GetCommonServices()->GetNameLookup();
    // Zero is a real id here, so it cannot serve as a sign that a name was not found.
    EXPECT_EQ(names->GetIDForName(L"device_status"), 0);
    EXPECT_EQ(names->GetIDForName(L"tag"), 2);
    // Parameters and methods share one name lookup, which is how a control can start a method by
    // its name.
    EXPECT_EQ(names->GetIDForName(L"set_value"), kMethodId);
}

TEST_F(DeviceModelTest, AFailedBuildFailsAcceptanceAndLeavesNoHalfBuiltModel)
{
    // This has to come before acceptance, because the flag is read when the method initializer is
    // created.
    content.failMethods = true;
    // The two texts are set so that the error events can be told apart by what they say.
    GetLanguageSupport()->SetText(L"ERROR_CREATING_OPERATIONS", L"Operations failed");
    GetLanguageSupport()->SetText(L"ERROR_CREATING_DEVICE_MODEL", L"Device model failed");
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Create(Managers::None, &content));
    // Create succeeds and only acceptance fails, because the model is built when the device type
    // is accepted. The runtime_error thrown by the initializer comes out as a CBaseException.
    EXPECT_THROW(Accept(), CBaseException);
    const auto errors = recording.Events(L"Error");
    // The failure is reported at two levels, first by the step that failed and then by the whole
    // build around it. The log lines checked next follow the same order.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, L"Operations failed");
    EXPECT_EQ(errors[1].text, L"Device model failed");
    std::vector<std::wstring> failures;
    for (const auto& entry : LoggedEntries())
        if (entry.context == L">>DeviceModel<<" && entry.level == 1) failures.push_back(entry.description);
    EXPECT_EQ(failures, (std::vector<std::wstring>{L"Could not create operations", L"Could not create Device Model"}));
    EXPECT_EQ(dtm->GetDeviceModel(), nullptr);
    EXPECT_EQ(dtm->Stores(), nullptr);
    VARIANT_BOOL done = VARIANT_TRUE;
    // Without a model the call fails with E_FAIL. This differs from a DTM that has a model but no
    // running method, where cancelling returns S_OK.
    EXPECT_EQ(dtm->CancelMethod(nullptr, &done), E_FAIL);
}

TEST_F(DeviceModelTest, ReleaseTearsTheModelDownLast)
{
    CreateAndAccept();
    // Clearing the log after the build makes the first line found below the first line of the
    // teardown.
    ClearLog();
    // The fixture's destructor resets the pointer again, which does nothing once it is empty.
    dtm.reset();
    const auto lines = ModelLines();
    // Two lines are needed for the first and the last to be different ones, and front and back
    // must not be called on an empty vector.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), L"Shutting down Device Model ...");
    EXPECT_EQ(lines.back(), L"Device Model Logger terminated.");
}

TEST_F(DeviceModelTest, ObserveDocumentReadsTheOnlineStore)
{
    CreateAndAccept();
    IObserveService* observe = dtm->GetDeviceModel()->GetObserveService();
    // With nothing observed the document is an empty root element and not an empty string.
    EXPECT_EQ(observe->GetObserveUIParams(), L"<ObserveUIParams/>\r\n");
    // Parameter 2 is added before 0 and then once more, and 4711 is an id that no parameter has.
    // The document must list the tag before the status, so it follows the order of adding and not
    // the ids, and it must leave the unknown id out without failing.
    observe->AddObservedParameter(2);
    observe->AddObservedParameter(0);
    observe->AddObservedParameter(2);
    observe->AddObservedParameter(4711);
    const std::wstring document = observe->GetObserveUIParams();
    const std::size_t tag = document.find(L"name=\"tag\"");
    const std::size_t status = document.find(L"name=\"device_status\"");
    EXPECT_NE(tag, std::wstring::npos) << document;
    EXPECT_LT(tag, status);
    EXPECT_EQ(document.find(L"4711"), std::wstring::npos);
}

// A method started by a control runs on the worker; its page reaches the control through the
// user-interface manager and the control's answer lets it finish, while the frame's thread
// reads the stores.
TEST_F(DeviceModelTest, MethodPagesReachTheControlAndAnswersComeBack)
{
    fntest::FrameDouble frame;
    fntest::FrameThread frameThread;
    CUIManager manager;
    manager.Initialize(&frame, &frame);
    // The manager is in place before the DTM is created, so the method's pages have a way to the
    // control.
    recording.controls = &manager;
    CreateAndAccept();
    ComPtr<fntest::TestControl> control = frameThread.NewControl();
    // The registration runs on the frame's thread and not on the test's own.
    frameThread.Run([&] { manager.RegisterControl(kOnlineKey, L"invoke-1", control.get()); });
    ASSERT_TRUE(dtm->Callback_SetCommunication());

    VARIANT_BOOL started = VARIANT_FALSE;
    EXPECT_EQ(dtm->StartMethod(_bstr_t(kOnlineKey), _bstr_t(L"set_value"), &started), S_OK);
    EXPECT_EQ(started, VARIANT_TRUE);
    // Delivery 5000 is the page itself, and 5001 is the one that follows once the answer has let
    // the method finish.
    const auto pageArrived = [&] {
        const auto ids = control->Ids();
        return std::find(ids.begin(), ids.end(), 5000) != ids.end();
    };
    // The frame's thread reads the stores while the method writes and waits.
    for (int round = 0; !pageArrived(); ++round) {
        ASSERT_LT(round, 30000) << "no page";  // a hang guard, not a time limit
        // This call carries the slave address into the stores, and the next one builds the observe
        // document. Both compete with the worker's writes, so a locking mistake would tend to show
        // here as a hang or a crash.
        dtm->LinkSlaveAddressWithDeviceModel();
        EXPECT_FALSE(dtm->GetDeviceModel()->GetObserveService()->GetObserveUIParams().empty());
        ::Sleep(1);
    }
    std::wstring page;
    for (const auto& delivery : control->Deliveries())
        if (delivery.id == 5000) page = delivery.text;
    // The page was built after the first assignment and before the second, so it must show 1.
    EXPECT_NE(page.find(L"Value 1"), std::wstring::npos) << page;
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(dtm->SendMethodResponse(_bstr_t(L"<MethodPage><Response clicked='ok'/></MethodPage>"), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    // SendMethodResponse only hands the answer over. The method finishes on the worker, so its end
    // has to be waited for before the value is read.
    ASSERT_TRUE(Eventually([&] {
        const auto ids = control->Ids();
        return std::find(ids.begin(), ids.end(), 5001) != ids.end();
    }));
    {
        // The stores are shared with the worker, so a direct read from the test takes their lock.
        // The inner block gives it back before the next call into the DTM.
        CAutoLock lock(dtm->Stores()->GetLock());
        EXPECT_EQ(Store(2).GetPrimitiveParameter(kValue)->GetEngineeringValue(), L"2");
    }
    EXPECT_EQ(dtm->CancelMethod(nullptr, &done), S_OK);  // none runs: nothing changes
    // The manager is a local and is destroyed before the fixture's destructor runs. The DTM uses
    // it through the recording, so it has to be released here, ahead of the shutdown.
    dtm.reset();
    manager.Shutdown();
}

// Releasing the communication ends a method that waits for an answer, so the worker stops.
TEST_F(DeviceModelTest, ReleasingTheCommunicationEndsAWaitingMethod)
{
    // A method starts only for a control that is registered to see its pages.
    fntest::FrameDouble frame;
    fntest::FrameThread frameThread;
    CUIManager manager;
    manager.Initialize(&frame, &frame);
    recording.controls = &manager;
    CreateAndAccept();
    ComPtr<fntest::TestControl> control = frameThread.NewControl();
    frameThread.Run([&] { manager.RegisterControl(kOnlineKey, L"invoke-1", control.get()); });
    ASSERT_TRUE(dtm->Callback_SetCommunication());
    VARIANT_BOOL started = VARIANT_FALSE;
    dtm->StartMethod(_bstr_t(kOnlineKey), _bstr_t(L"set_value"), &started);
    EXPECT_EQ(started, VARIANT_TRUE);
    // The start call returns before the worker has necessarily begun, and a release that came
    // first would find no waiting method to end.
    ASSERT_TRUE(Eventually([&] { return dtm->GetDeviceModel()->GetOperations()->IsMethodRunning(); }));
    bool signalLater = false;
    ASSERT_TRUE(dtm->Callback_PrepareToReleaseCommunication(signalLater));
    // The release completes on another thread and is reported by an event, so the test waits for
    // that event. Once it has come, the method must already have ended.
    ASSERT_TRUE(Eventually([&] { return !recording.Events(L"PreparedToReleaseCommunication").empty(); }));
    EXPECT_FALSE(dtm->GetDeviceModel()->GetOperations()->IsMethodRunning());
    {
        CAutoLock lock(dtm->Stores()->GetLock());
        EXPECT_EQ(Store(2).GetPrimitiveParameter(kValue)->GetEngineeringValue(), L"1");  // ended at the page
    }
    // As above, the DTM goes while the manager still exists, and only then is the manager shut
    // down.
    dtm.reset();
    manager.Shutdown();
}

}  // namespace
