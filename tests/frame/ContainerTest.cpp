// The frame's container: what it records of the DTM's events and how it answers requests.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "frame/FdtDocuments.h"
#include "frame/FrameContainer.h"
#include "platform/com/Bstr.h"
#include "platform/xml/Xml.h"
#include "tests/support/NullDtm.h"

namespace {
using frame::EventKind;
using frame::FrameContainer;
using frame::FrameEvent;

// Gives each test a new container, reachable in two ways: through the COM interface, as a DTM
// would call it, and through the frame's own class, to inspect the events, locks and answers
// behind it.
class Container : public ::testing::Test {
protected:
    Container()
    {
        // EXPECT is used because the ASSERT macros return from the function and cannot stand in a
        // constructor.
        EXPECT_EQ(FrameContainer::CreateInstance(&container, std::wstring(L"/opt/frame/schemas/FDT1.2.1/")), S_OK);
        // A borrowed pointer to the same object. The container member holds the reference, so
        // frameSide must not be used once that is released.
        frameSide = static_cast<FrameContainer*>(container.get());
    }
    template <class I>
    ComPtr<I> As()
    {
        ComPtr<I> p;
        // A failed query is reported here and the null pointer is still returned, since ASSERT
        // does not compile in a function with a result.
        EXPECT_EQ(container.As(p), S_OK);
        return p;
    }
    // The log must hold at least one event. Read the reference before raising the next event,
    // which may move the entries.
    const FrameEvent& Last() { return frameSide->Events().All().back(); }

