// The frame's interfaces as a thread keeps them between KeepFrameInterfacesForThread and
// DropKeptFrameInterfaces: that thread gets its own proxy again, every other thread a new one per call,
// a new or revoked registration is followed, and letting go releases the frame.
#include <functional>

#include "dtm/runtime/threading/MessageLoop.h"
#include "tests/dtm/services/RealDTMSupport.h"
#include "tests/dtm/services/ServiceTestSupport.h"

namespace servicetest {
namespace {

using Accessor = std::function<IUnknown*(CDTMBaseImpl&)>;

// The name becomes the last part of the test's name. The accessor returns a pointer with a
// reference that the caller has to release.
struct AccessorCase {
    const char* name;
    Accessor get;
};

// The order is fixed: tests below pick the container, the events and the communication by the
// indexes 0, 1 and 2. Each lambda names its return type because the three getters return different
// interfaces.
const AccessorCase kAccessors[] = {
    {"Container", [](CDTMBaseImpl& s) -> IUnknown* { return s.GetContainer(); }},
    {"DtmEvents", [](CDTMBaseImpl& s) -> IUnknown* { return s.GetDtmEvents(); }},
    {"Communication", [](CDTMBaseImpl& s) -> IUnknown* { return s.GetCommunication(); }},
};

// Release returns the count left after it, so an AddRef and Release pair reads the count without
// changing it.
ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

class KeptContainer : public ServiceObjectTest {
protected:
    void SetUp() override
    {
        ServiceObjectTest::SetUp();
        Connect();
        // With a channel registered as well, each of the three accessors has something to hand
        // out.
        service->SetCommunication(channel);
    }

    // Runs the work on the thread while this thread, the frame's, serves the calls it makes.
    void On(quillon::test::LoopThread& thread, std::function<void()> work)
    {
        const HANDLE done = thread.Start(std::move(work));
        // The frame's objects live on this thread, so calls from the worker arrive here as
        // messages. A plain wait would leave the worker stuck in its first frame call.
        EXPECT_TRUE(WaitForObjectWithMessageLoop(done, quillon::test::kPatience));
        CloseHandle(done);
    }

    // Two interfaces from the accessor on the calling thread, held at once: whether both are the
    // same pointer (a kept proxy handed out twice). Null answers count as different.
    static bool SameTwice(const Accessor& get, CDTMBaseImpl& service, IUnknown** first = nullptr)
    {
        // Both pointers are held until the comparison. If the first were released before the
        // second is fetched, a new proxy could get the same address and pass for a kept one.
        ComPtr<IUnknown> a;
        a.Attach(get(service));
        ComPtr<IUnknown> b;
        b.Attach(get(service));
        // The caller gets a bare address without a reference. It serves for comparison only and
        // must not be called through.
        if (first) *first = a.get();
        return a && a.get() == b.get();
    }

