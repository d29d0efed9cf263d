// The container services: controls opened and closed, the data-set lock, DTMs borrowed by system
// tag, user dialogs, and the frame's interfaces as every thread of the DTM reaches them.
#include <memory>

#include "dtm/runtime/apartments/IDecoupledMessages.h"
#include "dtm/runtime/apartments/MessageDecoupler.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "tests/dtm/services/RealDTMSupport.h"
#include "tests/dtm/services/TopologyTestSupport.h"

namespace servicetest {
namespace {

// ---- The frame's interfaces -------------------------------------------------------------------

TEST_F(ServiceObjectTest, BeforeTheEnvironmentNoFrameInterfaceIsReached)
{
    // Nothing has called Connect yet, so each getter must answer null rather than throw.
    EXPECT_EQ(service->GetContainer(), nullptr);
    EXPECT_EQ(service->GetDtmEvents(), nullptr);
    EXPECT_EQ(service->GetDtmEvents2(), nullptr);
    EXPECT_EQ(service->GetDtmScanEvents(), nullptr);
    EXPECT_EQ(service->GetDtmAuditTrailEvents(), nullptr);
    EXPECT_EQ(service->GetCommunication(), nullptr);
}

TEST_F(ServiceObjectTest, TheContainerHandsOutItsEventInterfacesOneReferenceEach)
{
    Connect();
    // Adopt takes over the reference the getter hands out, so the ComPtr's release is the matching
    // one. A plain ComPtr assignment would normally add a second reference that nobody gives back.
    const ComPtr<IDtmEvents> events = Adopt(service->GetDtmEvents());
    const ComPtr<IDtmScanEvents> scanEvents = Adopt(service->GetDtmScanEvents());
    ASSERT_TRUE(events);
    ASSERT_TRUE(scanEvents);
    EXPECT_TRUE(Adopt(service->GetDtmEvents2()));
    EXPECT_TRUE(Adopt(service->GetDtmAuditTrailEvents()));
    // An interface the frame does not support is an ordinary case and gives null. Any other
    // failure of the query is thrown instead, as the next step checks with E_OUTOFMEMORY.
    frame->missing.insert(IDtmEvents2::iid);
    EXPECT_EQ(service->GetDtmEvents2(), nullptr);
    frame->queryFailures[IDtmScanEvents::iid] = E_OUTOFMEMORY;
    try {
        service->GetDtmScanEvents();
        // Reached only if the getter returned without throwing. Without this line a swallowed
        // failure would pass the test unnoticed.
        ADD_FAILURE() << "a failing query is the caller's to handle";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_OUTOFMEMORY);
    }
}

TEST_F(ServiceObjectTest, TheContainersSchemaPathIsAskedOnceForEachContainer)
{
    Connect();
    EXPECT_EQ(service->GetXmlSchemaPath(), _bstr_t(L"/frame/schemas"));
    // The second frame fails the schema query. An empty path therefore proves that the change of
    // container dropped the path read from the first frame, and that the failure itself is not
    // thrown.
    ComPtr<FakeFrame> failing;
    failing = Make<FakeFrame>();
    failing->results[L"GetXMLSchemaPath"] = E_FAIL;
    service->SetContainer(failing);
    EXPECT_EQ(service->GetXmlSchemaPath(), _bstr_t(L"")) << "not the previous container's path";
    // The cast picks the one interface pointer to compare with, since a fake frame has several. On
    // the thread that set the container the getter gives the frame's own pointer; another thread
    // gets a proxy.
    EXPECT_EQ(Adopt(service->GetContainer()).get(), static_cast<IFdtContainer*>(failing.get()));
    service->SetContainer(nullptr);
    EXPECT_EQ(service->GetContainer(), nullptr);
}

TEST_F(ServiceObjectTest, EachContainerOrChannelReplacesTheRegistrationOfTheOneBefore)
{
    // Reference counts are the evidence for registrations here: one taken before Connect, one
    // after it, and both compared again after the second Connect and after the service object is
    // gone.
    const ULONG alone = frame->RefCount();
    Connect();
    const ULONG registered = frame->RefCount();
    EXPECT_GT(registered, alone);
    Connect();
    EXPECT_EQ(frame->RefCount(), registered) << "the first registration was revoked";

    const ComPtr<FakeCommunication> channelOwner = Make<FakeCommunication>();
    IFdtCommunication* channel = channelOwner.get();
    const ULONG channelAlone = channelOwner->RefCount();
    service->SetCommunication(channel);
    // Setting the same channel again must also replace the registration. The count ends at
    // channelAlone + 1; a second registration kept beside the first would make it more.
    service->SetCommunication(channel);
    EXPECT_EQ(channelOwner->RefCount(), channelAlone + 1);
    // A DTM that goes without giving either back leaves no registration behind.
    service->Terminate();
    // Destroying the object as well ends whatever it still held itself, so a count above its
    // starting value would now mean a reference left behind elsewhere.
    service.reset();
    EXPECT_EQ(channelOwner->RefCount(), channelAlone);
    EXPECT_EQ(frame->RefCount(), alone);
}

TEST_F(ServiceObjectTest, AnotherThreadGetsTheFramesInterfacesAsProxiesOfItsOwn)
{
    Connect();
    quillon::test::LoopThread worker;
    IFdtContainer* seen = nullptr;
    bool events = false;
    // The lambda runs on the worker. Only the address of the container outlives it, because the
    // ComPtr gives its reference back at the end of the lambda; afterwards seen may be compared
    // but not called.
    const HANDLE done = worker.Start([&] {
        const ComPtr<IFdtContainer> container = Adopt(service->GetContainer());
        seen = container.get();
        events = static_cast<bool>(Adopt(service->GetDtmEvents()));
    });
    // The frame belongs to this thread, so the wait has to keep pumping messages. A wait that
    // simply blocked could not serve calls marshalled here from the worker, and both threads might
    // stand still.
    EXPECT_TRUE(WaitForObjectWithMessageLoop(done, quillon::test::kPatience));
    CloseHandle(done);
    EXPECT_NE(seen, nullptr);
    EXPECT_NE(seen, static_cast<IFdtContainer*>(frame.get())) << "a proxy, not the frame's own pointer";
    EXPECT_TRUE(events);
}

// ---- Controls ---------------------------------------------------------------------------------

TEST_F(ServiceObjectTest, OpeningAControlAsksTheFrameWithTheSystemTag)
{
    Connect();
    EXPECT_TRUE(service->OpenActiveXRequest(L"<call/>"));
    // The call itself still succeeds; only the frame's answer is false, and that alone makes the
    // request count as refused.
    frame->answers[L"OpenActiveXControlRequest"] = VARIANT_FALSE;
    EXPECT_FALSE(service->OpenActiveXRequest(L"<call/>"));
    // With the interface missing there is nothing to call, so the third request fails before
    // reaching the frame. That is why two calls are recorded for three requests.
    frame->missing.insert(IFdtActiveX::iid);
    EXPECT_FALSE(service->OpenActiveXRequest(L"<call/>"));
    EXPECT_EQ(frame->CallsOf(L"OpenActiveXControlRequest").size(), 2u);
    EXPECT_EQ(frame->calls.at(0), L"OpenActiveXControlRequest(PLANT/TT-101,<call/>)");
    // A refused opening leaves no entry on levels 1 and 2, in contrast to a refused close, which
    // is logged on level 2.
    EXPECT_TRUE(log.EntriesAt(1).empty() && log.EntriesAt(2).empty());
}

TEST_F(ServiceObjectTest, ADirectCloseThatTheFrameRefusesIsAWarningWithItsResult)
{
    Connect();
    EXPECT_TRUE(service->CloseActiveXRequest(L"view-1", true)) << "without a decoupler the request is direct";
    frame->results[L"CloseActiveXControlRequest"] = E_FAIL;
    EXPECT_FALSE(service->CloseActiveXRequest(L"view-2", false));
    // The flag was true for the first request and false for the second, yet both reach the frame
    // at once and in order, carrying only the invoke id.
    EXPECT_EQ(Calls(), (std::vector<std::wstring>{L"CloseActiveXControlRequest(view-1)",
                                                  L"CloseActiveXControlRequest(view-2)"}));
    const auto warnings = log.EntriesAt(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].description, L"IFdtActiveX::CloseActiveXControlRequest failed!");
    // The warning carries the result as a signed decimal number: E_FAIL is 0x80004005, which read
    // as a signed 32-bit value is -2147467259.
    EXPECT_EQ(warnings[0].text, L"-2147467259");
}