    ComPtr<IFdtContainer> container;
    FrameContainer* frameSide = nullptr;
    _bstr_t tag{L"TAG-1"};
};

TEST_F(Container, AnswersEveryInterfaceADtmQueries)
{
    EXPECT_TRUE(As<IDtmEvents>());
    EXPECT_TRUE(As<IDtmEvents2>());
    EXPECT_TRUE(As<IDtmScanEvents>());
    EXPECT_TRUE(As<IDtmAuditTrailEvents>());
    EXPECT_TRUE(As<IFdtActiveX>());
    EXPECT_TRUE(As<IFdtDialog>());
    EXPECT_TRUE(As<IFdtTopology>());
    ComPtr<IExplorerView> none;
    // An interface the container does not offer must be refused with the standard COM code.
    EXPECT_EQ(container.As(none), E_NOINTERFACE);
}

TEST_F(Container, SchemaPathIsTheFramesFolder)
{
    _bstr_t path;
    ASSERT_EQ(container->GetXMLSchemaPath(path.GetAddress()), S_OK);
    EXPECT_EQ(path.str(), L"/opt/frame/schemas/FDT1.2.1/");
    // The result pointer is checked before anything is written through it.
    EXPECT_EQ(container->GetXMLSchemaPath(nullptr), E_POINTER);
}

// One DTM callback and the event it must leave behind. All callbacks are stored in the same shape,
// so arguments that a callback does not have are expected as empty text, 0 or false.
struct EventCase {
    const char* what;
    std::function<HRESULT(IDtmEvents*)> raise;
    EventKind kind;
    const wchar_t* subject;
    const wchar_t* text;
    long number;
    bool flag;
};

// The subject is the first argument of each callback, which is a system tag for some and an invoke
// id for others, such as "id-1" for an upload. In "progress hidden" the title is a null BSTR and
// must be recorded as empty text. VARIANT_BOOL arguments arrive as a plain flag, so a failed
// download differs from a successful one only there.
const EventCase kEvents[] = {
    {"parameter", [](IDtmEvents* e) { return e->OnParameterChanged(_bstr_t(L"T"), _bstr_t(L"p")); },
     EventKind::ParameterChanged, L"T", L"p", 0, false},
    {"error", [](IDtmEvents* e) { return e->OnErrorMessage(_bstr_t(L"T"), _bstr_t(L"Device type not supported")); },
     EventKind::ErrorMessage, L"T", L"Device type not supported", 0, false},
    {"progress shown", [](IDtmEvents* e) { return e->OnProgress(_bstr_t(L"T"), _bstr_t(L"Upload"), 40, VARIANT_TRUE); },
     EventKind::Progress, L"T", L"Upload", 40, true},
    {"progress hidden", [](IDtmEvents* e) { return e->OnProgress(_bstr_t(L"T"), nullptr, 100, VARIANT_FALSE); },
     EventKind::Progress, L"T", L"", 100, false},
    {"upload", [](IDtmEvents* e) { return e->OnUploadFinished(_bstr_t(L"id-1"), VARIANT_TRUE); },
     EventKind::UploadFinished, L"id-1", L"", 0, true},
    {"download failed", [](IDtmEvents* e) { return e->OnDownloadFinished(_bstr_t(L"id-2"), VARIANT_FALSE); },
     EventKind::DownloadFinished, L"id-2", L"", 0, false},
    {"application closed", [](IDtmEvents* e) { return e->OnApplicationClosed(_bstr_t(L"id-3")); },
     EventKind::ApplicationClosed, L"id-3", L"", 0, false},
    {"functions", [](IDtmEvents* e) { return e->OnFunctionChanged(_bstr_t(L"T")); }, EventKind::FunctionChanged, L"T",
     L"", 0, false},
    {"print", [](IDtmEvents* e) { return e->OnPrint(_bstr_t(L"T"), _bstr_t(L"<call/>")); }, EventKind::Print, L"T",
     L"<call/>", 0, false},
    {"online", [](IDtmEvents* e) { return e->OnOnlineStateChanged(_bstr_t(L"T"), VARIANT_TRUE); },
     EventKind::OnlineStateChanged, L"T", L"", 0, true},
    {"released", [](IDtmEvents* e) { return e->OnPreparedToRelease(_bstr_t(L"T")); }, EventKind::PreparedToRelease,
     L"T", L"", 0, false},
    {"communication released", [](IDtmEvents* e) { return e->OnPreparedToReleaseCommunication(_bstr_t(L"T")); },
     EventKind::PreparedToReleaseCommunication, L"T", L"", 0, false},
    {"function finished", [](IDtmEvents* e) { return e->OnInvokedFunctionFinished(_bstr_t(L"id-4"), VARIANT_TRUE); },
     EventKind::InvokedFunctionFinished, L"id-4", L"", 0, true},
    {"scan", [](IDtmEvents* e) { return e->OnScanResponse(_bstr_t(L"id-5"), _bstr_t(L"<scan/>")); },
     EventKind::ScanResponse, L"id-5", L"<scan/>", 0, false},
};

TEST_F(Container, RecordsEveryEventWithItsArguments)
{
    ComPtr<IDtmEvents> events = As<IDtmEvents>();
    for (const EventCase& c : kEvents) {
        // Stops at the first failing call, because Last would otherwise return the event of an
        // earlier row and the checks below would mislead.
        ASSERT_EQ(c.raise(events), S_OK) << c.what;
        const FrameEvent& e = Last();
        EXPECT_EQ(e.kind, c.kind) << c.what;
        EXPECT_EQ(e.subject, c.subject) << c.what;
        EXPECT_EQ(e.text, c.text) << c.what;
        EXPECT_EQ(e.number, c.number) << c.what;
        EXPECT_EQ(e.flag, c.flag) << c.what;
    }
    // Together with the checks on the last event this shows that each callback records exactly one
    // event, with no extra one in between.
    EXPECT_EQ(frameSide->Events().All().size(), std::size(kEvents));
}

TEST_F(Container, ObserverSeesEachEventAsItArrives)
{
    std::vector<std::string> seen;
    // Called while the event is being recorded, inside the DTM's own call.
    frameSide->Events().SetObserver([&](const FrameEvent& e) { seen.push_back(frame::EventName(e.kind)); });
    As<IDtmEvents>()->OnFunctionChanged(tag);
    VARIANT_BOOL yes = VARIANT_FALSE;
    container->LockDataSet(tag, &yes);
    // Requests made on the container reach the observer just like notifications, in the order of
    // the calls.
    EXPECT_EQ(seen, (std::vector<std::string>{"OnFunctionChanged", "LockDataSet"}));
}

// Walks one tag through lock, second lock, unlock and second unlock, with another tag locked in
// between. A refusal is told through the result and not through the return code.
TEST_F(Container, DataSetLockIsHeldOncePerTag)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(container->LockDataSet(tag, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_TRUE(frameSide->IsLocked(L"TAG-1"));
    container->LockDataSet(tag, &result);
    EXPECT_EQ(result, VARIANT_FALSE) << "a locked data set cannot be locked again";
    container->LockDataSet(_bstr_t(L"TAG-2"), &result);
    EXPECT_EQ(result, VARIANT_TRUE) << "locks are per DTM";
    container->UnlockDataSet(tag, &result);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_FALSE(frameSide->IsLocked(L"TAG-1"));
    container->UnlockDataSet(tag, &result);
    EXPECT_EQ(result, VARIANT_FALSE) << "an unlocked data set cannot be unlocked";
    // The refused attempts count as well: TAG-1 asked twice and TAG-2 once, which makes three lock
    // events, and both unlock attempts for TAG-1 are logged although only the first succeeded.
    EXPECT_EQ(frameSide->Events().Count(EventKind::LockDataSet), 3u);
    EXPECT_EQ(frameSide->Events().Count(EventKind::UnlockDataSet, L"TAG-1"), 2u);
}

TEST_F(Container, RefusalsAreTheFramesChoice)
{
    // Turns all the frame's standing answers to no. The result is set to VARIANT_TRUE before each
    // call, so a request that forgot to write its answer would be noticed.
    frameSide->GetAnswers() = {false, false, false, false, false};
    VARIANT_BOOL result = VARIANT_TRUE;
    container->LockDataSet(tag, &result);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_FALSE(frameSide->IsLocked(L"TAG-1"));
    result = VARIANT_TRUE;
    container->SaveRequest(tag, &result);
    EXPECT_EQ(result, VARIANT_FALSE);
    // A refused save leaves nothing queued for the frame to carry out later.
    EXPECT_TRUE(frameSide->TakeSaveRequests().empty());
    result = VARIANT_TRUE;
    As<IFdtActiveX>()->OpenActiveXControlRequest(tag, _bstr_t(L"<call/>"), &result);
    EXPECT_EQ(result, VARIANT_FALSE);
    result = VARIANT_TRUE;
    As<IDtmAuditTrailEvents>()->OnStartTransaction(tag, &result);
    EXPECT_EQ(result, VARIANT_FALSE);
}

// A request whose answer cannot be delivered must have no effect: otherwise a data set would stay
// locked without its DTM knowing that it holds the lock.
TEST_F(Container, NullResultPointersChangeNothing)
{
    EXPECT_EQ(container->LockDataSet(tag, nullptr), E_POINTER);
    EXPECT_FALSE(frameSide->IsLocked(L"TAG-1"));
    EXPECT_EQ(container->SaveRequest(tag, nullptr), E_POINTER);
    EXPECT_TRUE(frameSide->TakeSaveRequests().empty());
    EXPECT_EQ(As<IFdtDialog>()->UserDialog(tag, _bstr_t(L"<m/>"), nullptr), E_POINTER);
}

// Without a save handler a request is only noted, and the frame fetches the tags later. Asking for
// TAG-1, TAG-2 and TAG-1 again yields each tag once, in the order of its first request. Taking the
// list also empties it, so no save is carried out twice.
TEST_F(Container, SaveRequestsAreCollectedOncePerTag)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    container->SaveRequest(tag, &result);
    EXPECT_EQ(result, VARIANT_TRUE);
    container->SaveRequest(_bstr_t(L"TAG-2"), &result);
    container->SaveRequest(tag, &result);
    EXPECT_EQ(frameSide->TakeSaveRequests(), (std::vector<std::wstring>{L"TAG-1", L"TAG-2"}));
    EXPECT_TRUE(frameSide->TakeSaveRequests().empty());
}

TEST_F(Container, WithASaveHandlerTheSaveRunsInsideTheRequestAndItsOutcomeIsTheAnswer)
{
    struct Case {
        const char* name;
        // What the frame's save does: return whether it saved, or throw.
        std::function<bool(const std::wstring&)> handler;
        VARIANT_BOOL answer;
    } cases[] = {
        {"saved", [](const std::wstring&) { return true; }, VARIANT_TRUE},
        {"not saved", [](const std::wstring&) { return false; }, VARIANT_FALSE},
        {"save failed", [](const std::wstring&) -> bool { throw std::runtime_error("disk full"); }, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> asked;
        // The wrapper notes the tag and then passes the outcome of the row's handler on, an
        // exception included.
        frameSide->SetSaveHandler([&](const std::wstring& t) {
            asked.push_back(t);
            return c.handler(t);
        });
        // Starts as the opposite of the expected answer, so the check passes only if the call
        // really wrote the result.
        VARIANT_BOOL result = c.answer == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
        EXPECT_EQ(container->SaveRequest(tag, &result), S_OK) << c.name;
        EXPECT_EQ(result, c.answer) << c.name;
        EXPECT_EQ(asked, std::vector<std::wstring>{L"TAG-1"}) << c.name;
        // The handler has already dealt with the request, so it must not be queued too, not even
        // when the save failed.
        EXPECT_TRUE(frameSide->TakeSaveRequests().empty()) << c.name << ": nothing is left for later";
    }
    // The handler refers to variables of the loop that no longer exist, so it must not stay
    // installed.
    frameSide->SetSaveHandler(nullptr);
}

// With no control handlers set, the frame's default answers accept both requests. Opening is
// recorded with the call document as its text, closing with the invoke id as its subject, since a
// close request has no system tag.
TEST_F(Container, ActiveXRequestsAreRecorded)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    auto activeX = As<IFdtActiveX>();
    activeX->OpenActiveXControlRequest(tag, _bstr_t(L"<FunctionCall/>"), &result);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(Last().text, L"<FunctionCall/>");
    activeX->CloseActiveXControlRequest(_bstr_t(L"invoke-7"), &result);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(Last().kind, EventKind::CloseActiveXControl);
    EXPECT_EQ(Last().subject, L"invoke-7");
}

TEST_F(Container, ControlRequestsGoToTheHandlersWhichMayRefuseThem)
{
    std::vector<std::wstring> asked;
    bool take = true;
    // Both handlers write to the same list, so its final content shows which requests got through
    // and in which order. The variable take is captured by reference, which lets the test change
    // the answer between calls.
    frameSide->SetControlHandlers(
        [&](const std::wstring& systemTag, const std::wstring& call) {
            asked.push_back(systemTag + L" " + call);
            if (call == L"<broken/>") throw std::runtime_error("the window is gone");
            return take;
        },
        [&](const std::wstring& invokeId) {
            asked.push_back(invokeId);
            return take;
        });
    VARIANT_BOOL result = VARIANT_FALSE;
    auto activeX = As<IFdtActiveX>();
    activeX->OpenActiveXControlRequest(tag, _bstr_t(L"<call/>"), &result);
    EXPECT_EQ(result, VARIANT_TRUE);
    take = false;
    activeX->CloseActiveXControlRequest(_bstr_t(L"invoke-7"), &result);
    EXPECT_EQ(result, VARIANT_FALSE);
    // The event carries the answer that was given, so the log shows a refusal too.
    EXPECT_FALSE(Last().flag);
    // Set back to true so that the next refusal can come only from the exception.
    take = true;
    activeX->OpenActiveXControlRequest(tag, _bstr_t(L"<broken/>"), &result);
    EXPECT_EQ(result, VARIANT_FALSE) << "a failing handler refuses";
    // The standing answer is asked first: with it at no, the handler is not called even though it
    // would have agreed. That is why the last <call/> is absent from the list below.
    frameSide->GetAnswers().openActiveX = false;
    activeX->OpenActiveXControlRequest(tag, _bstr_t(L"<call/>"), &result);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"TAG-1 <call/>", L"invoke-7", L"TAG-1 <broken/>"}))
        << "a request the frame refuses anyway reaches no handler";
    // Removes the handlers before the local variables they refer to go out of scope.
    frameSide->SetControlHandlers(nullptr, nullptr);
}

