// Apartments, the global interface table, proxies and the logical thread id.
#include <cstdint>
#include <stdexcept>

#include "tests/platform/win32/ThreadTestSupport.h"

namespace quillon::test {
namespace {

// --- entering and leaving ------------------------------------------------------------------

TEST(ApartmentEntry, InitialiseResultsFollowTheFirstKind)
{
    struct Case {
        DWORD first, second;
        HRESULT expected;
    };
    const Case cases[] = {
        {COINIT_APARTMENTTHREADED, COINIT_APARTMENTTHREADED, S_FALSE},
        {COINIT_MULTITHREADED, COINIT_MULTITHREADED, S_FALSE},
        {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
        {COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED, RPC_E_CHANGED_MODE},
    };
    for (const Case& c : cases) {
        LoopThread thread(false);
        thread.Run([&] {
            EXPECT_EQ(CoInitializeEx(nullptr, c.first), S_OK);
            EXPECT_EQ(CoInitializeEx(nullptr, c.second), c.expected);
            if (c.expected == S_FALSE) CoUninitialize();
            CoUninitialize();
            EXPECT_EQ(CoInitializeEx(nullptr, c.second), S_OK) << "the apartment was left";
            CoUninitialize();
        });
    }
}

TEST(ApartmentEntry, TableIsRefusedWithoutAnApartment)
{
    LoopThread thread(false);
    thread.Run([] {
        ComPtr<Counter> counter;
        ASSERT_EQ(Counter::CreateInstance(&counter), S_OK);
        DWORD cookie = 7;
        EXPECT_EQ(Git()->RegisterInterfaceInGlobal(counter.get(), ICounter::iid, &cookie), CO_E_NOTINITIALIZED);
        EXPECT_EQ(cookie, 0u);
    });
}

// --- the global interface table ---------------------------------------------------------

class GlobalTable : public ::testing::Test {
protected:
    ApartmentScope apartment_;
    ComPtr<IGlobalInterfaceTable> git_ = Git();
};

TEST_F(GlobalTable, HomeThreadGetsThePointerItself)
{
    ComPtr<ICounter> counter;
    ASSERT_EQ(Counter::CreateInstance(&counter), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(git_->RegisterInterfaceInGlobal(counter.get(), ICounter::iid, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    ComPtr<ICounter> fetched;
    ASSERT_EQ(git_->GetInterfaceFromGlobal(cookie, ICounter::iid, reinterpret_cast<void**>(&fetched)), S_OK);
    EXPECT_EQ(fetched.get(), counter.get());
    EXPECT_EQ(git_->RevokeInterfaceFromGlobal(cookie), S_OK);
}

TEST_F(GlobalTable, CookieZeroAndRevokedCookiesGiveNothing)
{
    ComPtr<ICounter> counter;
    ASSERT_EQ(Counter::CreateInstance(&counter), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(git_->RegisterInterfaceInGlobal(counter.get(), ICounter::iid, &cookie), S_OK);
    ASSERT_EQ(git_->RevokeInterfaceFromGlobal(cookie), S_OK);

    for (DWORD bad : {0u, cookie}) {
        void* fetched = reinterpret_cast<void*>(1);
        EXPECT_TRUE(FAILED(git_->GetInterfaceFromGlobal(bad, ICounter::iid, &fetched))) << bad;
        EXPECT_EQ(fetched, nullptr);
        EXPECT_TRUE(FAILED(git_->RevokeInterfaceFromGlobal(bad))) << bad;
    }
    // Other threads see the revocation too.
    LoopThread other;
    other.Run([&] {
        void* fetched = nullptr;
        EXPECT_EQ(Git()->GetInterfaceFromGlobal(cookie, ICounter::iid, &fetched), E_INVALIDARG);
    });
}

TEST_F(GlobalTable, RevokeReleasesTheTablesReferenceOnTheHomeThread)
{
    int before = Counter::alive;
    DWORD cookie = 0;
    {
        ComPtr<ICounter> counter;
        ASSERT_EQ(Counter::CreateInstance(&counter), S_OK);
        ASSERT_EQ(git_->RegisterInterfaceInGlobal(counter.get(), ICounter::iid, &cookie), S_OK);
    }
    EXPECT_EQ(Counter::alive, before + 1) << "the table keeps the object alive";
    LoopThread other;
    other.Run([&] { EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK); });
    // The release was queued to this thread; it happens when this thread serves its queue.
    MSG msg;
    while (Counter::alive != before && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(Counter::alive, before);
    EXPECT_EQ(Counter::destroyedOn, GetCurrentThreadId());
}

TEST_F(GlobalTable, FreeThreadedObjectsAreHandedOutDirectly)
{
    ComPtr<ICounter> agile;
    ASSERT_EQ(AgileCounter::CreateInstance(&agile), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(git_->RegisterInterfaceInGlobal(agile.get(), ICounter::iid, &cookie), S_OK);
    LoopThread other;
    other.Run([&] {
        ComPtr<ICounter> fetched;
        ASSERT_EQ(Git()->GetInterfaceFromGlobal(cookie, ICounter::iid, reinterpret_cast<void**>(&fetched)), S_OK);
        EXPECT_EQ(fetched.get(), agile.get());
        DWORD where = 0;
        fetched->WhereAmI(&where, nullptr);
        EXPECT_EQ(where, GetCurrentThreadId());
    });
    git_->RevokeInterfaceFromGlobal(cookie);
}

TEST_F(GlobalTable, TableIsOneFreeThreadedObject)
{
    ComPtr<IGlobalInterfaceTable> second = Git();
    EXPECT_EQ(second.get(), git_.get());
    ComPtr<IAgileObject> agile;
    EXPECT_EQ(git_.QueryInterface(&agile), S_OK);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IUnknown::iid,
                               reinterpret_cast<void**>(&unknown)),
              S_OK);
    EXPECT_EQ(OleRun(unknown.get()), S_OK);
}

// --- proxied calls --------------------------------------------------------------------------

// An object living on its own STA thread, registered in the table, and a proxy to it fetched
// on the test's thread (itself an STA).
class ProxiedCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.Run([&] {
            ComPtr<ICounter> counter;
            ASSERT_EQ(Counter::CreateInstance(&counter), S_OK);
            ASSERT_EQ(Git()->RegisterInterfaceInGlobal(counter.get(), ICounter::iid, &cookie_), S_OK);
        });
        ASSERT_EQ(git_->GetInterfaceFromGlobal(cookie_, ICounter::iid, reinterpret_cast<void**>(&proxy_)), S_OK);
    }
    void TearDown() override
    {
        proxy_ = nullptr;
        git_->RevokeInterfaceFromGlobal(cookie_);
    }

    ApartmentScope apartment_;
    ComPtr<IGlobalInterfaceTable> git_ = Git();
    LoopThread home_;
    DWORD cookie_ = 0;
    ComPtr<ICounter> proxy_;
};

TEST_F(ProxiedCall, RunsOnTheHomeThreadWithResultAndOutValues)
{
    struct Case {
        LONG amount;
        HRESULT result;
        LONG total;
    };
    const Case cases[] = {{5, S_OK, 5}, {-2, S_FALSE, 3}, {10, S_OK, 13}};
    for (const Case& c : cases) {
        LONG total = 0;
        EXPECT_EQ(proxy_->Add(c.amount, &total), c.result);
        EXPECT_EQ(total, c.total);
    }
    EXPECT_EQ(proxy_->Add(1, nullptr), E_POINTER);
    DWORD where = 0;
    GUID id{};
    ASSERT_EQ(proxy_->WhereAmI(&where, &id), S_OK);
    EXPECT_EQ(where, home_.Id());
}

TEST_F(ProxiedCall, CalleeCallsBackIntoTheWaitingCaller)
{
    ComPtr<ICounter> local;
    ASSERT_EQ(Counter::CreateInstance(&local), S_OK);
    DWORD where = 0;
    GUID id{};
    // The home thread calls our object while we wait for it: the call must run here.
    ASSERT_EQ(proxy_->AskNext(local.get(), &where, &id), S_OK);
    EXPECT_EQ(where, GetCurrentThreadId());
}

TEST_F(ProxiedCall, LogicalThreadIdFollowsTheChainOfCalls)
{
    GUID mine{};
    ASSERT_EQ(CoGetCurrentLogicalThreadId(&mine), S_OK);
    EXPECT_NE(mine, GUID_NULL);

    GUID direct{};
    DWORD where = 0;
    ASSERT_EQ(proxy_->WhereAmI(&where, &direct), S_OK);
    EXPECT_EQ(direct, mine);

    // A second hop: our call runs on home_, which calls an object of a third thread.
    LoopThread third;
    DWORD thirdCookie = 0;
    third.Run([&] {
        ComPtr<ICounter> counter;
        ASSERT_EQ(Counter::CreateInstance(&counter), S_OK);
        ASSERT_EQ(Git()->RegisterInterfaceInGlobal(counter.get(), ICounter::iid, &thirdCookie), S_OK);
    });
    ComPtr<ICounter> thirdProxy;
    ASSERT_EQ(git_->GetInterfaceFromGlobal(thirdCookie, ICounter::iid, reinterpret_cast<void**>(&thirdProxy)), S_OK);
    GUID nested{};
    ASSERT_EQ(proxy_->AskNext(thirdProxy.get(), &where, &nested), S_OK);
    EXPECT_EQ(where, third.Id());
    EXPECT_EQ(nested, mine);

    // Outside a call every thread has an id of its own.
    GUID homeOwn{};
    home_.Run([&] { CoGetCurrentLogicalThreadId(&homeOwn); });
    EXPECT_NE(homeOwn, mine);
    EXPECT_NE(homeOwn, GUID_NULL);
    thirdProxy = nullptr;
    git_->RevokeInterfaceFromGlobal(thirdCookie);
}

TEST_F(ProxiedCall, InterfacesComingOutAreProxiedForTheirHome)
{
    ComPtr<ICounter> child;
    ASSERT_EQ(proxy_->MakeChild(&child), S_OK);
    ASSERT_TRUE(child);
    DWORD where = 0;
    GUID id{};
    ASSERT_EQ(child->WhereAmI(&where, &id), S_OK);
    EXPECT_EQ(where, home_.Id());
}

TEST_F(ProxiedCall, QueryInterfaceThroughAnUnknownProxy)
{
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(git_->GetInterfaceFromGlobal(cookie_, IUnknown::iid, reinterpret_cast<void**>(&unknown)), S_OK);
    ComPtr<ICounter> counter;
    ASSERT_EQ(unknown.QueryInterface(&counter), S_OK);
    LONG total = 0;
    EXPECT_EQ(counter->Add(4, &total), S_OK);
    EXPECT_EQ(total, 4);
    ComPtr<IStream> stream;
    EXPECT_EQ(unknown.QueryInterface(&stream), E_NOINTERFACE);
    ComPtr<IAgileObject> agile;
    EXPECT_EQ(unknown.QueryInterface(&agile), E_NOINTERFACE);
}

TEST_F(ProxiedCall, InterfaceWithoutProxyCannotCross)
{
    // A stream of this apartment has no registered proxy: it cannot be handed to another thread.
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
    stream->AddRef();
    void* exported = reinterpret_cast<void*>(1);
    EXPECT_EQ(quillon::com::ExportInterface(IStream::iid, stream.get(), &exported), E_NOINTERFACE);
    EXPECT_EQ(exported, nullptr);
    EXPECT_EQ(stream->AddRef(), 2u) << "the handed-over reference was released";
    stream->Release();
    // The table refuses to hand it to another thread, too.
    DWORD cookie = 0;
    ASSERT_EQ(git_->RegisterInterfaceInGlobal(stream.get(), IStream::iid, &cookie), S_OK);
    home_.Run([&] {
        void* fetched = nullptr;
        EXPECT_EQ(Git()->GetInterfaceFromGlobal(cookie, IStream::iid, &fetched), E_NOINTERFACE);
    });
    git_->RevokeInterfaceFromGlobal(cookie);
}

TEST_F(ProxiedCall, ExceptionInTheCalleeBecomesServerFault) { EXPECT_EQ(proxy_->Throw(), RPC_E_SERVERFAULT); }

TEST_F(ProxiedCall, ReleasingTheLastProxyReleasesOnTheHomeThread)
{
    ComPtr<ICounter> child;
    ASSERT_EQ(proxy_->MakeChild(&child), S_OK);
    int before = Counter::alive;
    child = nullptr;
    home_.Run([] {});  // the queued release is handled before this job
    EXPECT_EQ(Counter::alive, before - 1);
    EXPECT_EQ(Counter::destroyedOn, home_.Id());
}

TEST_F(ProxiedCall, ProxyPassesThroughTheTableUnchanged)
{
    // Registering a proxy records the real object: a fetch on its home thread gets it directly.
    DWORD again = 0;
    ASSERT_EQ(git_->RegisterInterfaceInGlobal(proxy_.get(), ICounter::iid, &again), S_OK);
    home_.Run([&] {
        ComPtr<ICounter> direct;
        ASSERT_EQ(Git()->GetInterfaceFromGlobal(again, ICounter::iid, reinterpret_cast<void**>(&direct)), S_OK);
        EXPECT_EQ(quillon::com::AsProxy(direct.get()), nullptr);
    });
    git_->RevokeInterfaceFromGlobal(again);
}

// A counter whose MakeChild fails, leaving its out slot as it found it or (against the rules)
// after filling it.
class RefusingCounter : public ComObject<RefusingCounter, ICounter> {
public:
    explicit RefusingCounter(bool fillsSlot) : fillsSlot_(fillsSlot) {}
    HRESULT Add(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT WhereAmI(DWORD*, GUID*) override { return E_NOTIMPL; }
    HRESULT AskNext(ICounter*, DWORD*, GUID*) override { return E_NOTIMPL; }
    HRESULT MakeChild(ICounter** child) override
    {
        if (fillsSlot_) Counter::CreateInstance(child);
        return E_ACCESSDENIED;
    }
    HRESULT Throw() override { return E_NOTIMPL; }

private:
    bool fillsSlot_;
};

TEST(ProxiedFailure, AFailedCallHandsNoInterfaceOut)
{
    ApartmentScope apartment;
    LoopThread home;
    for (bool fillsSlot : {false, true}) {
        SCOPED_TRACE(fillsSlot ? "callee filled the slot" : "callee left the slot");
        int before = Counter::alive;
        DWORD cookie = 0;
        home.Run([&] {
            ComPtr<ICounter> refusing;
            ASSERT_EQ(RefusingCounter::CreateInstance(&refusing, fillsSlot), S_OK);
            ASSERT_EQ(Git()->RegisterInterfaceInGlobal(refusing.get(), ICounter::iid, &cookie), S_OK);
        });
        ComPtr<ICounter> proxy;
        ASSERT_EQ(Git()->GetInterfaceFromGlobal(cookie, ICounter::iid, reinterpret_cast<void**>(&proxy)), S_OK);
        // The caller's variable holds garbage, as an uninitialised one would.
        ICounter* child = reinterpret_cast<ICounter*>(static_cast<std::uintptr_t>(0xDEAD0));
        EXPECT_EQ(proxy->MakeChild(&child), E_ACCESSDENIED);
        EXPECT_EQ(child, nullptr);
        home.Run([] {});
        EXPECT_EQ(Counter::alive, before) << "what the failing callee made was released";
        proxy = nullptr;
        Git()->RevokeInterfaceFromGlobal(cookie);
    }
}

// --- ended apartments -----------------------------------------------------------------------

TEST(EndedApartment, CallsFailInsteadOfHanging)
{
    ApartmentScope apartment;
    ComPtr<IGlobalInterfaceTable> git = Git();
    int before = Counter::alive;
    DWORD cookie = 0;
    ComPtr<ICounter> proxy;
    {
        LoopThread home;
        home.Run([&] {
            ComPtr<ICounter> counter;
            ASSERT_EQ(Counter::CreateInstance(&counter), S_OK);
            ASSERT_EQ(Git()->RegisterInterfaceInGlobal(counter.get(), ICounter::iid, &cookie), S_OK);
        });
        ASSERT_EQ(git->GetInterfaceFromGlobal(cookie, ICounter::iid, reinterpret_cast<void**>(&proxy)), S_OK);
    }  // the home thread leaves its apartment and ends
    EXPECT_EQ(Counter::alive, before) << "the apartment released its objects when it ended";
    LONG total = 0;
    EXPECT_EQ(proxy->Add(1, &total), RPC_E_DISCONNECTED);
    void* fetched = nullptr;
    EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, ICounter::iid, &fetched), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
}

TEST(EndedApartment, WaitingCallerIsReleasedWhenTheCalleeLeaves)
{
    ApartmentScope apartment;
    HANDLE leave = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE registered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD cookie = 0;
    // A home thread that never pumps: our call waits in its queue until it leaves its apartment.
    LoopThread home;
    HANDLE left = home.Start([&] {
        ComPtr<ICounter> counter;
        Counter::CreateInstance(&counter);
        Git()->RegisterInterfaceInGlobal(counter.get(), ICounter::iid, &cookie);
        counter = nullptr;
        SetEvent(registered);
        WaitForSingleObject(leave, INFINITE);
        CoUninitialize();
    });
    ASSERT_EQ(WaitForSingleObject(registered, kPatience), WAIT_OBJECT_0);
    ComPtr<ICounter> proxy;
    ASSERT_EQ(Git()->GetInterfaceFromGlobal(cookie, ICounter::iid, reinterpret_cast<void**>(&proxy)), S_OK);
    LoopThread trigger(false);
    HANDLE triggered = trigger.Start([&] {
        Sleep(50);
        SetEvent(leave);
    });
    LONG total = 0;
    EXPECT_EQ(proxy->Add(1, &total), RPC_E_DISCONNECTED);
    EXPECT_EQ(WaitForSingleObject(left, kPatience), WAIT_OBJECT_0);
    WaitForSingleObject(triggered, kPatience);
    Git()->RevokeInterfaceFromGlobal(cookie);
    for (HANDLE h : {leave, registered, left, triggered}) CloseHandle(h);
}

// --- an apartment's object context -----------------------------------------------------------

// Where the callback ran, and what it answers.
struct ContextRun {
    DWORD thread = 0;
    HRESULT answer = S_OK;
    bool raise = false;
};

HRESULT RecordContextRun(ComCallData* data)
{
    auto& run = *static_cast<ContextRun*>(data->pUserDefined);
    run.thread = GetCurrentThreadId();
    if (run.raise) throw std::runtime_error("callback failed");
    return run.answer;
}

HRESULT CallIn(IContextCallback* context, ContextRun& run, REFIID riid = IID_ICallbackWithNoReentrancyToApplicationSTA)
{
    ComCallData data;
    data.pUserDefined = &run;
    return context->ContextCallback(&RecordContextRun, &data, riid, 0, nullptr);
}

TEST(ObjectContext, RunsTheCallbackInTheApartmentThatGaveIt)
{
    ApartmentScope apartment;
    ComPtr<IContextCallback> context;
    {
        LoopThread home;
        home.Run([&] {
            EXPECT_EQ(CoGetObjectContext(IContextCallback::iid, reinterpret_cast<void**>(&context)), S_OK);
        });
        ASSERT_TRUE(context);
        ContextRun run{0, S_FALSE};
        EXPECT_EQ(CallIn(context.get(), run), S_FALSE) << "the callback's answer comes back";
        EXPECT_EQ(run.thread, home.Id());
        home.Run([&] {
            ContextRun atHome;
            EXPECT_EQ(CallIn(context.get(), atHome), S_OK);
            EXPECT_EQ(atHome.thread, home.Id()) << "at home it runs at once";
        });
        ContextRun raising{0, S_OK, true};
        EXPECT_EQ(CallIn(context.get(), raising), RPC_E_SERVERFAULT);
        ContextRun otherKind;
        EXPECT_EQ(CallIn(context.get(), otherKind, IUnknown::iid), E_NOINTERFACE);
        EXPECT_EQ(otherKind.thread, 0u);
    }  // the home thread leaves its apartment and ends
    ContextRun late;
    EXPECT_EQ(CallIn(context.get(), late), RPC_E_DISCONNECTED);
    EXPECT_EQ(late.thread, 0u);
}

TEST(ObjectContext, AThreadOutsideCOMHasNone)
{
    LoopThread outside(false);
    outside.Run([] {
        void* context = &context;
        EXPECT_EQ(CoGetObjectContext(IContextCallback::iid, &context), CO_E_NOTINITIALIZED);
        EXPECT_EQ(context, nullptr);
    });
}

// --- waits that serve the apartment ----------------------------------------------------------

TEST(CoWait, ServesIncomingCallsWhileWaiting)
{
    ApartmentScope apartment;
    ComPtr<ICounter> local;
    ASSERT_EQ(Counter::CreateInstance(&local), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(Git()->RegisterInterfaceInGlobal(local.get(), ICounter::iid, &cookie), S_OK);
    DWORD where = 0;
    LoopThread caller;
    HANDLE called = caller.Start([&] {
        ComPtr<ICounter> proxy;
        ASSERT_EQ(Git()->GetInterfaceFromGlobal(cookie, ICounter::iid, reinterpret_cast<void**>(&proxy)), S_OK);
        GUID id{};
        proxy->WhereAmI(&where, &id);
    });
    // The caller's call runs here while this thread waits.
    DWORD index = 99;
    EXPECT_EQ(CoWaitForMultipleHandles(0, kPatience, 1, &called, &index), S_OK);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(where, GetCurrentThreadId());
    Git()->RevokeInterfaceFromGlobal(cookie);
    CloseHandle(called);
}

TEST(CoWait, ReportsTimeOutAndBadArguments)
{
    ApartmentScope apartment;
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD index = 0;
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 1, &never, &index), RPC_S_CALLPENDING);
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 0, &never, &index), E_INVALIDARG);
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 1, &never, nullptr), E_INVALIDARG);
    HANDLE bogus = reinterpret_cast<HANDLE>(0x7777);
    EXPECT_TRUE(FAILED(CoWaitForMultipleHandles(0, 0, 1, &bogus, &index)));
    CloseHandle(never);
}

}  // namespace
}  // namespace quillon::test
