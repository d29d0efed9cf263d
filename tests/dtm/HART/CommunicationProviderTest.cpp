// The communication provider against a frame that only records: the frame's answers are handed
// to the provider's event entry points by the test, in the order each case needs.
#include "dtm/HART/CommunicationProvider.h"

#include <gtest/gtest.h>

#include <thread>

#include "dtm/runtime/apartments/GIT.h"
#include "platform/com/Com.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/HART/HartTestSupport.h"
#include "tests/dtm/xml/LogCapture.h"

namespace {

using dtmtest::Raised;
using harttest::ConnectResponse;
using harttest::ParentVersion;

constexpr wchar_t kHart[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

// Every test plays both sides on one thread. It sends a request through the provider, hands the
// frame's answer to the matching On... method itself, then collects the result with a wait. The
// frame never answers by itself, so a request stays pending until the test answers it, aborts it
// or lets it time out.
class Provider : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(harttest::RecordingFrame::CreateInstance(&frameRef), S_OK);
        frame = static_cast<harttest::RecordingFrame*>(frameRef.get());
        // Initialize is given the status but no frame pointer, so the provider gets to the frame
        // by this cookie. It has to be in place before the first request.
        status.communicationCookie = GetGIT().RegisterInterface(frameRef.get(), IFdtCommunication::iid);
        provider = std::make_unique<CCommunicationProvider>();
        provider->Initialize(&status, nullptr);
    }
    void TearDown() override
    {
        // The order matters: the provider goes while its cookie is still valid, the cookie goes
        // before the last reference to the frame, and every COM pointer is released before
        // CoUninitialize.
        provider.reset();
        GetGIT().RevokeInterface(status.communicationCookie);
        frameRef = nullptr;
        CoUninitialize();
    }
    // Connects through an FDT 1.2.1 answer with the reference.
    void Connect(const wchar_t* reference = L"ref-1")
    {
        provider->ConnectRequest(L"c1", kHart, L"<connect/>");
        provider->OnConnectResponse2(L"c1", ParentVersion(1, 2, 1, 0), ConnectResponse(reference));
        RequestItem item;
        ASSERT_EQ(provider->WaitForResponse(L"c1", item, 0), CResponseBuffer::Received);
    }
    // A zero time-out never blocks: an answer handed in beforehand gives Received, a missing one
    // TimedOut. TimedOut is not a mere peek, because it also gives up the pending request.
    LONG Wait(const wchar_t* invokeId, RequestItem& item) { return provider->WaitForResponse(invokeId, item, 0); }

    harttest::TestStatus status;
    ComPtr<IFdtCommunication> frameRef;
    // The same object as frameRef, which owns it. This pointer is for setting the frame's answer
    // and result and for reading what it recorded.
    harttest::RecordingFrame* frame = nullptr;
    std::unique_ptr<CCommunicationProvider> provider;
};

TEST_F(Provider, AConnectAnswerInAnyLetterCaseTakesTheDtmOnline)
{
    provider->ConnectRequest(L"Id-A", kHart, L"<connect/>");
    EXPECT_EQ(status.GetState(), DTMState::GoingOnline);
    EXPECT_EQ(provider->GetConnectionState(), CCommunicationProviderBase::Connecting);
    // The request went out as "Id-A" and is answered as "ID-A", so invoke ids must match without
    // regard to case.
    provider->OnConnectResponse2(L"ID-A", ParentVersion(1, 2, 1, 0), ConnectResponse(L"ref-1"));
    // The answer's handler itself changes the state; no wait has collected the answer yet.
    EXPECT_EQ(status.GetState(), DTMState::Online);
    EXPECT_TRUE(provider->IsOnline());
    EXPECT_EQ(provider->GetConnectionState(), CCommunicationProviderBase::Connected);
    EXPECT_EQ(provider->GetCommunicationReference(), _bstr_t(L"ref-1"));
    EXPECT_EQ(provider->GetChannelSchemaVersion(), SchemaVersion(1, 2, 1, 0));
    RequestItem item;
    EXPECT_EQ(Wait(L"Id-A", item), CResponseBuffer::Received);
    EXPECT_EQ(item.GetResponse(), _bstr_t(ConnectResponse(L"ref-1").c_str()));
    // The frame sees the id in the letters the caller used, not in a folded form.
    EXPECT_EQ(frame->requests, std::vector<std::wstring>{L"Connect Id-A"});
}

