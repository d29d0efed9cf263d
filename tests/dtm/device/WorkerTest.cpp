// The worker of the device DTM: its start at IDtm::SetCommunication with the caching of the
// frame's communication interface, the shutdown thread of IDtm::PrepareToReleaseCommunication
// and the flush of IDtm::PrepareToRelease.
#include <gtest/gtest.h>

#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/dtm/device/CoreTestFixture.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace devicetest {
namespace {

using runtime_test::Eventually;

// The gate request travels through the same queue as the real ones. With the gate closed, the
// worker stops at it, which gives a test a fixed moment to fill or inspect the queue.
constexpr LONG kGate = CommandRequest::Reserved;
constexpr LONG kEdit = CommandRequest::EditCommand;
constexpr LONG kCache = CommandRequest::CacheCommunication;
constexpr LONG kDrop = CommandRequest::DropCommunication;
constexpr LONG kClose = CommandRequest::CloseConnection;

// Each test starts with an initialized DTM that has no worker yet; the worker comes with
// Callback_SetCommunication. Most outcomes appear on other threads, so the tests poll with
// Eventually before they compare.
class WorkerTest : public CoreTest {
protected:
    void SetUp() override
    {
        // One thread is run to its end before counting, so that whatever the first thread start
        // leaves in the process is already in the baseline. The count is taken before the DTM
        // exists, so the DTM's own threads come on top of it.
        StartAndEndAThread();
        threadsBefore = ThreadCount();
        CreateInitialized();
    }
    void Queue(LONG type, bool front = false)
    {
        // A push that succeeds hands the request over to the queue. A refused push leaves it with
        // the caller, which is why it is deleted here.
        auto* request = new CommandRequest(type, L"");
        if (!(front ? dtm->PushFrontRequest(request) : dtm->PushBackRequest(request))) delete request;
    }
    // The worker holds at the gate with the given requests waiting behind it.
    void HoldWorker(std::initializer_list<LONG> waiting)
    {
        // The gate has to be closed before its request is queued, or the worker could run straight
        // through. The waiting requests are queued only once the worker is held, so none of them
        // can start before OpenGate.
        dtm->CloseGate();
        Queue(kGate);
        ASSERT_TRUE(Eventually([&] { return dtm->WorkerHeldAtGate(); }));
        for (LONG type : waiting) Queue(type);
    }
    // Starts the shutdown and returns the DTM's answer. The signalLater flag must come back true:
    // the end is announced by an event, so a test waits with PreparedToReleaseCommunication before
    // it looks at the outcome.
    bool Shutdown()
    {
        bool signalLater = false;
        const bool result = dtm->Callback_PrepareToReleaseCommunication(signalLater);
        EXPECT_TRUE(signalLater);
        return result;
    }
    bool PreparedToReleaseCommunication()
    {
        return Eventually([&] { return !recording.Events(L"PreparedToReleaseCommunication").empty(); });
    }
    // The count is 1 while the worker holds nothing and 2 once it has cached the interface.
    ULONG CommunicationReferences() const { return recording.communication.references.load(); }

