/*
 * Drives the DTM's COM entry points, and the default callbacks of CDTMBase, against recording
 * doubles. A typical test creates the DTM, forces a state, sets the answers or failures of the
 * device and service doubles, makes the call and compares the answer, the state and the records. A
 * refusal or failure in the device shows in the VARIANT_BOOL answer while the HRESULT stays S_OK.
 * Records accumulate, so tests with several cases clear those they compare. The language table is
 * shared by the process, so the tests that fill it also clear it at the end.
 */
#include <string>
#include <vector>

#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/dtm/core/DTMObjectFixture.h"

namespace {

std::vector<std::wstring> Errors(const LogRecorder& log)
{
    std::vector<std::wstring> descriptions;
    for (const LogEntry& e : log.EntriesAt(LOG_LEVEL_ERROR)) descriptions.push_back(e.description);
    return descriptions;
}

// The DTM class with nothing of its own but the service object it needs (none: never initialised).
class PlainDTMClass : public CDTMBase {
public:
    IDTMServiceObject* CreateServiceObject() override { return nullptr; }
};

}  // namespace

using FdtCallsTest = DTMObjectTest;

TEST_F(FdtCallsTest, PersistInitNewMovesAFreshOrZombieDTMToNewCreated)
{
    Create();
    for (LONG from : {DTMState::Up, DTMState::Zombie}) {
        // The state is set directly, so the second pass starts from Zombie although the first one
        // ended in NewCreated.
        Force(from);
        EXPECT_EQ(As<IPersistStreamInit>()->InitNew(), S_OK);
        EXPECT_EQ(State(), DTMState::NewCreated);
    }
}