TEST_F(Provider, ConnectAnswersWithoutUsableReferenceOrVersionEndOffline)
{
    const struct {
        const wchar_t* name;
        std::wstring parentVersion;  // empty: an FDT 1.2 answer
        std::wstring response;
        bool online;
    } cases[] = {
        {L"FDT 1.2 frame", L"", ConnectResponse(L"ref-1"), true},
        {L"no reference", ParentVersion(1, 2, 0, 0), ConnectResponse(L""), false},
        {L"zero reference", ParentVersion(1, 2, 0, 0), ConnectResponse(L"00000000-0000-0000-0000-000000000000"), false},
        {L"unreadable version", L"<FDT", ConnectResponse(L"ref-1"), false},
        {L"version without build",
         L"<FDT xmlns:dtmInfo='x-schema:DTMInformationSchema.xml'><dtmInfo:FDTVersion "
         L"major='1' minor='2' release='0'/></FDT>",
         ConnectResponse(L"ref-1"), false},
        {L"unreadable answer", ParentVersion(1, 2, 0, 0), L"<FDT", false},
    };
    for (const auto& c : cases) {
        // Each case has its own provider but shares the status, so every round must end with the
        // status back at CommunicationSet.
        CCommunicationProvider fresh;
        fresh.Initialize(&status, nullptr);
        fresh.ConnectRequest(L"c", kHart, L"<connect/>");
        if (c.parentVersion.empty())
            fresh.OnConnectResponse(L"c", c.response);
        else
            fresh.OnConnectResponse2(L"c", c.parentVersion, c.response);
        RequestItem item;
        // Every answer reaches its waiter, whether it connected or not.
        EXPECT_EQ(fresh.WaitForResponse(L"c", item, 0), CResponseBuffer::Received) << c.name;
        EXPECT_EQ(fresh.IsOnline(), c.online) << c.name;
        EXPECT_EQ(fresh.GetConnectionState(), c.online ? 1 : 0) << c.name;
        EXPECT_EQ(status.GetState(), c.online ? DTMState::Online : DTMState::CommunicationSet) << c.name;
        if (c.online) {
            // The FDT 1.2 answer carries no version, so the channel's version stays at the default
            // one.
            EXPECT_EQ(fresh.GetChannelSchemaVersion(), SchemaVersion()) << c.name;
            // Closes the open connection, which also returns the shared status to CommunicationSet
            // for the next case.
            fresh.Terminate();
        } else {
            // An empty reference is no open connection: connecting again is allowed.
            fresh.ConnectRequest(L"again", kHart, L"<connect/>");
            fresh.Reset();
            // The second connect moved the status to GoingOnline and gets no answer, so the state
            // is put back by hand.
            status.SetState(DTMState::CommunicationSet, true, L"");
        }
    }
}

TEST_F(Provider, TransactionAnswersReachTheirWaitersInAnyOrder)
{
    Connect();
    provider->TransactionRequest(L"a", L"<a/>", false);
    provider->TransactionRequest(L"b", L"<b/>", false);
    // Answered in reverse order and with the id in another case: each answer must still be kept
    // for its own waiter, whichever wait comes first.
    provider->OnTransactionResponse(L"B", L"<answer-b/>");
    provider->OnTransactionResponse(L"a", L"<answer-a/>");
    RequestItem a;
    RequestItem b;
    EXPECT_EQ(Wait(L"a", a), CResponseBuffer::Received);
    EXPECT_EQ(Wait(L"b", b), CResponseBuffer::Received);
    EXPECT_EQ(a.GetResponse(), _bstr_t(L"<answer-a/>"));
    EXPECT_EQ(b.GetResponse(), _bstr_t(L"<answer-b/>"));
}

TEST_F(Provider, AnAnswerAfterTheTimeOutIsDropped)
{
    Connect();
    provider->TransactionRequest(L"late", L"<r/>", false);
    RequestItem item;
    EXPECT_EQ(Wait(L"late", item), CResponseBuffer::TimedOut);
    // The capture starts before the late answer, since the dropped text can be seen only in the
    // log.
    xmltest::LogCapture log;
    provider->OnTransactionResponse(L"late", L"<too-late/>");
    const std::string logged = log.Take();
    EXPECT_NE(logged.find("Answer without pending request dropped: late"), std::string::npos) << logged;
    EXPECT_NE(logged.find("<too-late/>"), std::string::npos) << logged;
    // An id that was never requested takes the same path: nothing is raised and nothing is kept
    // for a later wait.
    provider->OnTransactionResponse(L"never-sent", L"<stray/>");
    EXPECT_EQ(Wait(L"late", item), CResponseBuffer::TimedOut);
    EXPECT_EQ(Wait(L"never-sent", item), CResponseBuffer::TimedOut);
    EXPECT_EQ(status.GetState(), DTMState::Online);
}

