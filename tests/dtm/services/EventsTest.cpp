// The events to the frame: the call each event makes, what a failing frame leaves in the log, and
// what happens without a frame.
#include <functional>

#include "dtm/xml/AuditTrailEvent.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "tests/dtm/services/ServiceTestSupport.h"

namespace servicetest {
namespace {

using Raise = std::function<void(CDTMBaseImpl&)>;

// A row raises one event on the service and holds the texts expected in the frame's call list and,
// for a failing call, in the log. The location and description are read only by the test of a
// failing frame.
struct EventCase {
    const char* name;
    Raise raise;
    // Written as method name, opening parenthesis and arguments, because Method() cuts the name
    // out of it. Flags appear as VARIANT_BOOL numbers: true is -1 and false is 0, so
    // SignalProgress(L"Upload", 40, true) ends in "40,-1)".
    const wchar_t* frameCall;   // what the frame receives
    const wchar_t* operation;   // the location of a failure's entry
    const wchar_t* failure;     // its description
};

// Events that carry an id of their own (call-7, view-1, up-1, down-1) are expected without the
// system tag, the others with PLANT/TT-101 in front. The two transfer rows pass false on purpose:
// a successful transfer also changes the data set's status and can bring a save request, which
// have their own tests further down.
const EventCase kEventCases[] = {
    {"ParameterChanged", [](CDTMBaseImpl& s) { s.SignalParameterChanged(); },
     L"OnParameterChanged(PLANT/TT-101,)", L"CDTMBaseImpl::SignalParameterChanged", L"OnParameterChanged failed!"},
    {"FunctionChanged", [](CDTMBaseImpl& s) { s.SignalFunctionChanged(); }, L"OnFunctionChanged(PLANT/TT-101)",
     L"CDTMBaseImpl::SignalFunctionChanged", L"OnFunctionChanged failed!"},
    {"FunctionFinished", [](CDTMBaseImpl& s) { s.SignalFunctionFinished(L"call-7", true); },
     L"OnInvokedFunctionFinished(call-7,-1)", L"CDTMBaseImpl::SignalFunctionFinished",
     L"OnInvokedFunctionFinished failed!"},
    {"ApplicationClosedCarriesNoTag", [](CDTMBaseImpl& s) { s.SingalApplicationClosed(L"view-1"); },
     L"OnApplicationClosed(view-1)", L"CDTMBaseImpl::SingalApplicationClosed", L"OnApplicationClosed failed!"},
    {"PreparedToRelease", [](CDTMBaseImpl& s) { s.SignalPreparedToRelease(); }, L"OnPreparedToRelease(PLANT/TT-101)",
     L"CDTMBaseImpl::SignalPreparedToRelease", L"OnPreparedToRelease failed!"},
    {"Error", [](CDTMBaseImpl& s) { s.SignalError(L"Device type not supported"); },
     L"OnErrorMessage(PLANT/TT-101,Device type not supported)", L"CDTMBaseImpl::SignalError",
     L"OnErrorMessage failed!"},
    {"OnlineStateChanged", [](CDTMBaseImpl& s) { s.SignalOnlineStateChanged(false); },
     L"OnOnlineStateChanged(PLANT/TT-101,0)", L"CDTMBaseImpl::SignalOnlineStateChanged",
     L"OnOnlineStateChanged failed!"},
    {"PreparedToReleaseCommunication", [](CDTMBaseImpl& s) { s.SignalPreparedToReleaseCommunication(); },
     L"OnPreparedToReleaseCommunication(PLANT/TT-101)", L"CDTMBaseImpl::SignalPreparedToReleaseCommunication",
     L"OnPreparedToReleaseCommunication failed!"},
    {"Progress", [](CDTMBaseImpl& s) { s.SignalProgress(L"Upload", 40, true); },
     L"OnProgress(PLANT/TT-101,Upload,40,-1)", L"CDTMBaseImpl::SignalProgress", L"OnProgress failed!"},
    {"UploadFinished", [](CDTMBaseImpl& s) { s.SignalUploadFinished(L"up-1", false); },
     L"OnUploadFinished(up-1,0)", L"CDTMBaseImpl::SignalUploadFinished", L"OnUploadFinished failed!"},
    {"DownloadFinished", [](CDTMBaseImpl& s) { s.SignalDownloadFinished(L"down-1", false); },
     L"OnDownloadFinished(down-1,0)", L"CDTMBaseImpl::SignalDownloadFinished", L"OnDownloadFinished failed!"},
};

class FrameEvents : public ServiceObjectTest, public ::testing::WithParamInterface<EventCase> {
protected:
    // Gives the key under which the frame double looks up a prepared result. From
    // "OnProgress(PLANT/TT-101,Upload,40,-1)" it takes the text before the first parenthesis,
    // "OnProgress", so a new row needs no separate method name.
    std::wstring Method() const
    {
        const std::wstring call = GetParam().frameCall;
        return call.substr(0, call.find(L'('));
    }
};

TEST_P(FrameEvents, ReachTheFrameOnce)
{
    Connect();
    GetParam().raise(*service);
    // The whole list is compared, so a repeated call or an additional call of another kind fails
    // the test as well as a missing one.
    EXPECT_EQ(Calls(), std::vector<std::wstring>{GetParam().frameCall});
    EXPECT_TRUE(log.EntriesAt(1).empty());
}

TEST_P(FrameEvents, AFailingFrameIsLoggedOnceAndNotPassedOn)
{
    Connect();
    // The result is set after connecting and before the event, and only for this row's method, so
    // other frame calls keep their normal results.
    frame->results[Method()] = E_FAIL;
    GetParam().raise(*service);
    const auto errors = log.EntriesAt(1);
    // An ASSERT, since the lines below index the first entry and would read past the end of an
    // empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, GetParam().failure);
    // The entry's text is the HRESULT as a signed decimal number: E_FAIL is 0x80004005, which read
    // as a signed 32-bit value is -2147467259.
    EXPECT_EQ(errors[0].text, L"-2147467259");
    // The context is the device's own tag, not the system tag PLANT/TT-101 that the frame
    // receives.
    EXPECT_EQ(errors[0].context, L"TT-101");
    EXPECT_TRUE(LocationNames(errors[0].location, GetParam().operation)) << errors[0].location;
}

TEST_P(FrameEvents, WithoutAFrameNothingIsCalledOrLogged)
{
    // Connect() is left out here, so the service has no container when the event is raised.
    GetParam().raise(*service);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log.EntriesAt(1).empty());
}

TEST_P(FrameEvents, AContainerWithoutEventsIsSkippedSilently)
{
    Connect();
    // An interface listed in missing is one the frame does not offer. That counts as a normal
    // limit of the frame and leaves no error, unlike a query that fails for another reason, as in
    // the next test.
    frame->missing.insert(IDtmEvents::iid);
    GetParam().raise(*service);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log.EntriesAt(1).empty());
}

