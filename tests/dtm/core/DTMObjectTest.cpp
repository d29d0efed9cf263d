/*
 * Drives a DTM object made by CDTMCoreT over recording doubles, and checks the interfaces it
 * answers, its creation and its release. Tests arrange the two scripts first, create the object,
 * act on it through COM or through messages to its decoupler's window, and then read scripts and
 * log. The fixture's Create clears the log and the recorded hooks, so tests about creation itself
 * call CreateInstance directly. The object ends only when both the frame's reference and the one
 * it holds on itself are gone, and the second goes only when the window's close message is handled
 * on this thread.
 */
#include <functional>
#include <string>
#include <vector>

#include "dtm/runtime/text/LanguageSupport.h"
#include "platform/com/Guid.h"
#include "tests/dtm/core/DTMObjectFixture.h"

// ---- The COM shell ---------------------------------------------------------------------------

TEST_F(DTMObjectTest, AnswersItsEighteenInterfacesInOrderAndNothingElse)
{
    // The identifiers written out as text are fixed independently of the headers, so a mistyped
    // constant there is noticed. The entries built with GuidToString only check the position in
    // the map.
    const std::wstring expectedOrder[] = {
        GuidToString(IDTMCore::iid),
        L"{00020400-0000-0000-C000-000000000046}",  // IDispatch
        L"{036D1481-387B-11D4-86E1-00E0987270B9}",  // IDtm
        L"{036D1480-387B-11D4-86E1-00E0987270B9}",  // IDtmActiveXInformation
        GuidToString(IDTMBaseServices::iid),
        L"{036D147F-387B-11D4-86E1-00E0987270B9}",  // IDtmInformation
        L"{036D147D-387B-11D4-86E1-00E0987270B9}",  // IDtmParameter
        L"{036D1478-387B-11D4-86E1-00E0987270B9}",  // IFdtEvents
        L"{7FD52380-4E07-101B-AE2D-08002B2EC713}",  // IPersistStreamInit
        L"{036D1489-387B-11D4-86E1-00E0987270B9}",  // IDtmChannel
        L"{036D1483-387B-11D4-86E1-00E0987270B9}",  // IDtmOnlineParameter
        L"{036D147C-387B-11D4-86E1-00E0987270B9}",  // IDtmDocumentation
        L"{036D1485-387B-11D4-86E1-00E0987270B9}",  // IFdtCommunicationEvents
        GuidToString(IParameterAccess::iid),
        GuidToString(IUserInteraction::iid),
        GuidToString(IMethodInteraction::iid),
        L"{C2934CC6-B72D-4611-890F-1C6531D1F8EB}",  // IDtmInformation2
        GuidToString(IObserveUIAccess::iid),
    };
    // Has to stop the test on a mismatch: the loop below indexes the map by the length of the
    // expected list and would read past the end of a shorter one.
    ASSERT_EQ(std::size(TestCore::kInterfaceMap), std::size(expectedOrder));
    for (std::size_t i = 0; i < std::size(expectedOrder); ++i)
        EXPECT_EQ(GuidToString(TestCore::kInterfaceMap[i].iid), expectedOrder[i]) << "entry " << i + 1;

    Create();
    // A downcast from IDtm that is valid only because Create made a TestCore; after
    // Create<TestDeviceCore> it would be undefined behaviour.
    TestCore* object = static_cast<TestCore*>(dtm.get());
    for (const auto& entry : TestCore::kInterfaceMap) {
        void* part = nullptr;
        ASSERT_EQ(dtm->QueryInterface(entry.iid, &part), S_OK) << GuidToString(entry.iid);
        // The map's own function gives the address of the matching base, so this shows that
        // QueryInterface hands out that base and not just the start of the object.
        EXPECT_EQ(part, entry.part(object));
        // A successful QueryInterface has added a reference. Without this release the object would
        // outlive the test and the lock count in TearDown would be too high.
        static_cast<IUnknown*>(part)->Release();
    }
    void* part = nullptr;
    ASSERT_EQ(dtm->QueryInterface(IUnknown::iid, &part), S_OK);
    // COM identifies an object by its IUnknown pointer, so it has to be the same one each time.
    // The object has several IUnknown bases, hence the cast by way of IDTMCore to name one of
    // them.
    EXPECT_EQ(part, static_cast<IUnknown*>(static_cast<IDTMCore*>(object)));
    static_cast<IUnknown*>(part)->Release();
    ASSERT_EQ(dtm->QueryInterface(IDispatch::iid, &part), S_OK);
    // IDtm and IDTMCore each bring an IDispatch base. The answer must be the one of IDtm, and the
    // next check makes sure that the two addresses really differ, as otherwise this one would
    // prove little.
    EXPECT_EQ(part, static_cast<IDispatch*>(static_cast<IDtm*>(object)));
    EXPECT_NE(part, static_cast<IDispatch*>(static_cast<IDTMCore*>(object)));
    static_cast<IUnknown*>(part)->Release();

    // IPersist is refused although IPersistStreamInit, which derives from it, is answered: the map
    // is searched for exact identifiers, not for base interfaces.
    for (const IID& refused : {IPersist::iid, IClassFactory::iid, IStream::iid, IFdtContainer::iid}) {
        // Starts from a value that is not null, so that the check below shows that the refusal
        // itself cleared the pointer.
        part = reinterpret_cast<void*>(1);
        EXPECT_EQ(dtm->QueryInterface(refused, &part), E_NOINTERFACE) << GuidToString(refused);
        EXPECT_EQ(part, nullptr);
    }
    EXPECT_EQ(dtm->QueryInterface(IDtm::iid, nullptr), E_POINTER);
}