// Three outcomes of the same request: no handler gives E_NOTIMPL, a handler that returns gives its
// text as the answer, and one that throws gives E_FAIL.
TEST_F(Container, DialogsGoToTheHandler)
{
    auto dialog = As<IFdtDialog>();
    _bstr_t answer;
    EXPECT_EQ(dialog->UserDialog(tag, _bstr_t(L"<question/>"), answer.GetAddress()), E_NOTIMPL)
        << "without a handler the frame offers no dialog";
    frameSide->SetDialogHandler([](const std::wstring& t, const std::wstring& request) { return t + L":" + request; });
    ASSERT_EQ(dialog->UserDialog(tag, _bstr_t(L"<question/>"), answer.GetAddress()), S_OK);
    EXPECT_EQ(answer.str(), L"TAG-1:<question/>");
    // Throws an int on purpose: a catch for std::exception alone would let it escape into the DTM.
    frameSide->SetDialogHandler([](const std::wstring&, const std::wstring&) -> std::wstring { throw 1; });
    EXPECT_EQ(dialog->UserDialog(tag, _bstr_t(L"<question/>"), answer.GetAddress()), E_FAIL);
    // Every dialog request is recorded, including the one without a handler and the one that
    // failed.
    EXPECT_EQ(frameSide->Events().Count(EventKind::UserDialog, L"TAG-1"), 3u);
}