TEST_F(Provider, AConnectThatTimesOutLeavesTheDtmDisconnected)
{
    provider->ConnectRequest(L"c", kHart, L"<connect/>");
    RequestItem item;
    // No answer event has come, so it is the timed-out wait itself that takes the state back from
    // GoingOnline.
    EXPECT_EQ(Wait(L"c", item), CResponseBuffer::TimedOut);
    EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
    EXPECT_EQ(provider->GetConnectionState(), CCommunicationProviderBase::Disconnected);
    // This answer has a usable version and reference and would normally connect. It must not,
    // because its request ended with the time-out.
    provider->OnConnectResponse2(L"c", ParentVersion(1, 2, 1, 0), ConnectResponse(L"ref-1"));
    EXPECT_FALSE(provider->IsOnline());
}

TEST_F(Provider, RefusedRequestsRaiseAndRollBack)
{
    frame->answer = VARIANT_FALSE;
    const auto denied = Raised([&] { provider->ConnectRequest(L"c", kHart, L"<connect/>"); });
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->GetErrorCode(), 567);
    EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
    // A refused connect ends as ConnectionLost, unlike one that times out, which ends as
    // Disconnected.
    EXPECT_EQ(provider->GetConnectionState(), CCommunicationProviderBase::ConnectionLost);

    frame->answer = VARIANT_TRUE;
    // Here the call itself fails, which is a different error from a call that succeeds and answers
    // VARIANT_FALSE: 549 instead of 567. The text is the HRESULT as a signed decimal, so E_FAIL,
    // 0x80004005, reads -2147467259.
    frame->result = E_FAIL;
    const auto failed = Raised([&] { provider->ConnectRequest(L"c", kHart, L"<connect/>"); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->GetErrorCode(), 549);
    EXPECT_EQ(failed->GetText(), _bstr_t(L"-2147467259"));

    frame->result = S_OK;
    const auto noReference = Raised([&] { provider->TransactionRequest(L"t", L"<t/>", false); });
    ASSERT_TRUE(noReference);
    EXPECT_EQ(noReference->GetErrorCode(), 546);
    Connect();
    // Connecting while connected is rejected without the rollback of a failed connect: the
    // existing connection must stay Online.
    const auto connected = Raised([&] { provider->ConnectRequest(L"c2", kHart, L"<connect/>"); });
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->GetErrorCode(), 2402);
    EXPECT_EQ(status.GetState(), DTMState::Online);

    frame->answer = VARIANT_FALSE;
    const auto refusedDisconnect = Raised([&] { provider->DisconnectRequest(L"d", L"<d/>"); });
    ASSERT_TRUE(refusedDisconnect);
    // A disconnect request moves the state to GoingOffline, so a refusal has to bring it back to
    // Online with the connection still usable.
    EXPECT_EQ(status.GetState(), DTMState::Online);
    EXPECT_EQ(provider->GetConnectionState(), CCommunicationProviderBase::Connected);
}

TEST_F(Provider, DisconnectAnswersDecideTheState)
{
    Connect();
    provider->DisconnectRequest(L"d1", L"<d/>");
    EXPECT_EQ(status.GetState(), DTMState::GoingOffline);
    // An answer that holds a communication error means the frame did not disconnect, so the state
    // returns from GoingOffline to Online and a second attempt is possible.
    provider->OnDisconnectResponse(L"d1", harttest::CommunicationErrorAnswer(L"busy"));
    EXPECT_EQ(status.GetState(), DTMState::Online);
    EXPECT_EQ(provider->GetConnectionState(), CCommunicationProviderBase::Connected);

    provider->DisconnectRequest(L"d2", L"<d/>");
    provider->OnDisconnectResponse(L"d2", harttest::DisconnectResponse(L"ref-1"));
    EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
    EXPECT_EQ(provider->GetConnectionState(), CCommunicationProviderBase::Disconnected);
    // The reference must be cleared, since an empty one is what counts as having no open
    // connection.
    EXPECT_EQ(provider->GetCommunicationReference(), _bstr_t(L""));
}