TEST_P(FrameEvents, AFailingQueryIsLoggedAsTheCOMError)
{
    Connect();
    frame->queryFailures[IDtmEvents::iid] = E_OUTOFMEMORY;
    GetParam().raise(*service);
    EXPECT_TRUE(Calls().empty());
    const auto errors = log.EntriesAt(1);
    ASSERT_EQ(errors.size(), 1u);
    // The failure happens before the event method is reached, so the entry carries this general
    // description and not the row's own failure text.
    EXPECT_EQ(errors[0].description, L"COM exception");
}

// The row name becomes the last part of the test name, for example
// Events/FrameEvents.ReachTheFrameOnce/Progress. GoogleTest needs these names to be unique and
// made of letters, digits and underscores, so a new row's name must have no spaces.
INSTANTIATE_TEST_SUITE_P(Events, FrameEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceObjectTest, BeforeTheFrameIsKnownTheSystemTagGoesAsANullText)
{
    // The container is set directly instead of through Connect(), so the service has a frame but
    // no system tag yet. The event is still sent, with a null text in the tag's place.
    service->SetContainer(frame);
    service->SignalFunctionChanged();
    EXPECT_EQ(frame->CallsOf(L"OnFunctionChanged"), std::vector<std::wstring>{L"OnFunctionChanged(<null>)"});
}

TEST_F(ServiceObjectTest, AfterTerminateNoEventReachesTheFrame)
{
    Connect();
    service->Terminate();
    service->SignalProgress(L"late", 100, false);
    // The two calls that return an answer report false once the frame is gone, so a caller cannot
    // take silence for consent.
    EXPECT_FALSE(service->SignalSaveRequest());
    EXPECT_FALSE(service->SignalAuditTrailTransaction(true));
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log.EntriesAt(1).empty());
    // The terminated service is let go here, so the pointer is already empty when the fixture is
    // torn down.
    service.reset();
}