// A DTM object that only counts its references.
class CountedDtm : public quillon::test::NullDtm<CountedDtm> {};

TEST_F(Container, TopologyLendsTheProjectsDtms)
{
    ComPtr<IDtm> dtm;
    ASSERT_EQ(CountedDtm::CreateInstance(&dtm), S_OK);
    // The container takes a reference of its own here, which RemoveDtm below has to give back.
    frameSide->AddDtm(L"CHILD", dtm);
    auto topology = As<IFdtTopology>();
    ComPtr<IDtm> lent;
    ASSERT_EQ(topology->GetDtmForSystemTag(_bstr_t(L"CHILD"), &lent), S_OK);
    // The DTM gets the project's own object and not a second instance.
    EXPECT_EQ(lent.get(), dtm.get());
    // lent still held the child from the call before, so this also shows that a failed lookup
    // leaves a null pointer behind.
    EXPECT_EQ(topology->GetDtmForSystemTag(_bstr_t(L"NOBODY"), &lent), E_INVALIDARG);
    EXPECT_FALSE(lent);
    VARIANT_BOOL result = VARIANT_FALSE;
    // Loans are counted per tag. Only one lookup for CHILD succeeded, so the first release is
    // accepted and the second refused.
    topology->ReleaseDtmForSystemTag(_bstr_t(L"CHILD"), &result);
    EXPECT_EQ(result, VARIANT_TRUE);
    topology->ReleaseDtmForSystemTag(_bstr_t(L"CHILD"), &result);
    EXPECT_EQ(result, VARIANT_FALSE) << "a DTM is given back once for each time it was lent";
    frameSide->RemoveDtm(L"CHILD");
    // Only the local dtm pointer is left: lent was cleared by the failed lookup and the container
    // dropped its reference on removal. A higher count would mean a leaked reference.
    EXPECT_EQ(static_cast<CountedDtm*>(dtm.get())->RefCount(), 1u) << "the container let go of the DTM";
}