// Calls each device method through its COM interface and recognises the one that ran by its own
// HRESULT and its recorded name. A forwarder wired to the wrong method fails both checks.
TEST_F(DTMObjectTest, DeviceInterfacesGoStraightToTheDeviceDTM)
{
    Create<TestDeviceCore>();
    BSTR text = nullptr;
    VARIANT_BOOL flag = VARIANT_FALSE;
    LONG number = 0;
    // The lambdas capture the output variables by reference and run only in the loop below, within
    // the life of those variables. As returns a temporary pointer that lives until the end of the
    // call expression, so the interface reference is given back after the call.
    const std::vector<std::pair<std::string, std::function<HRESULT()>>> calls = {
        {"CancelAction", [&] { return As<IDtmOnlineParameter>()->CancelAction(nullptr, &flag); }},
        {"DownloadRequest", [&] { return As<IDtmOnlineParameter>()->DownloadRequest(nullptr, nullptr, &flag); }},
        {"UploadRequest", [&] { return As<IDtmOnlineParameter>()->UploadRequest(nullptr, nullptr, &flag); }},
        {"_GetDocumentation", [&] { return As<IDtmDocumentation>()->GetDocumentation(nullptr, &text); }},
        {"GetLayoutDescription", [&] { return As<IParameterAccess>()->GetLayoutDescription(nullptr, 2, &text); }},
        {"GetViewDataEx", [&] { return As<IParameterAccess>()->GetViewDataEx(nullptr, 2, 1, &text); }},
        {"GetViewData", [&] { return As<IParameterAccess>()->GetViewData(2, nullptr, &text); }},
        {"GetParameterDescription",
         [&] { return As<IParameterAccess>()->GetParameterDescription(2, 1, &number, &text); }},
        {"SetEngineeringValue", [&] { return As<IParameterAccess>()->SetEngineeringValue(2, 1, nullptr, &text); }},
        {"RequestParameterRead",
         [&] { return As<IParameterAccess>()->RequestParameterRead(2, nullptr, 1, VARIANT_TRUE, &flag); }},
        {"RequestParameterWrite",
         [&] { return As<IParameterAccess>()->RequestParameterWrite(2, nullptr, 1, VARIANT_TRUE, &flag); }},
        {"CancelParameterReads", [&] { return As<IParameterAccess>()->CancelParameterReads(nullptr, 0, &flag); }},
        {"CancelParameterWrites", [&] { return As<IParameterAccess>()->CancelParameterWrites(nullptr, 0, &flag); }},
        {"_ManageEditSession", [&] { return As<IParameterAccess>()->ManageEditSession(2, 0, nullptr, &flag); }},
        {"GetFunctionIdOfCall", [&] { return As<IParameterAccess>()->GetFunctionIdOfCall(nullptr, &number); }},
        {"GetControlLayoutDescription",
         [&] { return As<IParameterAccess>()->GetControlLayoutDescription(nullptr, 2, 1, &text); }},
        {"ShowUserMessage", [&] { return As<IUserInteraction>()->ShowUserMessage(0, nullptr, nullptr); }},
        {"ShowUserQuestion",
         [&] { return As<IUserInteraction>()->ShowUserQuestion(0, nullptr, nullptr, 0, 0, &number); }},
        {"StartMethod", [&] { return As<IMethodInteraction>()->StartMethod(nullptr, nullptr, &flag); }},
        {"CancelMethod", [&] { return As<IMethodInteraction>()->CancelMethod(nullptr, &flag); }},
        {"SendMethodResponse", [&] { return As<IMethodInteraction>()->SendMethodResponse(nullptr, &flag); }},
        {"GetObserveUIParams", [&] { return As<IObserveUIAccess>()->GetObserveUIParams(&text); }},
    };
    for (const auto& [method, call] : calls) {
        // Cleared for each call, so that the comparison with a list of one name also catches a
        // method that is forwarded twice.
        device.hooks.clear();
        EXPECT_EQ(call(), TestDeviceDTM::AnswerOf(method)) << method;
        EXPECT_EQ(device.hooks, std::vector<std::string>{method});
    }
    EXPECT_TRUE(log.Entries().empty()) << "the device's own interfaces do not pass the DTM class's frame";
}