TEST_F(Provider, TheFramesAbortOfOurConnectionCompletesEveryWaiter)
{
    Connect();
    provider->TransactionRequest(L"t", L"<t/>", false);
    // Aborts are matched by reference; one for another connection must change nothing.
    provider->OnAbort(L"another-ref");
    EXPECT_EQ(status.GetState(), DTMState::Online);
    provider->OnAbort(L"ref-1");
    EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
    EXPECT_EQ(provider->GetConnectionState(), CCommunicationProviderBase::ConnectionLost);
    EXPECT_NE(status.stateTexts.back().find(L"communicationError=\"abort\""), std::wstring::npos);
    RequestItem item;
    // The wait reports Received although no answer came: the abort completed the pending request.
    // Callers have to check IsAborted before they use the response.
    EXPECT_EQ(Wait(L"t", item), CResponseBuffer::Received);
    EXPECT_TRUE(item.IsAborted());
    const auto after = Raised([&] { provider->TransactionRequest(L"t2", L"<t/>", false); });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->GetErrorCode(), 546);
}

TEST_F(Provider, TerminateAbortsTheConnectionEndsTheWaitAndHappensOnce)
{
    const DWORD eventsThread = provider->GetEventsThreadId();
    EXPECT_NE(eventsThread, 0u);
    Connect();
    provider->TransactionRequest(L"t", L"<t/>", false);
    LONG waited = -1;
    std::thread worker([&] {
        RequestItem item;
        // The time-out is far longer than the test should take. If Terminate failed to end the
        // wait, the result would be TimedOut and the check below would fail.
        waited = provider->WaitForResponse(L"t", item, 60000);
    });
    // The waiter may or may not be waiting yet: either way it ends, with the aborted item or
    // cancelled.
    provider->Terminate();
    // Joining first makes it sound to read waited, which the worker writes without a lock.
    worker.join();
    EXPECT_TRUE(waited == CResponseBuffer::Received || waited == CResponseBuffer::Cancelled) << waited;
    EXPECT_EQ(frame->requests.back(), L"Abort");
    EXPECT_NE(frame->documents.back().find(L"communicationReference=\"ref-1\""), std::wstring::npos);
    EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
    const std::size_t sent = frame->requests.size();
    // Neither a second Terminate nor a late abort from the frame may send anything more, so the
    // count of requests stays the same.
    provider->Terminate();
    provider->OnAbort(L"ref-1");
    EXPECT_EQ(frame->requests.size(), sent);
    const auto terminated = Raised([&] { provider->TransactionRequest(L"t", L"<t/>", false); });
    ASSERT_TRUE(terminated);
    // After Terminate the error is 528, as for a provider that was never initialized, and not the
    // 546 of a missing connection.
    EXPECT_EQ(terminated->GetErrorCode(), 528);

    provider->Initialize(&status, nullptr);
    // A terminated provider can be initialized again and keeps the events thread it had before.
    EXPECT_EQ(provider->GetEventsThreadId(), eventsThread);
}

TEST_F(Provider, SequenceCallsAndProtocolsGoToTheFrame)
{
    const auto noReference = Raised([&] { provider->SequenceBegin(L"<s/>"); });
    ASSERT_TRUE(noReference);
    EXPECT_EQ(noReference->GetErrorCode(), 546);
    EXPECT_EQ(provider->GetSupportedProtocols(), _bstr_t(L"HART"));
    Connect();
    provider->SequenceBegin(L"<begin/>");
    provider->SequenceStart(L"<start/>");
    frame->answer = VARIANT_FALSE;
    const auto denied = Raised([&] { provider->SequenceEnd(L"<end/>"); });
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->GetErrorCode(), 567);
    // The first SequenceBegin is absent because it raised for want of a reference before reaching
    // the frame. The refused SequenceEnd is listed because the frame records a call before its
    // answer is judged.
    EXPECT_EQ(frame->requests,
              (std::vector<std::wstring>{L"Connect c1", L"SequenceBegin", L"SequenceStart", L"SequenceEnd"}));
    // Sequence calls register nothing and leave the connection as it was.
    EXPECT_EQ(status.GetState(), DTMState::Online);
}

TEST(ProviderWithoutStatus, InitializeNeedsTheStatus)
{
    CCommunicationProvider provider;
    const auto missing = Raised([&] { provider.Initialize(nullptr, nullptr); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetErrorCode(), 551);
    EXPECT_EQ(missing->GetText(), _bstr_t(L"poDTMStatus == NULL"));
    // The failed Initialize must leave the provider uninitialized, so a request raises 528 before
    // any connection is looked for.
    const auto early = Raised([&] { provider.TransactionRequest(L"t", L"<t/>", false); });
    ASSERT_TRUE(early);
    EXPECT_EQ(early->GetErrorCode(), 528);
}

}  // namespace