// ---- Save request -----------------------------------------------------------------------------

struct SaveCase {
    const char* name;
    HRESULT result;
    // The answer is separate from the call's result: a call can succeed and still say no, and the
    // answer of a failed call does not count. The Failed row shows the latter, with VARIANT_TRUE
    // beside E_FAIL.
    VARIANT_BOOL answer;
    bool accepted;
    const wchar_t* logged;  // null: nothing
    // Null together with logged and then not read. For a refusal it is empty, because the call
    // itself succeeded; for a failed call it is the HRESULT in decimal.
    const wchar_t* detail;
};

class SaveRequests : public ServiceObjectTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveRequests, AnswerWhetherTheFrameTookTheRequest)
{
    Connect();
    frame->results[L"SaveRequest"] = GetParam().result;
    frame->answers[L"SaveRequest"] = GetParam().answer;
    EXPECT_EQ(service->SignalSaveRequest(), GetParam().accepted);
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"SaveRequest(PLANT/TT-101)"});
    const auto errors = log.EntriesAt(1);
    // The accepted row has to leave here: its logged and detail are null, and comparing a string
    // with a null pointer is undefined.
    if (!GetParam().logged) {
        EXPECT_TRUE(errors.empty());
        return;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, GetParam().logged);
    EXPECT_EQ(errors[0].text, GetParam().detail);
    EXPECT_TRUE(LocationNames(errors[0].location, L"CDTMBaseImpl::SignalSaveRequest"));
}

// Only S_OK together with VARIANT_TRUE counts as accepted. VARIANT_TRUE is -1, so the answer 1 in
// the third row is refused although it is not zero; a check for "not false" in the service would
// break that row.
const SaveCase kSaveCases[] = {
    {"Accepted", S_OK, VARIANT_TRUE, true, nullptr, nullptr},
    {"Declined", S_OK, VARIANT_FALSE, false, L"SaveRequest was not accepted!", L""},
    {"AnswerOtherThanTrue", S_OK, 1, false, L"SaveRequest was not accepted!", L""},
    {"Failed", E_FAIL, VARIANT_TRUE, false, L"SaveRequest failed!", L"-2147467259"},
};
INSTANTIATE_TEST_SUITE_P(Frame, SaveRequests, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceObjectTest, ASaveRequestWithoutFrameIsDeclinedSilently)
{
    EXPECT_FALSE(service->SignalSaveRequest());
    EXPECT_TRUE(log.Entries().empty() || log.EntriesAt(1).empty());
}

// ---- Upload and download ----------------------------------------------------------------------

TEST_F(ServiceObjectTest, ASuccessfulTransferMarksTheDataSetLoadedBeforeTheFrameHearsOfIt)
{
    service->SetIsModifiedInDevice(true);
    // Setting the flag above may give a notice of its own, so the list is emptied to leave just
    // those of the transfer.
    service->notices.clear();
    service->SignalUploadFinished(L"up-1", true);  // no frame yet: the status changes all the same
    EXPECT_FALSE(service->GetIsModifiedInDevice());
    // State 3 is the one the notice below spells as allDataLoaded. The notices are compared in
    // order: the modified flag is cleared first, then the state is changed.
    EXPECT_EQ(service->GetDataSetState(), 3);
    EXPECT_EQ(service->notices, (std::vector<std::wstring>{L"1:<DTMInfo modifiedInDevice='0' />",
                                                           L"1:<DTMInfo dataSetState='allDataLoaded' />"}));
}

TEST_F(ServiceObjectTest, ASuccessfulTransferPublishesTheDataSetItsCallerLocked)
{
    Connect();
    CDeviceType deviceType(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                           L"<fdt:VersionInformation name='Quillon' vendor='Dorwick' version='1' date='2025-01-15'/>"
                           L"</fdt:DtmDeviceType>",
                           service.get());
    service->SetDeviceType(deviceType);
    ASSERT_TRUE(service->GetPersistenceManager()->LockDataSet());
    // Calls made while the data set was being prepared and locked are dropped, so the list below
    // starts with the transfer.
    frame->calls.clear();
    service->SignalDownloadFinished(L"down-1", true);
    EXPECT_EQ(Calls(), (std::vector<std::wstring>{L"SaveRequest(PLANT/TT-101)", L"OnDownloadFinished(down-1,-1)"}))
        << "published, so the frame is asked to save, before it hears of the end";
    service->GetPersistenceManager()->UnlockDataSet();
    EXPECT_TRUE(log.EntriesAt(1).empty());
}