// Takes the decoupled close requests as the DTM class does.
class CloseListener : public IDecoupledMessages {
public:
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        // This check must come before the cast: only for WM_DECOUPLED_MESSAGE is wParam the
        // address of a string.
        if (message != WM_DECOUPLED_MESSAGE) return;
        // The message hands the heap-allocated invoke id over to its receiver. The unique_ptr
        // frees it at the end of the call, so the text is copied into received first; a receiver
        // that ignored the pointer would leak it.
        const std::unique_ptr<_bstr_t> invokeId(reinterpret_cast<_bstr_t*>(wParam));
        received.push_back(invokeId->str());
    }
    void OnDecouplerClosed() override { closed = true; }
    std::vector<std::wstring> received;
    bool closed = false;
};

TEST_F(ServiceObjectTest, ADecoupledCloseIsMadeLaterOnTheDecouplersThread)
{
    CloseListener listener;
    auto* decoupler = new CMessageDecoupler();
    ASSERT_TRUE(decoupler->Create(&listener));
    // The fixture's service object works without a decoupler, so it is ended and replaced by one
    // that is given the decoupler in Initialize. The new object knows no container, hence the
    // Connect that follows.
    service->Terminate();
    service = std::make_unique<RecordingServiceObject>();
    service->Initialize(&device, &device, nullptr, decoupler);
    Connect();
    EXPECT_TRUE(service->CloseActiveXRequest(L"view-1", true));
    EXPECT_TRUE(Calls().empty()) << "the frame is not asked inside the call";
    // The request waits in this thread's message queue until it is pumped. The listener only
    // records it, so the frame is not asked at all in this test; passing it on is the listener's
    // part.
    PumpMessages();
    EXPECT_EQ(listener.received, std::vector<std::wstring>{L"view-1"});
    decoupler->Close();
    // The listener hears of the closing by message as well, so closed is checked after a further
    // pump.
    PumpMessages();
    EXPECT_TRUE(listener.closed);
}