// The interfaces are offered even when the device class lacks their methods: As still expects S_OK
// from QueryInterface, and only the call itself reports E_NOTIMPL.
TEST_F(DTMObjectTest, ADTMClassWithoutTheDeviceInterfacesAnswersNotImplemented)
{
    Create();
    BSTR text = nullptr;
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(As<IDtmOnlineParameter>()->UploadRequest(nullptr, nullptr, &flag), E_NOTIMPL);
    EXPECT_EQ(As<IDtmDocumentation>()->GetDocumentation(nullptr, &text), E_NOTIMPL);
    EXPECT_EQ(As<IParameterAccess>()->GetViewData(1, nullptr, &text), E_NOTIMPL);
    EXPECT_EQ(As<IObserveUIAccess>()->GetObserveUIParams(&text), E_NOTIMPL);
}

TEST_F(DTMObjectTest, CommunicationEventsAreAnsweredAndIgnoredInEveryState)
{
    Create();
    auto events = As<IFdtCommunicationEvents>();
    // Goes from state 0 to Count - 1. Forcing the state sets each one without regard to whether
    // the machine would allow the transition from the one before.
    for (LONG state = 0; state < DTMState::Count; ++state) {
        Force(state);
        EXPECT_EQ(events->OnAbort(nullptr), S_OK);
        EXPECT_EQ(events->OnConnectResponse(nullptr, nullptr), S_OK);
        EXPECT_EQ(events->OnDisconnectResponse(nullptr, nullptr), S_OK);
        EXPECT_EQ(events->OnTransactionResponse(nullptr, nullptr), S_OK);
        // Checked within the loop, since the next Force would hide a state changed by one of the
        // events.
        EXPECT_EQ(State(), state);
    }
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(service.events.empty());
}

// ---- Creation and release --------------------------------------------------------------------

TEST_F(DTMObjectTest, CreationWiresTheServiceObjectAndSetsTheDefaultLanguage)
{
    // Not the fixture's Create, which would clear the hooks and log entries that are examined
    // here.
    ASSERT_EQ(TestCore::CreateInstance(&dtm), S_OK);
    TestDTM& created = static_cast<TestCore*>(dtm.get())->GetDevice();
    // The order matters: the logger is configured first, so that what follows in the creation can
    // be logged.
    EXPECT_EQ(device.hooks, (std::vector<std::string>{"ConfigureLogger", "SetLanguage"}));
    EXPECT_EQ(device.hookTexts, std::vector<std::wstring>{L"1033"});
    EXPECT_EQ(service.initializeCalls, 1);
    // The casts pick the right base of the object. The two interface pointers may differ in
    // address although they belong to one DTM.
    EXPECT_EQ(service.callback, static_cast<IDTMBaseCallback*>(&created));
    EXPECT_EQ(service.customization, static_cast<IDTMBaseCustomization*>(&created));
    EXPECT_EQ(service.module, CQuillonModule::GetModuleInstance());
    EXPECT_EQ(service.decoupler, device.decoupler);
    EXPECT_TRUE(device.window && IsWindow(device.window)) << "the decoupler's window is made on this thread";
    EXPECT_EQ(service.language, L"1033");
    EXPECT_EQ(State(), DTMState::Up);

    const auto entries = log.EntriesAt(LOG_LEVEL_LIBRARY_TRACE);
    // Stops the test before back() is called, which is undefined on an empty vector.
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(LocationNames(entries.back().location, L"CDTMBase::Initialize"));
    // The tag comes from the device double's callback, not from the service object, whose own
    // answer would be a different text.
    EXPECT_EQ(entries.back().context, L"TT-101");
}

