// The events sink the DTM hands the frame: where each of the frame's answers reaches the
// provider, and what a detached or orphaned sink does.
#include "dtm/HART/CommunicationEventsProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dtm/HART/CommunicationProvider.h"
#include "dtm/runtime/apartments/GIT.h"
#include "dtm/runtime/threading/OutgoingCalls.h"
#include "platform/com/Com.h"
#include "tests/dtm/HART/HartTestSupport.h"
#include "tests/platform/win32/ThreadTestSupport.h"

namespace {

using quillon::test::kPatience;
using quillon::test::LoopThread;

constexpr wchar_t kHart[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

// A provider that records which answer reached it on which thread; a transaction's answer may be
// held until the test lets it go.
class RecordingProvider : public _IFdtCommunicationEvents, public _IFdtCommunicationEvents2 {
public:
    struct Call {
        std::string method;
        DWORD thread;
    };

    RecordingProvider()
    {
        entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        release = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        transactionDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        connectWaiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~RecordingProvider() override
    {
        CloseHandle(entered);
        CloseHandle(release);
        CloseHandle(transactionDone);
        CloseHandle(connectWaiting);
    }

    void OnAbort(const _bstr_t&) override { Record("OnAbort"); }
    void OnConnectResponse(const _bstr_t&, const _bstr_t&) override
    {
        // Stands in for a connect answer that calls into the frame and waits for it.
        if (awaitTransaction) {
            SetEvent(connectWaiting);
            sawTransaction = WaitForSingleObject(transactionDone, kPatience) == WAIT_OBJECT_0;
        }
        Record("OnConnectResponse");
    }
    void OnDisconnectResponse(const _bstr_t&, const _bstr_t&) override { Record("OnDisconnectResponse"); }
    void OnTransactionResponse(const _bstr_t&, const _bstr_t&) override
    {
        SetEvent(entered);
        WaitForSingleObject(release, kPatience);
        Record("OnTransactionResponse");
        SetEvent(transactionDone);
    }
    void OnConnectResponse2(const _bstr_t&, const _bstr_t&, const _bstr_t&) override
    {
        Record("OnConnectResponse2");
    }

    std::vector<Call> Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    HANDLE entered;  // set when a transaction's answer arrives
    HANDLE release;  // lets a transaction's answer go on (set at creation)
    HANDLE transactionDone;
    HANDLE connectWaiting;
    bool awaitTransaction = false;  // the connect answer waits for a transaction's answer
    bool sawTransaction = false;

private:
    void Record(const char* method)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({method, GetCurrentThreadId()});
    }

    std::mutex mutex_;
    std::vector<Call> calls_;
};

// The five answers, each as the frame gives it.
void Answer(IFdtCommunicationEvents* sink, const std::string& method)
{
    const _bstr_t id(L"invoke-1");
    const _bstr_t text(L"<FDT/>");
    HRESULT hr = E_NOTIMPL;
    if (method == "OnAbort") hr = sink->OnAbort(id);
    if (method == "OnConnectResponse") hr = sink->OnConnectResponse(id, text);
    if (method == "OnDisconnectResponse") hr = sink->OnDisconnectResponse(id, text);
    if (method == "OnTransactionResponse") hr = sink->OnTransactionResponse(id, text);
    if (method == "OnConnectResponse2") {
        ComPtr<IFdtCommunicationEvents2> sink2;
        ASSERT_EQ(sink->QueryInterface(IFdtCommunicationEvents2::iid, reinterpret_cast<void**>(&sink2)), S_OK);
        hr = sink2->OnConnectResponse2(id, text, text);
    }
    EXPECT_EQ(hr, S_OK) << method;
}

const char* const kAnswers[] = {"OnAbort", "OnConnectResponse", "OnDisconnectResponse", "OnTransactionResponse",
                                "OnConnectResponse2"};

class EventsSink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        home = std::make_unique<LoopThread>();
        home->Run([&] {
            ComPtr<IContextCallback> context;
            ASSERT_EQ(CoGetObjectContext(IContextCallback::iid, reinterpret_cast<void**>(&context)), S_OK);
            ASSERT_EQ(CCommunicationEventsProxy::CreateInstance(&sink), S_OK);
            Proxy().Attach(&provider, &provider, status, context);
        });
    }
    void TearDown() override
    {
        sink = nullptr;
        home.reset();
        CoUninitialize();
    }
    CCommunicationEventsProxy& Proxy() { return *static_cast<CCommunicationEventsProxy*>(sink.get()); }