// ---- Data-set lock ----------------------------------------------------------------------------

TEST_F(ServiceObjectTest, AGrantedLockIsTracedWithTheSystemTag)
{
    Connect();
    EXPECT_TRUE(service->LockDataSet());
    EXPECT_TRUE(service->UnlockDataSet());
    EXPECT_EQ(Calls(), (std::vector<std::wstring>{L"LockDataSet(PLANT/TT-101)", L"UnlockDataSet(PLANT/TT-101)"}));
    std::vector<std::wstring> traces;
    // Level 5 also holds entries with an empty description. They are left out, so that the
    // comparison covers just the two lock traces.
    for (const LogEntry& entry : log.EntriesAt(5))
        if (!entry.description.empty()) traces.push_back(entry.description + L" " + entry.text);
    EXPECT_EQ(traces, (std::vector<std::wstring>{L"DataSet was successfully locked PLANT/TT-101",
                                                 L"DataSet was successfully unlocked PLANT/TT-101"}));
}

// One way for a lock to be denied. The same result and answer are used for locking and unlocking,
// and connected set to false leaves the service object without a container.
struct LockCase {
    const char* name;
    HRESULT result;
    VARIANT_BOOL answer;
    bool connected;
};

class RefusedLocks : public ServiceObjectTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(RefusedLocks, AreOneWarningEach)
{
    if (GetParam().connected) Connect();
    frame->results[L"LockDataSet"] = frame->results[L"UnlockDataSet"] = GetParam().result;
    frame->answers[L"LockDataSet"] = frame->answers[L"UnlockDataSet"] = GetParam().answer;
    EXPECT_FALSE(service->LockDataSet());
    EXPECT_FALSE(service->UnlockDataSet());
    std::vector<std::wstring> warnings;
    for (const LogEntry& entry : log.EntriesAt(2)) warnings.push_back(entry.description);
    EXPECT_EQ(warnings, (std::vector<std::wstring>{L"Cannot lock DTM dataset", L"UnlockDataSet failed!"}));
    EXPECT_TRUE(log.EntriesAt(1).empty());
}