// Two conditions must hold before a child is placed: the DTM belongs to the project, and a DTM of
// the project has the channel with the given path. The test meets the first one only after the
// first attempt and never the second, so nothing is placed.
TEST_F(Container, TopologyPlacesOnlyProjectDtmsBelowAChannelItFinds)
{
    ComPtr<IDtm> dtm;
    ASSERT_EQ(CountedDtm::CreateInstance(&dtm), S_OK);
    auto topology = As<IFdtTopology>();
    _bstr_t child;
    EXPECT_EQ(topology->CreateChild(_bstr_t(L"CHILD"), _bstr_t(L"P/CH1"), child.GetAddress()), E_INVALIDARG)
        << "not in the project";
    frameSide->AddDtm(L"CHILD", dtm);
    EXPECT_EQ(topology->CreateChild(_bstr_t(L"CHILD"), _bstr_t(L"P/CH1"), child.GetAddress()), E_INVALIDARG)
        << "no DTM of the project has a channel with that path";
    EXPECT_FALSE(child);
    VARIANT_BOOL deleted = VARIANT_TRUE;
    // Removing a child that is not there is no error: the call succeeds and reports through its
    // result that nothing was deleted.
    EXPECT_EQ(topology->DeleteChild(_bstr_t(L"CHILD"), _bstr_t(L"P/CH1"), &deleted), S_OK);
    EXPECT_EQ(deleted, VARIANT_FALSE) << "not below the channel";
    _bstr_t children;
    EXPECT_EQ(topology->GetChildren(_bstr_t(L"P"), _bstr_t(L"P/CH1"), children.GetAddress()), S_OK);
    // The space at the end matches only an element of exactly that name followed by attributes, so
    // a longer name that begins the same way does not count as a child.
    EXPECT_EQ(children.str().find(L"DtmSystemTag "), std::wstring::npos);
    EXPECT_TRUE(frameSide->ChildrenOf(L"P/CH1").empty());
    EXPECT_EQ(topology->GetChildren(_bstr_t(L"P"), _bstr_t(L"P/CH1"), nullptr), E_POINTER);
    // Both refused attempts to create a child are in the log.
    EXPECT_EQ(frameSide->Events().Count(EventKind::CreateChild), 2u);
    EXPECT_EQ(frameSide->Events().Count(EventKind::DeleteChild), 1u);
}

TEST(SystemTagList, CarriesEveryTagAsWritten)
{
    // The second tag contains an ampersand, angle brackets and quotes. Written unescaped, the
    // ampersand alone would make the document malformed and loadXML would fail.
    const std::vector<std::wstring> tags{L"PLANT/A", L"odd 'tag' & <more>"};
    XmlDocument document = XmlDocument::Create();
    ASSERT_TRUE(document.loadXML(_bstr_t(frame::SystemTagListDocument(tags).c_str())));
    const XmlNodeList found = document.selectNodes(L"//DtmSystemTag/@systemTag");
    // Asserted first, because the two items are read by index below.
    ASSERT_EQ(found.length(), 2);
    // Reading the attributes back undoes the escaping, so the tags must match the input character
    // for character and in the same order.
    EXPECT_EQ(found.item(0).text(), tags[0]);
    EXPECT_EQ(found.item(1).text(), tags[1]);
}

}  // namespace