// A participant whose text cannot be written.
class UnwritableParticipant : public IPersistence {
public:
    void ReadFromXML(const _bstr_t&) override {}
    _bstr_t WriteToXML() override { throw CBaseException(FormatLocation(L"Participant::WriteToXML"), 517, L""); }
    // It reports unsaved data each time, and ClearDirty() changes nothing, so the participant
    // still counts as unsaved in the second round of the test's loop.
    bool IsDirty() override { return true; }
    void ClearDirty() override {}
};

// The frame waits for the end of its transfer: it hears of it also when the data set could not
// be published, which is logged.
TEST_F(ServiceObjectTest, ATransferWhoseDataSetCannotBePublishedStillEndsAtTheFrame)
{
    Connect();
    UnwritableParticipant participant;
    service->GetPersistenceManager()->RegisterParticipant(&participant);
    ASSERT_TRUE(service->GetPersistenceManager()->LockDataSet());
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        // Both lists are emptied in each round, so the single call and the single log entry
        // expected below belong to this direction alone.
        frame->calls.clear();
        log.Clear();
        if (upload)
            service->SignalUploadFinished(L"t-1", true);
        else
            service->SignalDownloadFinished(L"t-1", true);
        // No SaveRequest is expected: writing the participant throws before the frame is asked to
        // save, yet the end is still reported, and as a success (-1).
        EXPECT_EQ(Calls(), std::vector<std::wstring>{upload ? L"OnUploadFinished(t-1,-1)" : L"OnDownloadFinished(t-1,-1)"});
        EXPECT_EQ(log.EntriesAt(1).size(), 1u);
    }
    frame->answers[L"SaveRequest"] = VARIANT_FALSE;
    service->GetPersistenceManager()->UnlockDataSet();
}

TEST_F(ServiceObjectTest, AFailedTransferChangesNoStatus)
{
    Connect();
    // The flag is set first, because one that was already false could not show whether a failed
    // transfer clears it.
    service->SetIsModifiedInDevice(true);
    service->notices.clear();
    service->SignalDownloadFinished(L"down-1", false);
    EXPECT_TRUE(service->GetIsModifiedInDevice());
    EXPECT_EQ(service->GetDataSetState(), 0);
    EXPECT_TRUE(service->notices.empty());
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"OnDownloadFinished(down-1,0)"});
}

// ---- Print requests ---------------------------------------------------------------------------

TEST_F(ServiceObjectTest, APrintRequestNamesTheFunctionInACallDocument)
{
    Connect();
    // The last argument marks the function as printable, which the checked request below depends
    // on; the next test adds a function with false there.
    service->GetFunctionManager()->AddFunction(77, L"Report", 0, true);
    service->SignalPrint(77, true);
    const auto prints = frame->CallsOf(L"OnPrint");
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_NE(prints[0].find(L"functionId=\"77\""), std::wstring::npos) << prints[0];
    EXPECT_NE(prints[0].find(L"operationPhase=\"notSupported\""), std::wstring::npos) << prints[0];
    EXPECT_EQ(prints[0].find(L"<appId:ApplicationId"), std::wstring::npos) << prints[0];
}

TEST_F(ServiceObjectTest, OnlyAPrintableFunctionIsPrintedWhenThatIsChecked)
{
    Connect();
    service->GetFunctionManager()->AddFunction(78, L"Settings", 0, false);
    service->SignalPrint(78, true);
    EXPECT_TRUE(frame->CallsOf(L"OnPrint").empty());
    const auto errors = log.EntriesAt(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].description.find(L"Function not found"), std::wstring::npos) << errors[0].description;
    // With the check off, neither the missing print mark of 78 nor the fact that 4711 was never
    // added stops the request, so two calls are expected.
    service->SignalPrint(78, false);
    service->SignalPrint(4711, false);
    EXPECT_EQ(frame->CallsOf(L"OnPrint").size(), 2u) << "unchecked, any function id is sent";
}

// ---- Audit trail ------------------------------------------------------------------------------