    RecordingProvider provider;
    std::shared_ptr<CReleaseStatus> status = std::make_shared<CReleaseStatus>();
    std::unique_ptr<LoopThread> home;  // the communication events thread
    ComPtr<IFdtCommunicationEvents> sink;
};

TEST_F(EventsSink, ATransactionsAnswerIsTakenWhereItArrivesEveryOtherAtHome)
{
    for (const char* method : kAnswers) Answer(sink.get(), method);
    const std::vector<RecordingProvider::Call> calls = provider.Calls();
    ASSERT_EQ(calls.size(), std::size(kAnswers));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(kAnswers[i]);
        EXPECT_EQ(calls[i].method, kAnswers[i]) << "each answer reaches the provider before its call returns";
        const bool transaction = calls[i].method == "OnTransactionResponse";
        EXPECT_EQ(calls[i].thread, transaction ? GetCurrentThreadId() : home->Id());
    }
}

TEST_F(EventsSink, DetachWaitsForAnAnswerBeingHandedOverAndThenNothingIsForwarded)
{
    ResetEvent(provider.release);
    LoopThread channel(false);
    LoopThread another(false);
    HANDLE answered = channel.Start([&] { Answer(sink.get(), "OnTransactionResponse"); });
    ASSERT_EQ(WaitForSingleObject(provider.entered, kPatience), WAIT_OBJECT_0);
    // Another answer waits for its turn, as does the detach, which comes first at home.
    HANDLE detached = home->Start([&] { Proxy().Detach(); });
    HANDLE aborted = another.Start([&] { Answer(sink.get(), "OnAbort"); });
    EXPECT_EQ(WaitForSingleObject(detached, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(provider.release);
    for (HANDLE done : {answered, aborted, detached}) {
        EXPECT_EQ(WaitForSingleObject(done, kPatience), WAIT_OBJECT_0);
        CloseHandle(done);
    }
    for (const char* method : kAnswers) Answer(sink.get(), method);
    const std::vector<RecordingProvider::Call> calls = provider.Calls();
    ASSERT_EQ(calls.size(), 1u) << "nothing reaches the provider once it is detached";
    EXPECT_EQ(calls[0].method, "OnTransactionResponse");
}

TEST_F(EventsSink, ATransactionsAnswerDoesNotWaitForAnAnswerBeingHandledAtHome)
{
    provider.awaitTransaction = true;
    LoopThread channel(false);
    HANDLE connected = channel.Start([&] { Answer(sink.get(), "OnConnectResponse"); });
    // The connect answer is at home, waiting for the frame; the frame brings a transaction's answer.
    ASSERT_EQ(WaitForSingleObject(provider.connectWaiting, kPatience), WAIT_OBJECT_0);
    Answer(sink.get(), "OnTransactionResponse");
    EXPECT_EQ(WaitForSingleObject(connected, kPatience), WAIT_OBJECT_0);
    CloseHandle(connected);
    EXPECT_TRUE(provider.sawTransaction);
}

TEST_F(EventsSink, AnOrphanedSinkAnswersAndItsLastReleaseIsSeen)
{
    // The events thread detached the sink, waited for the frame to let go, gave up and left.
    home->Run([&] { Proxy().Detach(); });
    home.reset();
    for (const char* method : kAnswers) Answer(sink.get(), method);
    EXPECT_TRUE(provider.Calls().empty());
    EXPECT_FALSE(status->released);
    sink = nullptr;  // the frame lets go on its own thread
    EXPECT_TRUE(status->released);
}

// The DTM's status, whose move into one state stops until the test lets it go: the thread that
// makes the move holds the provider's locks meanwhile.
class StoppingStatus : public harttest::TestStatus {
public:
    StoppingStatus()
    {
        stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~StoppingStatus() override
    {
        CloseHandle(stopped);
        CloseHandle(release);
    }
    void SetState(LONG newState, bool force, const _bstr_t& text) override
    {
        if (newState == stopAt) {
            SetEvent(stopped);
            WaitForSingleObject(release, kPatience);
        }
        TestStatus::SetState(newState, force, text);
    }

    std::atomic<LONG> stopAt{-1};
    HANDLE stopped;
    HANDLE release;
};

// A window's message served on the thread that brings a transaction's answer, while the answer
// waits: whether a lock of the DTM was held there.
HANDLE g_probeServed = nullptr;
std::atomic<bool> g_probeFoundLock{false};

LRESULT ServeProbe(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    g_probeFoundLock = Threading::COutgoingCalls::IsLockHeld();
    SetEvent(g_probeServed);
    return 0;
}

TEST(SinkOfTheProvider, ATransactionsAnswerWaitsForTheProvidersLockHoldingNoLockOfTheDtm)
{
    quillon::test::ApartmentScope apartment;
    StoppingStatus status;
    ComPtr<IFdtCommunication> frameRef;
    ASSERT_EQ(harttest::RecordingFrame::CreateInstance(&frameRef), S_OK);
    auto* frame = static_cast<harttest::RecordingFrame*>(frameRef.get());
    status.communicationCookie = GetGIT().RegisterInterface(frameRef.get(), IFdtCommunication::iid);
    g_probeServed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        CCommunicationProvider provider;
        provider.Initialize(&status, nullptr);
        provider.ConnectRequest(L"c1", kHart, L"<connect/>");
        ComPtr<IFdtCommunicationEvents> sink(frame->events);
        ASSERT_TRUE(sink);
        ComPtr<IFdtCommunicationEvents2> sink2;
        ASSERT_EQ(sink->QueryInterface(IFdtCommunicationEvents2::iid, reinterpret_cast<void**>(&sink2)), S_OK);
        sink2->OnConnectResponse2(_bstr_t(L"c1"), _bstr_t(harttest::ParentVersion(1, 2, 1, 0).c_str()),
                                  _bstr_t(harttest::ConnectResponse(L"ref-1").c_str()));
        ASSERT_TRUE(provider.IsOnline());
        provider.TransactionRequest(L"t1", L"<t/>", false);
        provider.DisconnectRequest(L"d1", L"<d/>");

        // The disconnect's answer stops at home with the provider's status and request locks held.
        status.stopAt = DTMState::CommunicationSet;
        LoopThread frameThread(false);
        HANDLE disconnected = frameThread.Start([&] {
            sink->OnDisconnectResponse(_bstr_t(L"d1"), _bstr_t(harttest::DisconnectResponse(L"ref-1").c_str()));
        });
        ASSERT_EQ(WaitForSingleObject(status.stopped, kPatience), WAIT_OBJECT_0);

        // The transaction's answer comes on the channel's thread and must wait for the request lock.
        LoopThread channel(false);
        HWND probe = nullptr;
        channel.Run([&] { probe = quillon::test::MakeWindow(L"QuillonAnswerProbe", &ServeProbe); });
        HANDLE answering = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE answered = channel.Start([&] {
            SetEvent(answering);
            EXPECT_EQ(sink->OnTransactionResponse(_bstr_t(L"t1"), _bstr_t(L"<answer/>")), S_OK);
        });
        EXPECT_EQ(WaitForSingleObject(answering, kPatience), WAIT_OBJECT_0);
        // Inside the answer, the channel's thread serves its window only in that wait.
        PostMessageW(probe, WM_APP, 0, 0);
        EXPECT_EQ(WaitForSingleObject(g_probeServed, kPatience), WAIT_OBJECT_0);
        EXPECT_FALSE(g_probeFoundLock) << "the answer waits with messages under a lock of the DTM";

        SetEvent(status.release);
        for (HANDLE done : {answered, disconnected, answering}) {
            EXPECT_EQ(WaitForSingleObject(done, kPatience), WAIT_OBJECT_0);
            CloseHandle(done);
        }
        RequestItem item;
        EXPECT_EQ(provider.WaitForResponse(L"t1", item, kPatience), CResponseBuffer::Received);
        EXPECT_EQ(item.GetResponse(), _bstr_t(L"<answer/>"));
        EXPECT_EQ(status.GetState(), DTMState::CommunicationSet);
        channel.Run([&] { DestroyWindow(probe); });
    }
    CloseHandle(g_probeServed);
    GetGIT().RevokeInterface(status.communicationCookie);
}

}  // namespace