    ComPtr<FakeCommunication> channel = Make<FakeCommunication>();
    // The one worker serves a whole test, so what it keeps in one call of On is still kept in the
    // next.
    quillon::test::LoopThread worker;
};

class KeptAccessor : public KeptContainer, public ::testing::WithParamInterface<AccessorCase> {};

// Keeping, both fetches and the drop run in one piece of work, because the kept interfaces belong
// to the thread that asked for them.
TEST_P(KeptAccessor, TheKeepingThreadGetsItsOwnProxyAgain)
{
    bool same = false;
    On(worker, [&] {
        service->KeepFrameInterfacesForThread();
        same = SameTwice(GetParam().get, *service);
        service->DropKeptFrameInterfaces();
    });
    EXPECT_TRUE(same);
}

TEST_P(KeptAccessor, AnotherThreadGetsANewProxyOnEachCall)
{
    IUnknown* kept = nullptr;
    On(worker, [&] {
        service->KeepFrameInterfacesForThread();
        // The worker does not drop here. Its proxy stays alive while the other thread asks, so
        // that thread cannot be given a new proxy at the same address by chance.
        SameTwice(GetParam().get, *service, &kept);
    });
    quillon::test::LoopThread other;
    // It starts as true, so the false expected below must come from the comparison on the other
    // thread.
    bool same = true;
    IUnknown* first = nullptr;
    On(other, [&] { same = SameTwice(GetParam().get, *service, &first); });
    EXPECT_FALSE(same);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, kept);
    // The drop has to run on the worker, the thread that did the keeping.
    On(worker, [&] { service->DropKeptFrameInterfaces(); });
}

TEST_P(KeptAccessor, WithoutKeepingOrAfterTheDropEachCallGetsANewProxy)
{
    bool before = true;
    bool after = true;
    On(worker, [&] {
        before = SameTwice(GetParam().get, *service);
        service->KeepFrameInterfacesForThread();
        // This fetch gives the keeping something to hold, so that the drop on the next line really
        // has a proxy to let go.
        SameTwice(GetParam().get, *service);
        service->DropKeptFrameInterfaces();
        after = SameTwice(GetParam().get, *service);
    });
    EXPECT_FALSE(before);
    EXPECT_FALSE(after);
}

INSTANTIATE_TEST_SUITE_P(Accessors, KeptAccessor, ::testing::ValuesIn(kAccessors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptContainer, ManyFrameCallsReuseTheOneProxyAndReachTheFrameAsBefore)
{
    bool same = false;
    On(worker, [&] {
        service->KeepFrameInterfacesForThread();
        IUnknown* container = nullptr;
        SameTwice(kAccessors[0].get, *service, &container);
        IUnknown* events = nullptr;
        SameTwice(kAccessors[1].get, *service, &events);
        // The flag true shows up as -1 in the recorded calls, the value of VARIANT_TRUE: the first
        // round is recorded as Upload,10,-1.
        for (LONG percent : {10, 20, 30}) service->SignalProgress(L"Upload", percent, true);
        service->SignalSaveRequest();
        IUnknown* containerAfter = nullptr;
        IUnknown* eventsAfter = nullptr;
        // Two things are checked at once: each accessor still gives one pointer twice, and it is
        // the pointer from before the four frame calls.
        same = SameTwice(kAccessors[0].get, *service, &containerAfter) &&
               SameTwice(kAccessors[1].get, *service, &eventsAfter) && container == containerAfter &&
               events == eventsAfter;
        service->DropKeptFrameInterfaces();
    });
    EXPECT_TRUE(same);
    EXPECT_EQ(Calls(), (std::vector<std::wstring>{
                           L"OnProgress(PLANT/TT-101,Upload,10,-1)", L"OnProgress(PLANT/TT-101,Upload,20,-1)",
                           L"OnProgress(PLANT/TT-101,Upload,30,-1)", L"SaveRequest(PLANT/TT-101)"}));
}

TEST_F(KeptContainer, ANewContainerIsReachedAndARevokedOneIsNot)
{
    On(worker, [&] {
        service->KeepFrameInterfacesForThread();
        service->SignalProgress(L"first", 10, true);
        service->SignalSaveRequest();
    });
    const ComPtr<FakeFrame> second = Make<FakeFrame>();
    // The container is replaced on the frame's thread while the worker is idle but still keeping.
    // The worker does not ask to keep again, so its next call has to notice the change by itself.
    service->SetContainer(second);
    On(worker, [&] {
        service->SignalProgress(L"second", 20, true);
        service->SignalSaveRequest();
    });
    service->SetContainer(nullptr);
    bool none = false;
    On(worker, [&] {
        const ComPtr<IFdtContainer> container = Adopt(service->GetContainer());
        const ComPtr<IDtmEvents> events = Adopt(service->GetDtmEvents());
        // With no container registered the getters answer null, and SignalSaveRequest reports
        // false.
        none = !container && !events && !service->SignalSaveRequest();
        service->DropKeptFrameInterfaces();
    });
    EXPECT_EQ(Calls(),
              (std::vector<std::wstring>{L"OnProgress(PLANT/TT-101,first,10,-1)", L"SaveRequest(PLANT/TT-101)"}));
    // The second frame is asked for its schema path before it hears any event, and it receives
    // only what was signalled after the change.
    EXPECT_EQ(second->calls, (std::vector<std::wstring>{L"GetXMLSchemaPath()", L"OnProgress(PLANT/TT-101,second,20,-1)",
                                                        L"SaveRequest(PLANT/TT-101)"}));
    EXPECT_TRUE(none);
}

TEST_F(KeptContainer, ANewCommunicationIsHandedOutAndARevokedOneIsNot)
{
    IUnknown* first = nullptr;
    On(worker, [&] {
        service->KeepFrameInterfacesForThread();
        SameTwice(kAccessors[2].get, *service, &first);
    });
    const ComPtr<FakeCommunication> second = Make<FakeCommunication>();
    service->SetCommunication(second);
    // Getting the same pointer twice shows that the new channel is kept too, although the worker
    // called KeepFrameInterfacesForThread only once, before the change.
    bool renewed = false;
    IUnknown* now = nullptr;
    On(worker, [&] { renewed = SameTwice(kAccessors[2].get, *service, &now); });
    service->SetCommunication(nullptr);
    bool none = false;
    On(worker, [&] {
        none = !Adopt(service->GetCommunication());
        service->DropKeptFrameInterfaces();
    });
    EXPECT_TRUE(renewed) << "the new one is kept in turn";
    EXPECT_NE(now, first);
    EXPECT_TRUE(none);
}

// How the DTM lets go of the kept container: the worker's drop after the registration is gone, or
// the service object's termination when the worker never dropped it.
class KeptContainerLetGo;

// The class is declared ahead because the two need each other: a case takes the test object, and
// the test class takes the case as its parameter.
struct LetGoCase {
    const char* name;
    std::function<void(KeptContainerLetGo&)> letGo;
};

// The two ways of letting go are public because the lambdas in the table below call them from
// outside the class.
class KeptContainerLetGo : public KeptContainer, public ::testing::WithParamInterface<LetGoCase> {
public:
    void DropOnTheWorkerAfterTheRevoke()
    {
        // The registration goes first, so that at the drop the worker's kept proxy is what still
        // ties the service to the frame.
        service->SetContainer(nullptr);
        On(worker, [&] { service->DropKeptFrameInterfaces(); });
    }
    // The service object stays until the test ends: its termination alone must let go.
    void TerminateWithoutADrop()
    {
        service->Terminate();
        terminated_ = true;
    }

protected:
    void TearDown() override
    {
        // A terminated service is destroyed here, before the base class tears down, so the base
        // does not meet an object that has ended already.
        if (terminated_) service.reset();
        KeptContainer::TearDown();
    }

private:
    bool terminated_ = false;
};

const LetGoCase kLetGoCases[] = {
    {"DropOnTheWorker", [](KeptContainerLetGo& test) { test.DropOnTheWorkerAfterTheRevoke(); }},
    {"TerminateWithoutADrop", [](KeptContainerLetGo& test) { test.TerminateWithoutADrop(); }},
};

TEST_P(KeptContainerLetGo, TheFrameSeesItsLastRelease)
{
    // The worker uses the container, the events and the communication and returns without a drop,
    // so that letting go is left to the case.
    On(worker, [&] {
        service->KeepFrameInterfacesForThread();
        service->SignalProgress(L"Upload", 50, true);
        service->SignalSaveRequest();
        EXPECT_TRUE(Adopt(service->GetCommunication()));
    });
    const ULONG whileKept = References(static_cast<IFdtContainer*>(frame.get()));
    GetParam().letGo(*this);
    // The release of a proxy can reach this thread as a message, so the queue is emptied before
    // the references are counted.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // More than one reference while kept proves that there was something to let go; otherwise the
    // final count of 1 would show nothing.
    EXPECT_GT(whileKept, 1u);
    EXPECT_EQ(References(static_cast<IFdtContainer*>(frame.get())), 1u) << "only the test's own reference is left";
}

INSTANTIATE_TEST_SUITE_P(Ways, KeptContainerLetGo, ::testing::ValuesIn(kLetGoCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace servicetest