TEST_F(FdtCallsTest, ConfigKeepsTheUserInformationAndConfiguresTheDTM)
{
    Create();
    Force(DTMState::Running);
    // The answer starts as the opposite of what is expected, so a call that never writes it fails
    // the test.
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(dtm->Config(_bstr_t(L"<FDT userLevel='2'/>"), &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(service.userInformation, L"<FDT userLevel='2'/>");
    EXPECT_EQ(State(), DTMState::Configured);
}

TEST_F(FdtCallsTest, SetCommunicationIsTakenBackWhenTheDeviceRefusesIt)
{
    // The service object receives the interface first, and a refusal or an exception from the
    // device is followed by a second call that takes it back, hence {true, false}. In both of
    // those cases the state stays Configured and the caller still gets S_OK.
    struct Case {
        const char* what;
        bool hookAnswer;
        Thrown hookFailure;
        VARIANT_BOOL answer;
        LONG state;
        std::vector<bool> registered;  // each SetCommunication of the service object: with an interface?
    };
    const Case cases[] = {
        {"accepted", true, Thrown::Nothing, VARIANT_TRUE, DTMState::CommunicationSet, {true}},
        {"refused", false, Thrown::Nothing, VARIANT_FALSE, DTMState::Configured, {true, false}},
        {"failed", true, Thrown::StdException, VARIANT_FALSE, DTMState::Configured, {true, false}},
    };
    Create();
    auto* communication = reinterpret_cast<IFdtCommunication*>(&service);  // never called, only passed on
    for (const Case& c : cases) {
        Force(DTMState::Configured);
        // The doubles live through all the cases, so the list is emptied and the device's answers
        // are set anew for each one.
        service.communications.clear();
        device.setCommunicationAnswer = c.hookAnswer;
        device.failingHook = c.hookFailure == Thrown::Nothing ? "" : "SetCommunication";
        device.failure = c.hookFailure;
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(dtm->SetCommunication(communication, &answer), S_OK) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(State(), c.state) << c.what;
        std::vector<bool> registered;
        // Each recorded pointer is reduced to whether it is the interface passed in; any other
        // pointer, null included, counts as false.
        for (IFdtCommunication* p : service.communications) registered.push_back(p == communication);
        EXPECT_EQ(registered, c.registered) << c.what;
    }
}

TEST_F(FdtCallsTest, ReleaseCommunicationDropsTheInterfaceAndReturnsToConfigured)
{
    Create();
    Force(DTMState::CommunicationSet);
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(dtm->ReleaseCommunication(&answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), DTMState::Configured);
    EXPECT_EQ(service.communications, std::vector<IFdtCommunication*>{nullptr});

    // The first half ended in Configured, so the state has to be forced again. When the device
    // refuses the release, the service object must not be called at all: the interface stays
    // registered and the state stays CommunicationSet.
    Force(DTMState::CommunicationSet);
    device.releaseCommunicationAnswer = false;
    service.communications.clear();
    EXPECT_EQ(dtm->ReleaseCommunication(&answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(State(), DTMState::CommunicationSet);
    EXPECT_TRUE(service.communications.empty());
}

TEST_F(FdtCallsTest, PrepareToReleaseCommunicationSignalsUnlessTheDeviceSignalsLater)
{
    // The signal is sent within the call only if the DTM is not busy, the device agrees and it has
    // not asked to signal later. In the busy row the device would agree, yet the answer is
    // VARIANT_FALSE and an error is logged. A device that cannot stop now is a normal refusal, so
    // nothing is logged as an error. The state stays Online throughout.
    struct Case {
        const char* what;
        bool busy;
        bool hookAnswer;
        bool signalLater;
        VARIANT_BOOL answer;
        std::vector<std::wstring> events;
        std::vector<std::wstring> errors;
    };
    const Case cases[] = {
        {"signalled at once", false, true, false, VARIANT_TRUE, {L"SignalPreparedToReleaseCommunication"}, {}},
        {"signalled later by the device", false, true, true, VARIANT_TRUE, {}, {}},
        {"the device cannot stop now", false, false, false, VARIANT_FALSE, {}, {}},
        {"busy", true, true, false, VARIANT_FALSE, {}, {L"DTM is busy"}},
    };
    Create();
    Force(DTMState::Online);
    for (const Case& c : cases) {
        service.busy = c.busy;
        service.events.clear();
        device.prepareToReleaseCommunicationAnswer = c.hookAnswer;
        device.signalLater = c.signalLater;
        log.Clear();
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(dtm->PrepareToReleaseCommunication(&answer), S_OK) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(service.events, c.events) << c.what;
        EXPECT_EQ(Errors(log), c.errors) << c.what;
        EXPECT_EQ(State(), DTMState::Online) << c.what;
    }
}

TEST_F(FdtCallsTest, SetLanguageAsksTheDeviceOnlyForANewLanguage)
{
    Create();
    Force(DTMState::Configured);
    VARIANT_BOOL answer = VARIANT_FALSE;
    // The DTM already uses 1033, so the call succeeds without asking the device or sending an
    // event.
    EXPECT_EQ(dtm->SetLanguage(1033, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_TRUE(device.hooks.empty());
    EXPECT_TRUE(service.events.empty());

    // The second pass repeats the language just set, so the two calls together must leave one hook
    // call and one event.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dtm->SetLanguage(1031, &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_TRUE);
    }
    EXPECT_EQ(device.hookTexts, std::vector<std::wstring>{L"1031"});
    EXPECT_EQ(service.language, L"1031");
    EXPECT_EQ(service.events, std::vector<std::wstring>{L"SignalFunctionChanged"});

    // When the hook throws, the language stays at 1031, and the single event counted below is
    // still the one from the earlier change.
    device.failingHook = "SetLanguage";
    device.failure = Thrown::BaseException;
    EXPECT_EQ(dtm->SetLanguage(1036, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(service.language, L"1031");
    EXPECT_EQ(service.events.size(), 1u);
}

// The language table serves every DTM of the process; a language another DTM brought into force
// is still a change of this DTM's, which its frame hears of.
TEST_F(FdtCallsTest, SetLanguageComparesWithTheDtmsOwnLanguage)
{
    GetLanguageSupport()->Clear();  // a new DTM then starts in "1033"
    Create();
    Force(DTMState::Configured);
    // The shared table now holds 1031 while this DTM is still at 1033. A comparison with the table
    // would find no change and skip both the hook and the event expected below.
    GetLanguageSupport()->SetLanguageFromString(
        L"<LanguageTexts><languages><language lcid='1031' code='de'/></languages></LanguageTexts>", L"1031", true);
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(dtm->SetLanguage(1031, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(device.hookTexts, std::vector<std::wstring>{L"1031"});
    EXPECT_EQ(service.language, L"1031");
    EXPECT_EQ(service.events, std::vector<std::wstring>{L"SignalFunctionChanged"});
    GetLanguageSupport()->Clear();
}

TEST_F(FdtCallsTest, PrivateDialogsAreEnabledOnlyByVariantTrue)
{
    Create();
    Force(DTMState::Configured);
    // VARIANT_TRUE is -1, so the 1 is non-zero and still switches the dialogs off. The expected
    // values alternate, so every call has to change the flag. The answer reports that the call was
    // accepted, not the new setting, and is VARIANT_TRUE even when disabling.
    const std::pair<VARIANT_BOOL, bool> cases[] = {{VARIANT_TRUE, true}, {1, false}, {VARIANT_TRUE, true},
                                                   {VARIANT_FALSE, false}};
    for (const auto& [given, enabled] : cases) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(dtm->PrivateDialogEnabled(given, &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_TRUE);
        EXPECT_EQ(service.privateDialog, enabled) << given;
    }
}

TEST_F(FdtCallsTest, NamedItemsGoToTheDeviceInEveryState)
{
    Create();
    Force(DTMState::Zombie);
    auto services = As<IDTMBaseServices>();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    // The two calls use different names, so the recorded list shows that both reached the device
    // unchanged and in order. Zombie is the state forced here because a check of the state would
    // be most likely to refuse the calls in it.
    EXPECT_EQ(services->SetItem(_bstr_t(L"MaxNumberOfWorkerQueueItems"), _variant_t(12L), &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    _variant_t value;
    EXPECT_EQ(services->GetItem(_bstr_t(L"CyclicTimeInterval"), &value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 12);
    EXPECT_EQ(device.hookTexts, (std::vector<std::wstring>{L"MaxNumberOfWorkerQueueItems", L"CyclicTimeInterval"}));
}

TEST_F(FdtCallsTest, TheDefaultsOfTheDTMClassAnswerForADeviceWithoutHooks)
{
    // CDTMBase itself as the device DTM.
    PlainDTMClass base;
    EXPECT_EQ(base.Callback_GetTag().str(), L"_tag_not_available");
    EXPECT_EQ(base.Callback_GetVersionInfo().str(), L"");
    EXPECT_EQ(base.Callback_GetDTMInformation().str(), L"");
    EXPECT_EQ(base.Callback_GetClassID(), GUID_NULL);
    EXPECT_TRUE(base.Callback_SetCommunication());
    // The flag starts as true so that a default which cleared it would be noticed. It is still
    // true when passed to Callback_ExecuteFunction below, which therefore has to set it to false
    // itself.
    bool signalLater = true;
    EXPECT_TRUE(base.Callback_PrepareToReleaseCommunication(signalLater));
    EXPECT_TRUE(signalLater) << "the flag is left as it was";
    EXPECT_TRUE(base.Callback_ReleaseCommunication());
    EXPECT_TRUE(base.Callback_PrepareToRelease());
    EXPECT_TRUE(base.Callback_PrepareToDelete());
    _bstr_t resultText;
    EXPECT_FALSE(base.Callback_ExecuteFunction(1, L"id", resultText, signalLater));
    EXPECT_FALSE(signalLater);
    EXPECT_TRUE(base.Callback_SetItem(L"any", _variant_t(1L)));
    _variant_t item;
    base.Callback_GetItem(L"any", item);
    EXPECT_EQ(item.vt, VT_EMPTY);
    EXPECT_TRUE(base.Callback_Reserved24(0));
    EXPECT_TRUE(base.Callback_Reserved25(0));
    EXPECT_EQ(base.GetDeviceDescription().str(), L"");
    EXPECT_EQ(base.GetTag().str(), L"_tag_not_available");
    EXPECT_EQ(base.GetSystemTag().str(), L"");
    EXPECT_FALSE(base.GetContainer());
    EXPECT_FALSE(base.SignalSaveRequest()) << "no service object: no frame to ask";
}

TEST_F(FdtCallsTest, TheFunctionListHookReleasesTheDocumentItIsGiven)
{
    // The count starts at 1 for the reference handed to the hook. Release does not delete, because
    // the object lives on the stack. A result of 0 means the hook gave back exactly that
    // reference; one release too many would wrap the unsigned count.
    struct Counted : IUnknown {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
        ULONG refs = 1;
    } document;
    PlainDTMClass base;
    base.Callback_UpdateFunctions(&document, 0);
    EXPECT_EQ(document.refs, 0u);
}

TEST_F(FdtCallsTest, TextsComeFromTheLanguageTableWithoutEntryLog)
{
    Create();
    Force(DTMState::Zombie);
    GetLanguageSupport()->SetText(L"UPLOAD_SERVICE_PROGRESS", L"Uploading");
    // Each returned BSTR belongs to the caller and is freed before the variable is used again.
    BSTR text = nullptr;
    EXPECT_EQ(As<IDTMBaseServices>()->GetText(_bstr_t(L"UPLOAD_SERVICE_PROGRESS"), &text), S_OK);
    EXPECT_STREQ(text, L"Uploading");
    SysFreeString(text);
    // An unknown key is no error: the call returns S_OK and the key itself behind "##".
    EXPECT_EQ(As<IDTMBaseServices>()->GetText(_bstr_t(L"NO_SUCH_KEY"), &text), S_OK);
    EXPECT_STREQ(text, L"##NO_SUCH_KEY");
    SysFreeString(text);
    GetLanguageSupport()->Clear();
    // Not even a trace entry is expected from GetText, unlike the event calls tested below, which
    // leave one each.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FdtCallsTest, GetChannelsHandsOutTheServiceObjectsCollection)
{
    Create();
    Force(DTMState::Configured);
    // The value 1 is only a non-null marker and must not be dereferenced. Finding nullptr
    // afterwards shows that the call wrote the pointer.
    IFdtChannelCollection* channels = reinterpret_cast<IFdtChannelCollection*>(1);
    EXPECT_EQ(As<IDtmChannel>()->GetChannels(&channels), S_OK);
    EXPECT_EQ(channels, nullptr);
}

TEST_F(FdtCallsTest, ChildParameterChangesReachTheDeviceAndParameterChangesAreOnlyLogged)
{
    Create();
    Force(DTMState::Zombie);
    EXPECT_EQ(As<IFdtEvents>()->OnChildParameterChanged(_bstr_t(L"child-3")), S_OK);
    EXPECT_EQ(As<IFdtEvents>()->OnParameterChanged(_bstr_t(L"child-3"), _bstr_t(L"x")), S_OK);
    // Only the child change shows up among the hook texts; the other call succeeds without
    // reaching the device. Both leave a trace entry, which makes the two counted below.
    EXPECT_EQ(device.hookTexts, std::vector<std::wstring>{L"child-3"});
    EXPECT_TRUE(log.EntriesAt(LOG_LEVEL_ERROR).empty());
    EXPECT_EQ(log.EntriesAt(LOG_LEVEL_LIBRARY_TRACE).size(), 2u);
}

TEST_F(FdtCallsTest, GetClassIDAnswersTheDevicesClassInEveryState)
{
    device.classId = CLSID_DTMCore;
    Create();
    for (LONG state : {DTMState::Up, DTMState::Online, DTMState::Zombie}) {
        Force(state);
        // The variable is cleared for each state, so an answer left over from the previous pass
        // cannot satisfy the comparison.
        CLSID classId{};
        EXPECT_EQ(As<IPersistStreamInit>()->GetClassID(&classId), S_OK);
        EXPECT_EQ(classId, CLSID_DTMCore);
    }
}