TEST_F(DTMObjectTest, TheLanguageTheTableAlreadyServesIsKept)
{
    // The language table is shared by the whole process, so this must be in place before the
    // object is created. The DTM then takes 1031 in place of the default 1033.
    GetLanguageSupport()->SetLanguageFromString(
        L"<Texts><languages><language lcid='1031' code='de'/></languages></Texts>", L"1031", false);
    ASSERT_EQ(TestCore::CreateInstance(&dtm), S_OK);
    // Empties the shared table so that later tests get the default language again. The checks
    // below only read what the doubles recorded, so they do not need the table.
    GetLanguageSupport()->Clear();
    EXPECT_EQ(device.hookTexts, std::vector<std::wstring>{L"1031"});
    EXPECT_EQ(service.language, L"1031");
}

// Follows the usual order of release: the frame lets go first, and the decoupled release then
// drops the last reference.
TEST_F(DTMObjectTest, TheFramesReleaseAloneDoesNotDestroyTheObject)
{
    Create();
    // Each living DTM object holds one module lock, so the count serves as a witness of its life
    // that does not depend on the doubles.
    EXPECT_EQ(quillon::com::ModuleLockCount().load(), locksBefore + 1);
    dtm = nullptr;
    EXPECT_EQ(device.destroyed, 0) << "the DTM holds a reference on itself until its decoupled release";
    EXPECT_EQ(quillon::com::ModuleLockCount().load(), locksBefore + 1);

    // Posts the close message and pumps this thread's queue. The release happens inside that pump,
    // so its results can be checked on the next line.
    CloseWindow();
    EXPECT_FALSE(IsWindow(device.window));
    EXPECT_EQ(service.events, std::vector<std::wstring>{L"SignalPreparedToRelease"});
    EXPECT_EQ(service.terminateCalls, 1);
    EXPECT_EQ(service.destroyed, 1);
    EXPECT_EQ(device.destroyed, 1);
    EXPECT_EQ(quillon::com::ModuleLockCount().load(), locksBefore);

    // Picks the three names of interest out of the trace and keeps them in log order, so other
    // trace entries do not disturb the comparison.
    std::vector<std::wstring> order;
    for (const LogEntry& e : log.EntriesAt(LOG_LEVEL_LIBRARY_TRACE))
        for (const wchar_t* name : {L"CDTMBase::AsynchronousReleaseDTM", L"CDTMBase::Terminate", L"CDTMBase::~CDTMBase"})
            if (LocationNames(e.location, name)) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"CDTMBase::AsynchronousReleaseDTM", L"CDTMBase::Terminate",
                                                L"CDTMBase::Terminate", L"CDTMBase::~CDTMBase"}))
        << "the last release terminates once more, which only logs";
}

// The opposite order to the test above: the decoupled release terminates the service object at
// once, but the frame's reference keeps the DTM alive until it is dropped.
TEST_F(DTMObjectTest, ADecoupledReleaseBeforeTheFramesLastReleaseWaitsForIt)
{
    Create();
    CloseWindow();
    EXPECT_EQ(service.terminateCalls, 1);
    EXPECT_EQ(device.destroyed, 0);
    dtm = nullptr;
    EXPECT_EQ(device.destroyed, 1);
    // Still 1: the last release does not terminate the service object a second time.
    EXPECT_EQ(service.terminateCalls, 1);
}