// Each row spoils one condition. FrameFails answers VARIANT_TRUE together with E_FAIL, so the
// answer must not count when the call failed; NoFrame has a good result and answer, so only the
// missing container can cause its warnings.
const LockCase kLockCases[] = {
    {"FrameSaysNo", S_OK, VARIANT_FALSE, true},
    {"FrameFails", E_FAIL, VARIANT_TRUE, true},
    {"NoFrame", S_OK, VARIANT_TRUE, false},
};
INSTANTIATE_TEST_SUITE_P(Frame, RefusedLocks, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- DTMs by system tag -----------------------------------------------------------------------

class Balance : public ServiceObjectTest {
protected:
    void SetUp() override
    {
        ServiceObjectTest::SetUp();
        // The fake frame lends this child by default; a test that needs a frame without a DTM to
        // lend clears the pointer itself.
        frame->lentDtm = child.get();
    }

    // Whether the next Terminate of a service object warns of the balance.
    bool TerminateWarns()
    {
        // This second object borrows nothing, so a warning from its Terminate shows that the
        // balance is shared by the service objects and not kept in each one.
        RecordingServiceObject other;
        other.Initialize(&device, &device, nullptr, nullptr);
        // Clearing after Initialize leaves only the entries of Terminate to search. Callers lose
        // their earlier entries, so they must check their own warnings before calling this helper.
        log.Clear();
        other.Terminate();
        for (const LogEntry& entry : log.EntriesAt(2))
            if (entry.description == L"Imbalance between GetDTMForSystemTag and ReleaseDTMForSystemTag detected!")
                return true;
        return false;
    }

    ComPtr<topologytest::ChildDTM> child = Make<topologytest::ChildDTM>();
};

TEST_F(Balance, ABorrowedDTMGivenBackLeavesTheBalanceEven)
{
    Connect();
    // The balance follows the Get and Release calls by system tag, not COM references: borrowed
    // still holds its reference when the balance is already even.
    const ComPtr<IDtm> borrowed = Adopt(service->GetDTMForSystemTag(L"CHILD"));
    EXPECT_TRUE(service->ReleaseDTMForSystemTag(L"CHILD"));
    EXPECT_FALSE(TerminateWarns());
    EXPECT_EQ(Calls(), (std::vector<std::wstring>{L"GetDtmForSystemTag(CHILD)", L"ReleaseDtmForSystemTag(CHILD)"}));
}

TEST_F(Balance, ARefusedReleaseLeavesTheBalanceOpenAndEveryTerminateWarns)
{
    Connect();
    // The COM reference is dropped at once, but the borrow stays open until the frame accepts the
    // release by system tag.
    Adopt(service->GetDTMForSystemTag(L"CHILD"));
    frame->answers[L"ReleaseDtmForSystemTag"] = VARIANT_FALSE;
    EXPECT_FALSE(service->ReleaseDTMForSystemTag(L"CHILD"));
    EXPECT_EQ(log.EntriesAt(2).back().description, L"ReleaseDTMForSystemTag failed!");
    // Asked twice because the warning must not reset the balance. Traced: the borrow makes it 1,
    // the refused release leaves it at 1 through both checks, and the accepted release below
    // brings it to 0.
    EXPECT_TRUE(TerminateWarns());
    EXPECT_TRUE(TerminateWarns());
    frame->answers[L"ReleaseDtmForSystemTag"] = VARIANT_TRUE;
    EXPECT_TRUE(service->ReleaseDTMForSystemTag(L"CHILD"));
    EXPECT_FALSE(TerminateWarns());
}

TEST_F(Balance, OnlyADTMHandedOutCounts)
{
    Connect();
    frame->lentDtm = nullptr;
    EXPECT_EQ(service->GetDTMForSystemTag(L"CHILD"), nullptr) << "the frame answered success without a DTM";
    EXPECT_FALSE(TerminateWarns()) << "nothing was borrowed, so nothing is to be given back";
}

TEST_F(Balance, AnUnknownSystemTagIsAWarningAndNoBorrow)
{
    Connect();
    frame->results[L"GetDtmForSystemTag"] = E_INVALIDARG;
    EXPECT_EQ(service->GetDTMForSystemTag(L"NOBODY"), nullptr);
    EXPECT_EQ(log.EntriesAt(2).at(0).description, L"SystemTag not found!");
    EXPECT_FALSE(TerminateWarns());
    frame->missing.insert(IFdtTopology::iid);
    // Earlier entries, including those of the helper's Terminate, have to go, or the check for an
    // empty level 2 would not speak for the next call alone.
    log.Clear();
    EXPECT_EQ(service->GetDTMForSystemTag(L"NOBODY"), nullptr);
    EXPECT_TRUE(log.EntriesAt(2).empty()) << "a frame without topology lends nothing, silently";
}

// ---- User dialog ------------------------------------------------------------------------------

TEST_F(ServiceObjectTest, AUserDialogAnswersTheFramesDocument)
{
    Connect();
    EXPECT_EQ(service->UserDialog(L"<question/>"), _bstr_t(L"<answer/>"));
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"UserDialog(PLANT/TT-101,<question/>)"});
}

TEST_F(ServiceObjectTest, AUserDialogWithoutAnswerIsTheEmptyTextAndAWarning)
{
    Connect();
    frame->results[L"UserDialog"] = E_FAIL;
    const _bstr_t failed = service->UserDialog(L"<question/>");
    frame->missing.insert(IFdtDialog::iid);
    const _bstr_t missing = service->UserDialog(L"<question/>");
    // copy(false) gives the inner string pointer without copying. A null string and an empty one
    // both have length 0, so only this check shows that callers get a real empty text.
    EXPECT_NE(failed.copy(false), nullptr);
    EXPECT_EQ(failed.length(), 0u);
    EXPECT_NE(missing.copy(false), nullptr);
    EXPECT_EQ(missing.length(), 0u);
    // One warning for each attempt: the first dialog failed in the frame, the second found no
    // dialog interface to call.
    ASSERT_EQ(log.EntriesAt(2).size(), 2u);
    for (const LogEntry& entry : log.EntriesAt(2)) EXPECT_EQ(entry.description, L"UserDialog failed!");
}

}  // namespace
}  // namespace servicetest