class AuditTrail : public ServiceObjectTest {
protected:
    void SetUp() override
    {
        ServiceObjectTest::SetUp();
        // Event documents are checked before they are sent, so the schemas have to be loaded
        // first. A failed ASSERT in SetUp keeps the test body from running, so a missing schema
        // folder shows up here and not as a rejected event.
        ASSERT_TRUE(GetXMLLoader()->AddSchemas(QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2.1", true));
    }
    void TearDown() override
    {
        ServiceObjectTest::TearDown();
        // Undone in the reverse order of SetUp: the schemas go last, so they stay loaded while the
        // base fixture shuts down.
        GetXMLLoader()->ReleaseSchemaCache();
    }
    // Builds the document with CAuditTrailEvent itself instead of a fixed text, so the tests
    // follow that class if its output changes.
    static std::wstring ValidEvent()
    {
        CAuditTrailEvent event;
        event.InitFunctionEvent(L"Upload started.");
        return event.GetXML().str();
    }
};

TEST_F(AuditTrail, TransactionsAnswerWhetherTheFrameAccepted)
{
    Connect();
    EXPECT_TRUE(service->SignalAuditTrailTransaction(true));
    frame->answers[L"OnEndTransaction"] = VARIANT_FALSE;
    EXPECT_FALSE(service->SignalAuditTrailTransaction(false));
    EXPECT_EQ(Calls(), (std::vector<std::wstring>{L"OnStartTransaction(PLANT/TT-101)", L"OnEndTransaction(PLANT/TT-101)"}));
    const auto errors = ErrorsNamed(L"OnEndTransaction failed!");
    ASSERT_EQ(errors.size(), 1u);
    // A refusal and a failed call share one description and differ only in this text: 0 is S_OK,
    // while the failed start below gives -2147467259.
    EXPECT_EQ(errors[0].text, L"0") << "the call worked, the frame said no";
    frame->results[L"OnStartTransaction"] = E_FAIL;
    EXPECT_FALSE(service->SignalAuditTrailTransaction(true));
    // The earlier refusal is still in the log, so the entry is looked up by its description. at(0)
    // throws if there is none, which fails the test instead of reading past the end.
    EXPECT_EQ(ErrorsNamed(L"OnStartTransaction failed!").at(0).text, L"-2147467259");
}

TEST_F(AuditTrail, AFrameWithoutTheAuditTrailIsLeftAloneSilently)
{
    Connect();
    frame->missing.insert(IDtmAuditTrailEvents::iid);
    EXPECT_FALSE(service->SignalAuditTrailTransaction(true));
    service->SignalAuditTrailEvent(ValidEvent().c_str());
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log.EntriesAt(1).empty());
}

TEST_F(AuditTrail, OnlyValidEventDocumentsReachTheFrame)
{
    Connect();
    const std::wstring valid = ValidEvent();
    service->SignalAuditTrailEvent(valid.c_str());
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"OnAuditTrailEvent(PLANT/TT-101," + valid + L")"});
    frame->calls.clear();
    // Well-formed and in the audit trail's namespace, but with an element the schema does not
    // know, so it is the check against the schema that has to stop it.
    service->SignalAuditTrailEvent(L"<FDT xmlns='x-schema:DTMAuditTrailSchema.xml'><Nonsense/></FDT>");
    EXPECT_TRUE(Calls().empty());
    const auto errors = log.EntriesAt(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(L"CDTMBaseImpl::SignalAuditTrailEvent"), std::wstring::npos) << errors[0].text;
}

TEST_F(AuditTrail, TheFramesAnswerToAnEventIsIgnored)
{
    Connect();
    // Unlike the events in kEventCases, whose failing frame call is logged, this one is sent
    // without a look at the result.
    frame->results[L"OnAuditTrailEvent"] = E_FAIL;
    service->SignalAuditTrailEvent(ValidEvent().c_str());
    EXPECT_EQ(frame->CallsOf(L"OnAuditTrailEvent").size(), 1u);
    EXPECT_TRUE(log.EntriesAt(1).empty());
}

// ---- Scan responses ---------------------------------------------------------------------------

constexpr wchar_t kTopologyScan[] = L"<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml'/>";
// Compared character by character with what the service sends, so the eight tabs in each run, the
// single quotes and the blank before the closing bracket all matter.
constexpr wchar_t kEmptyTopologyScan[] =
    L"<?xml version='1.0'?>\t\t\t\t\t\t\t\t<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml' "
    L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >"
    L"\t\t\t\t\t\t\t\t</TopologyScan>";