    std::size_t threadsBefore = 0;
};

TEST_F(WorkerTest, SetCommunicationStartsTheWorkerThatCachesTheFrameInterface)
{
    EXPECT_FALSE(dtm->IsWorkerRunning());
    // Set to confirmed first, so that the NotChecked read below proves that SetCommunication
    // resets the identity check.
    dtm->SetIdentityCheckState(CDTMCoreImpl::IdentityConfirmed);
    EXPECT_TRUE(dtm->Callback_SetCommunication());
    EXPECT_TRUE(dtm->IsWorkerRunning());
    EXPECT_EQ(dtm->GetIdentityCheckState(), CDTMCoreImpl::NotChecked);
    ASSERT_TRUE(Eventually([&] { return dtm->Executed() == std::vector<LONG>{kCache}; }));
    // A request is recorded as it starts: the fetch comes after.
    EXPECT_TRUE(Eventually([&] { return CommunicationReferences() == 2u; })) << "the worker holds one reference";
    // The fetch is recorded on the worker's thread, so the list is read under the recording's
    // lock.
    std::lock_guard lock(recording.mutex);
    ASSERT_EQ(recording.communicationThreads.size(), 1u);
    EXPECT_NE(recording.communicationThreads[0], ::GetCurrentThreadId()) << "fetched on the worker";
}

TEST_F(WorkerTest, CachingGoesAheadOfTheRequestsWaiting)
{
    dtm->Callback_SetCommunication();
    HoldWorker({kEdit, kEdit});
    // The second call finds two edit commands in the queue and puts its caching request in front
    // of them: edit, edit becomes cache, edit, edit. The first kCache in the expected list belongs
    // to the call before the gate.
    EXPECT_TRUE(dtm->Callback_SetCommunication());
    dtm->OpenGate();
    ASSERT_TRUE(Eventually([&] { return dtm->Executed().size() == 5; }));
    EXPECT_EQ(dtm->Executed(), (std::vector<LONG>{kCache, kGate, kCache, kEdit, kEdit}));
}

TEST_F(WorkerTest, ARequestThatOvertakesTheCachingOneFindsTheCommunicationCachedOnce)
{
    dtm->Callback_SetCommunication();
    HoldWorker({});
    EXPECT_TRUE(dtm->Callback_SetCommunication());
    // Pushed to the front, the edit command runs before the second caching request. Two calls of
    // SetCommunication must still give two fetches; a fetch for the edit command and another for
    // the late caching request would make three.
    Queue(kEdit, true);
    dtm->OpenGate();
    ASSERT_TRUE(Eventually([&] { return dtm->Executed().size() == 4; }));
    EXPECT_EQ(dtm->Executed(), (std::vector<LONG>{kCache, kGate, kEdit, kCache}));
    std::lock_guard lock(recording.mutex);
    EXPECT_EQ(recording.communicationThreads.size(), 2u) << "once for each communication";
}

TEST_F(WorkerTest, ACachingRequestThatTheShutdownDropsIsCachedAndReleasedAllTheSame)
{
    dtm->Callback_SetCommunication();
    HoldWorker({});
    EXPECT_TRUE(dtm->Callback_SetCommunication());
    EXPECT_TRUE(Shutdown());
    // The queue held one caching request; a size of 2 shows that close and drop have taken its
    // place. Opening the gate earlier could let the worker run the caching request after all.
    ASSERT_TRUE(Eventually([&] { return dtm->GetWorkerQueueSize() == 2; }));
    dtm->OpenGate();
    ASSERT_TRUE(PreparedToReleaseCommunication());
    // The second kCache is missing from the list, yet two fetches are recorded below and the
    // reference count is back at 1: the interface was fetched without its own request and then
    // released.
    EXPECT_EQ(dtm->Executed(), (std::vector<LONG>{kCache, kGate, kClose, kDrop}));
    EXPECT_EQ(CommunicationReferences(), 1u) << "the worker's reference is released";
    std::lock_guard lock(recording.mutex);
    EXPECT_EQ(recording.communicationThreads.size(), 2u);
}

TEST_F(WorkerTest, ShutdownDropsTheWaitingRequestsThenClosesAndReleases)
{
    dtm->Callback_SetCommunication();
    // Three edit commands wait, so the fall of the queue size from 3 to 2 marks the moment when
    // the shutdown has replaced them.
    HoldWorker({kEdit, kEdit, kEdit});
    EXPECT_TRUE(Shutdown());
    // Close and drop replace the three edit commands while the worker still holds.
    ASSERT_TRUE(Eventually([&] { return dtm->GetWorkerQueueSize() == 2; }));
    EXPECT_TRUE(recording.Events(L"PreparedToReleaseCommunication").empty()) << "not before the worker ended";
    dtm->OpenGate();
    ASSERT_TRUE(PreparedToReleaseCommunication());
    EXPECT_EQ(dtm->Executed(), (std::vector<LONG>{kCache, kGate, kClose, kDrop}));
    // Checked without polling: the event comes after the worker has ended, so once it is seen the
    // worker must be gone.
    EXPECT_FALSE(dtm->IsWorkerRunning());
    EXPECT_EQ(CommunicationReferences(), 1u) << "the worker's reference is released";
    EXPECT_EQ(recording.Events(L"PreparedToReleaseCommunication").size(), 1u);
}

TEST_F(WorkerTest, ShutdownShowsProgressUntilItEnds)
{
    dtm->Callback_SetCommunication();
    ASSERT_TRUE(Shutdown());
    ASSERT_TRUE(PreparedToReleaseCommunication());
    const auto progress = recording.Events(L"Progress");
    // At least the opening 0 and the closing 100 must be there. How many steps lie between them
    // depends on how long the shutdown takes, so only the ends and the multiples of ten are fixed.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front().percent, 0);
    EXPECT_EQ(progress.back().percent, 100);
    for (const RaisedEvent& event : progress) {
        EXPECT_EQ(event.text, GetLanguageText(L"DTMCOREIMPL_SHUTDOWN_THREAD").str());
        EXPECT_EQ(event.percent % 10, 0);
    }
    const auto prepared = recording.Events(L"PreparedToReleaseCommunication");
    EXPECT_NE(prepared[0].thread, ::GetCurrentThreadId()) << "raised by the shutdown thread";
}

TEST_F(WorkerTest, ShutdownWithoutWorkerStillSignals)
{
    // No SetCommunication came before, so there is no worker to run close and drop. The event is
    // still raised, and nothing is executed.
    ASSERT_TRUE(Shutdown());
    ASSERT_TRUE(PreparedToReleaseCommunication());
    EXPECT_TRUE(dtm->Executed().empty());
}

TEST_F(WorkerTest, RequestsAreRefusedOnceTheWorkerStopped)
{
    dtm->Callback_SetCommunication();
    ASSERT_TRUE(Shutdown());
    ASSERT_TRUE(PreparedToReleaseCommunication());
    // The refused request stays with the test, which deletes it itself.
    auto* request = new CommandRequest(kEdit, L"");
    EXPECT_FALSE(dtm->PushBackRequest(request));
    delete request;
}

TEST_F(WorkerTest, SetCommunicationAfterShutdownStartsTheWorkerAgain)
{
    dtm->Callback_SetCommunication();
    ASSERT_TRUE(Shutdown());
    ASSERT_TRUE(PreparedToReleaseCommunication());
    EXPECT_TRUE(dtm->Callback_SetCommunication());
    // The first worker's reference went with the shutdown, so a count of 2 can come only from a
    // worker started by the second call.
    EXPECT_TRUE(Eventually([&] { return CommunicationReferences() == 2u; }));
}

// A frame that sets the communication again before the shutdown of the previous one has ended
// (it did not wait for prepared-to-release-communication).
TEST_F(WorkerTest, CommunicationSetWhileTheShutdownStillWorksGetsAWorker)
{
    dtm->Callback_SetCommunication();
    HoldWorker({kEdit});
    ASSERT_TRUE(Shutdown());
    ASSERT_TRUE(Eventually([&] { return dtm->GetWorkerQueueSize() == 2; })) << "close and drop wait";
    // The gate is opened from a second thread because the call below may have to wait for the old
    // shutdown, which in turn waits for the held worker. Opening it on this thread after the call
    // could then come too late.
    runtime_test::TestThread opener([&] {
        ::Sleep(50);  // the frame's call comes while the worker still holds
        dtm->OpenGate();
    });
    EXPECT_TRUE(dtm->Callback_SetCommunication());
    ASSERT_TRUE(opener.Join());
    ASSERT_TRUE(PreparedToReleaseCommunication());
    // The old worker has ended by the time of the event, so a running worker here is the new one.
    EXPECT_TRUE(dtm->IsWorkerRunning());
    EXPECT_TRUE(Eventually([&] { return CommunicationReferences() == 2u; })) << "the new worker caches the interface";
}

TEST_F(WorkerTest, NoThreadIsLeftBehind)
{
    dtm->Callback_SetCommunication();
    ASSERT_TRUE(Shutdown());
    ASSERT_TRUE(PreparedToReleaseCommunication());
    EXPECT_TRUE(dtm->Callback_PrepareToRelease());
    // The communication events thread stays with the DTM until the DTM goes.
    EXPECT_TRUE(Eventually([&] { return ThreadCount() == threadsBefore + 1; }))
        << ThreadCount() << " threads, " << threadsBefore << " before";
    dtm.reset();
    EXPECT_TRUE(Eventually([&] { return ThreadCount() == threadsBefore; }))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

// The frame's channel here refuses every request: the DTM tries once, logs, and the shutdown
// finds nothing to close.
TEST_F(WorkerTest, ConnectingOnSetCommunicationFollowsTheCaching)
{
    // The DTM made by SetUp is given up, so that the next one is initialized with the settings
    // file already in place.
    dtm.reset();
    folder.Write("XML/DTMSettings.xml", "<configuration><appSettings><add key='ConnectOnSetCommunication' "
                                        "TurnedOn='1'/></appSettings></configuration>");
    CreateInitialized();
    // The test calls the callback directly and not _SetCommunication, so it moves the DTM to this
    // state itself.
    MoveTo(DTMState::CommunicationSet);
    EXPECT_TRUE(dtm->Callback_SetCommunication());
    ASSERT_TRUE(Eventually([&] { return dtm->Executed().size() == 2; }));
    EXPECT_EQ(dtm->Executed(), (std::vector<LONG>{kCache, CommandRequest::ConnectDevice}));
    // The refused connect takes the DTM back once it has been tried.
    EXPECT_TRUE(Eventually([&] { return State() == DTMState::CommunicationSet; })) << State();
    EXPECT_FALSE(dtm->GetHartAccess().IsConnected());
    ASSERT_TRUE(Shutdown());
    ASSERT_TRUE(PreparedToReleaseCommunication());
    EXPECT_EQ(State(), DTMState::CommunicationSet);
}

TEST_F(WorkerTest, ReleaseWithoutShutdownEndsTheWorkerToo)
{
    dtm->Callback_SetCommunication();
    // Waits until the worker runs and holds the interface, so that the destructor has a live
    // worker to end.
    ASSERT_TRUE(Eventually([&] { return CommunicationReferences() == 2u; }));
    dtm.reset();
    EXPECT_TRUE(Eventually([&] { return ThreadCount() == threadsBefore; }));
}

TEST_F(WorkerTest, PrepareToReleaseFlushesAndStops)
{
    dtm->Callback_SetCommunication();
    HoldWorker({kEdit, kEdit});
    std::atomic<bool> done{false};
    // PrepareToRelease returns only after the worker has stopped, so the gate must be opened from
    // another thread. The opener first waits for the shutdown mark and then for the queue to
    // shrink from two edit commands to one drop; opening sooner could let an edit command run.
    runtime_test::TestThread opener([&] {
        Eventually([&] { return dtm->IsShuttingDown(); });
        // The two edit commands give way to the release of the frame's interface.
        Eventually([&] { return dtm->GetWorkerQueueSize() == 1; });
        dtm->OpenGate();
        done = true;
    });
    EXPECT_TRUE(dtm->Callback_PrepareToRelease());
    ASSERT_TRUE(opener.Join());
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(dtm->IsWorkerRunning());
    // There is no kClose here, unlike in the shutdown of PrepareToReleaseCommunication: only the
    // drop is queued.
    EXPECT_EQ(dtm->Executed(), (std::vector<LONG>{kCache, kGate, kDrop}));
    EXPECT_EQ(CommunicationReferences(), 1u) << "the worker let go of the frame's interface";
}

TEST_F(WorkerTest, PrepareToReleaseWithoutWorkerOnlyMarksTheShutdown)
{
    EXPECT_FALSE(dtm->IsShuttingDown());
    EXPECT_TRUE(dtm->Callback_PrepareToRelease());
    // With no worker to stop, the shutdown mark is the visible effect, and the call returns at
    // once without a second thread to help it.
    EXPECT_TRUE(dtm->IsShuttingDown());
    EXPECT_FALSE(dtm->IsWorkerRunning());
}

TEST_F(WorkerTest, FrameCallsSetAndReleaseTheCommunication)
{
    MoveTo(DTMState::Configured);
    // Starts as VARIANT_FALSE, so that the first check proves that the call wrote its result.
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(dtm->_SetCommunication(nullptr, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(State(), DTMState::CommunicationSet);
    EXPECT_EQ(dtm->_PrepareToReleaseCommunication(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    ASSERT_TRUE(PreparedToReleaseCommunication());
    EXPECT_EQ(recording.Events(L"PreparedToReleaseCommunication").size(), 1u) << "raised once, by the shutdown";
}

// A frame that goes on with the release inside its handler of prepared-to-release-communication
// (as a frame driven by the DTM's events does): the handler runs on the frame's thread while the
// shutdown thread waits for it to return, as a call into the frame's apartment waits.
TEST(WorkerReleaseFromTheFrame, ReleaseInsideTheHandlerOfTheShutdownsEventEnds)
{
    // Each handler calls back into the DTM while the shutdown thread is still inside the event. If
    // such a call waited for that thread to end, both would wait for each other.
    const struct {
        const char* what;
        std::function<void(TestCoreDTM&)> handler;
    } cases[] = {
        {"PrepareToRelease", [](TestCoreDTM& dtm) { dtm.Callback_PrepareToRelease(); }},
        {"a new communication and its release",
         [](TestCoreDTM& dtm) {
             bool signalLater = false;
             dtm.Callback_SetCommunication();
             dtm.Callback_PrepareToReleaseCommunication(signalLater);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleFolder folder;
        Recording recording;
        quillon::test::LoopThread frame;
        std::unique_ptr<TestCoreDTM> dtm;
        // The DTM is created, used and destroyed on the frame's thread, as a frame with its own
        // apartment would do.
        frame.Run([&] {
            dtm = std::make_unique<TestCoreDTM>(folder, recording);
            dtm->Initialize(nullptr, nullptr);
            dtm->Callback_SetCommunication();
        });
        std::atomic<bool> called{false};
        std::atomic<int> handled{0};
        std::atomic<int> answered{0};
        recording.onPreparedToReleaseCommunication = [&] {
            // The second case starts another shutdown from inside the handler. Its event would run
            // the handler again, so only the first event gets through.
            if (called.exchange(true)) return;  // a second shutdown's event
            HANDLE done = frame.Start([&] {
                c.handler(*dtm);
                ++handled;
            });
            // The wait has a limit, so a deadlock shows as answered staying at 0 and not as a
            // hanging test. The other counter, handled, tells whether the handler itself came to
            // its end.
            if (::WaitForSingleObject(done, quillon::test::kPatience) == WAIT_OBJECT_0) ++answered;
            ::CloseHandle(done);
        };
        // This call only starts the shutdown and returns, which frees the frame's thread to take
        // up the handler.
        frame.Run([&] {
            bool signalLater = false;
            EXPECT_TRUE(dtm->Callback_PrepareToReleaseCommunication(signalLater));
        });
        EXPECT_TRUE(Eventually([&] { return handled.load() == 1; }));
        EXPECT_TRUE(Eventually([&] { return answered.load() == 1; })) << "the frame's handler never returned";
        frame.Run([&] { dtm.reset(); });
    }
}

}  // namespace
}  // namespace devicetest