TEST_F(DTMObjectTest, AFailedCreationLeavesNoObjectWindowOrServiceBehind)
{
    // One way for a creation to fail. windowMade and serviceObjects say how far it got, and so how
    // much there is to clean up; serviceObjects is the expected number of both terminations and
    // destructions.
    struct Case {
        const char* what;
        std::function<void(DeviceScript&)> arrange;
        std::wstring loggedDescription;
        bool windowMade;
        int serviceObjects;
    };
    const Case cases[] = {
        {"no decoupler window", [](DeviceScript& d) { d.windowCreatable = false; },
         L"The window of the message decoupler cannot be created", false, 0},
        {"no service object", [](DeviceScript& d) { d.service = nullptr; }, L"Cannot create object", true, 0},
        {"the service object refuses", [](DeviceScript& d) { d.service->failInitialize = true; },
         L"Failed to create a COM object", true, 1},
        {"the logger configuration throws",
         [](DeviceScript& d) {
             d.failingHook = "ConfigureLogger";
             d.failure = Thrown::StdException;
         },
         L"C++ Exception", true, 0},
    };
    for (const Case& c : cases) {
        // Fresh scripts for each case, so that the counts start at zero and nothing carries over
        // from the case before. They hide the fixture's scripts from the new object.
        ServiceScript failingService;
        DeviceScript failingDevice;
        failingDevice.service = &failingService;
        TestDTM::script = &failingDevice;
        log.Clear();
        c.arrange(failingDevice);

        ComPtr<IDtm> created;
        EXPECT_EQ(TestCore::CreateInstance(&created), E_FAIL) << c.what;
        EXPECT_FALSE(created);
        // Checked before the messages are pumped: the object is destroyed within the failed
        // CreateInstance and does not wait for its window.
        EXPECT_EQ(failingDevice.destroyed, 1) << c.what;
        EXPECT_EQ(quillon::com::ModuleLockCount().load(), locksBefore) << c.what;
        EXPECT_EQ(failingDevice.window != nullptr, c.windowMade) << c.what;
        // A window that is still closing gets its chance to finish here. Only after this may the
        // test demand that it is gone.
        PumpMessages();
        EXPECT_FALSE(failingDevice.window && IsWindow(failingDevice.window)) << c.what << ": the window outlived its object";
        // In an ordinary release the closing window leads to SignalPreparedToRelease. Here the
        // listener is already destroyed, so an event would mean a call into a dead object.
        EXPECT_TRUE(failingService.events.empty()) << c.what << ": the closing window called its dead listener";
        EXPECT_EQ(failingService.destroyed, c.serviceObjects) << c.what;
        EXPECT_EQ(failingService.terminateCalls, c.serviceObjects) << c.what;
        const auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
        // Exactly one entry: a failure is logged once and not again at each level it passes. The
        // assertion also guards the access to errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0].description, c.loggedDescription) << c.what;
    }
}

TEST_F(DTMObjectTest, ALanguageTheDeviceRefusesDoesNotFailTheCreation)
{
    // Arranged before Create, because the hook is called during the creation.
    device.failingHook = "SetLanguage";
    device.failure = Thrown::BaseException;
    Create();
    // An ASSERT inside Create leaves only that function, so the test has to check for itself that
    // there is an object.
    EXPECT_TRUE(dtm);
    EXPECT_EQ(service.language, L"") << "the service object keeps no language the device refused";
}

TEST_F(DTMObjectTest, DecoupledCloseRequestsReachTheFrameFromTheDTMsThread)
{
    Create();
    // The message carries the invoke id as a string on the heap. The test does not free it after
    // posting, as ownership goes with the message to its handler.
    Deliver(WM_DECOUPLED_MESSAGE, reinterpret_cast<WPARAM>(new _bstr_t(L"ctrl-7")), 0);
    // A message without a string is ignored: it adds neither a request to the events nor an error
    // to the log.
    Deliver(WM_DECOUPLED_MESSAGE, 0, 0);
    EXPECT_EQ(service.events, std::vector<std::wstring>{L"CloseActiveXRequest ctrl-7 direct"});
    EXPECT_TRUE(log.EntriesAt(LOG_LEVEL_ERROR).empty());
    service.events.clear();
    // Straight to the listener, as only the decoupler's own messages reach it otherwise.
    TestDTM& listener = static_cast<TestCore*>(dtm.get())->GetDevice();
    // The pointer passed here is not a string. A handler that failed to check the message number
    // first would treat the DTM itself as a _bstr_t.
    listener.OnDecoupledMessage(WM_DECOUPLED_MESSAGE + 1, reinterpret_cast<WPARAM>(&listener), 0);
    EXPECT_TRUE(service.events.empty());
}