struct ScanCase {
    const char* name;
    const wchar_t* response;
    bool scanEvents;  // the frame offers IDtmScanEvents
    // In the rows below, 0 stands for a frame of FDT 1.2 and 1 for one of FDT 1.2.1. It decides
    // only when the document is no topology scan and the frame lacks IDtmScanEvents.
    LONG fdtVersion;
    std::vector<std::wstring> calls;
};

class ScanResponses : public ServiceObjectTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanResponses, GoThroughTheInterfaceTheDocumentAndTheFrameCallFor)
{
    Connect();
    // Removed before the response is sent, so that the service finds the interface absent when it
    // chooses the way.
    if (!GetParam().scanEvents) frame->missing.insert(IDtmScanEvents::iid);
    service->fdtVersion = GetParam().fdtVersion;
    service->SignalScanResponse(L"scan-1", GetParam().response);
    EXPECT_EQ(Calls(), GetParam().calls);
    EXPECT_TRUE(log.EntriesAt(1).empty());
}

// The document is looked at first: a TopologyScan goes out as the ordinary event even if the frame
// offers IDtmScanEvents. Any other text goes unchanged to that interface, marked by the ScanEvents
// prefix, XML or not. Without the interface, an FDT 1.2 frame gets an empty scan in place of the
// document, and an FDT 1.2.1 frame gets no call.
const ScanCase kScanCases[] = {
    {"TopologyScanAlwaysAsDtmEvent", kTopologyScan, true, 1,
     {std::wstring(L"OnScanResponse(scan-1,") + kTopologyScan + L")"}},
    {"OtherDocumentToScanEvents", L"not XML at all", true, 0, {L"ScanEvents.OnScanResponse(scan-1,not XML at all)"}},
    {"Fdt12FrameWithoutScanEventsGetsAnEmptyScan", L"<Other/>", false, 0,
     {std::wstring(L"OnScanResponse(scan-1,") + kEmptyTopologyScan + L")"}},
    {"Fdt121FrameWithoutScanEventsGetsNothing", L"<Other/>", false, 1, {}},
};
INSTANTIATE_TEST_SUITE_P(Documents, ScanResponses, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Explorer view ----------------------------------------------------------------------------

TEST_F(ServiceObjectTest, ExplorerNoticesGoToTheFramesViewAndItsControl)
{
    Connect();
    service->SignalExplorerView1(L"a", L"b");
    service->SignalExplorerView2(L"c", L"d");
    service->SignalExplorerView3(L"e", L"f");
    // The numbers do not run in step: SignalExplorerView2 ends in Notify4. The frame's view gets
    // both texts, while the control's notice below carries only the second, so (a,b) becomes
    // "3:b".
    EXPECT_EQ(Calls(), (std::vector<std::wstring>{L"Notify1(a,b)", L"Notify4(c,d)", L"Notify3(e,f)"}));
    EXPECT_EQ(service->notices, (std::vector<std::wstring>{L"WendoverUI.ExplorerView/3:b",
                                                           L"WendoverUI.ExplorerView/3:d",
                                                           L"WendoverUI.ExplorerView/3:f"}));
}

TEST_F(ServiceObjectTest, WithoutAnExplorerViewNothingIsSent)
{
    Connect();
    frame->missing.insert(IExplorerView::iid);
    service->SignalExplorerView1(L"a", L"b");
    EXPECT_TRUE(Calls().empty());
    // The control is tied to the frame's view: if the frame offers none, the control is not told
    // either.
    EXPECT_TRUE(service->notices.empty());
}

// ---- Threads ----------------------------------------------------------------------------------

TEST_F(ServiceObjectTest, AnEventFromAnotherThreadRunsOnTheFramesThread)
{
    Connect();
    quillon::test::LoopThread worker;
    // The lambda uses the test's service by reference, so the test has to wait for the worker
    // before it ends. The handle returned belongs to the test, which closes it after the wait.
    const HANDLE done = worker.Start([&] { service->SignalProgress(L"from the worker", 10, true); });
    // The wait has to serve this thread's messages, because the event is carried over to it. A
    // plain wait would block the very thread that should make the call.
    EXPECT_TRUE(WaitForObjectWithMessageLoop(done, quillon::test::kPatience));
    CloseHandle(done);
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"OnProgress(PLANT/TT-101,from the worker,10,-1)"});
}

}  // namespace
}  // namespace servicetest
