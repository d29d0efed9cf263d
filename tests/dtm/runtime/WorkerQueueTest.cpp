/*
 * Tests the worker queue, which hands items to a member function of an owner on a thread of its
 * own, and the thread runner. Most queue tests first park the worker inside the handler of a gate
 * item, so that the list can be arranged and inspected without racing it, then open the gate and
 * compare the ids the Recorder noted. A shared counter in the items shows when they are destroyed.
 * Queues are stopped, explicitly or by their destructor, before the recorder they call goes away.
 */
#include "dtm/runtime/threading/WorkerQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "dtm/runtime/threading/ThreadRunner.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Messages.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace {

using runtime_test::Eventually;
using runtime_test::kMustEnd;
using runtime_test::RecordingWindow;
using runtime_test::TestThread;

// Each destruction raises the shared counter, which lets a test see whether the queue deleted an
// item or left it with the caller. The counter is atomic because items die on the worker as well
// as on the test thread.
struct Item {
    Item(int id, std::atomic<int>* destroyed) : id(id), destroyed(destroyed) {}
    virtual ~Item()
    {
        if (destroyed) ++*destroyed;
    }
    int id;
    std::atomic<int>* destroyed;
};

constexpr int kGate = -1;       // blocks the worker until the gate opens
constexpr int kThrows = -2;     // the handler raises
constexpr int kSendsToMain = -3;  // the handler sends a message to the test thread's window

// The owner whose handler records the items it sees.
class Recorder {
public:
    // Both events are manual-reset and start unset. Once opened, the gate stays open, so one
    // recorder can park a worker only once.
    Recorder() : gate_(true, false), gateReached_(true, false) {}

    // Runs on the worker thread. Waiting at the gate and sending happen before the lock is taken,
    // so Seen can be called meanwhile without blocking. An item is noted only at the end: a parked
    // gate item is not in the list yet, and a throwing one never gets there.
    void Handle(Item* item)
    {
        if (item->id == kGate) {
            gateReached_.Set();
            gate_.Wait(INFINITE);
        }
        if (item->id == kThrows) throw std::runtime_error("handler failed");
        // Blocks until the window's thread serves the message, so that thread must be pumping when
        // this item is handled.
        if (item->id == kSendsToMain) sendAnswer = ::SendMessageW(mainWindow, WM_USER + 7, 9, 0);
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(item->id);
        apartments_.push_back(quillon::com::CurrentApartment() != nullptr);
    }
    // A handler with a result: the queue takes handlers whatever they return.
    bool HandleAndAnswer(Item* item)
    {
        Handle(item);
        return true;
    }

    // Returns a copy made under the lock, because the worker may be adding to the list at the same
    // moment.
    std::vector<int> Seen()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    std::vector<bool> InApartment()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return apartments_;
    }
    // Waits for exactly n items; if more than n have been noted, the count never matches and the
    // result is false after the limit.
    bool SeenCount(std::size_t n) { return Eventually([&] { return Seen().size() == n; }); }
    void WaitAtGate() { ASSERT_TRUE(gateReached_.Wait(kMustEnd)); }
    void OpenGate() { gate_.Set(); }

    // Not guarded by the mutex: set it before pushing the item that uses it.
    HWND mainWindow = nullptr;
    std::atomic<LRESULT> sendAnswer{0};

private:
    Threading::CEvent gate_;
    Threading::CEvent gateReached_;
    std::mutex mutex_;
    std::vector<int> seen_;
    std::vector<bool> apartments_;
};

using Queue = Threading::CWorkerQueue<Recorder, Item>;

class WorkerQueueTest : public ::testing::Test {
protected:
    std::unique_ptr<Item> New(int id) { return std::make_unique<Item>(id, &destroyed); }
    // Starts the queue and parks the worker on a gate item, so that the list can be arranged.
    void StartHeld(Queue& queue)
    {
        // On return the gate item is in the worker's hand and no longer in the list, so Size
        // counts only what is pushed afterwards. Calling this on a queue that already runs is
        // fine, since the second Start changes nothing.
        queue.Start(&recorder, &Recorder::Handle);
        ASSERT_TRUE(queue.PushBack(New(kGate)));
        recorder.WaitAtGate();
    }

    // Fixture members outlive the queues, which are locals of the test bodies. A queue's
    // destructor can thus still run handlers and destroy items that refer to these two.
    Recorder recorder;
    std::atomic<int> destroyed{0};
};

class MatchEven : public Threading::CPredicateBase<Item> {
public:
    bool operator()(Item* item) const override { return item->id % 2 == 0; }
};
class MatchAll : public Threading::CPredicateBase<Item> {
public:
    bool operator()(Item*) const override { return true; }
};

// ---- Starting, pushing, order -----------------------------------------------------------------

TEST_F(WorkerQueueTest, PushesAreRefusedBeforeStartAndAfterStop)
{
    Queue queue(Threading::kNoApartment);
    auto before = New(1), after = New(2);
    EXPECT_FALSE(queue.IsStarted());
    // std::move by itself moves nothing; a refused push must leave the pointer filled, which is
    // why the same item can be offered again on the next line.
    EXPECT_FALSE(queue.PushBack(std::move(before)));
    EXPECT_FALSE(queue.PushFront(std::move(before)));
    queue.Start(&recorder, &Recorder::Handle);
    EXPECT_TRUE(queue.IsStarted());
    queue.Stop(false);
    EXPECT_FALSE(queue.IsStarted());
    EXPECT_FALSE(queue.PushBack(std::move(after)));
    // The refused items stay with the caller.
    EXPECT_NE(before, nullptr);
    EXPECT_NE(after, nullptr);
    EXPECT_EQ(destroyed, 0);
    EXPECT_FALSE(queue.PushBack(nullptr));
}

// With the gate item in hand, a and b are appended and c goes in front, giving the list 3, 1, 2.
// The gate item is noted first because it was already being handled.
TEST_F(WorkerQueueTest, HandlesInListOrderWithFrontPushesFirst)
{
    Queue queue(Threading::kNoApartment);
    StartHeld(queue);
    ASSERT_TRUE(queue.PushBack(New(1)));   // a
    ASSERT_TRUE(queue.PushBack(New(2)));   // b
    ASSERT_TRUE(queue.PushFront(New(3)));  // c
    EXPECT_EQ(queue.Size(), 3u);
    recorder.OpenGate();
    ASSERT_TRUE(recorder.SeenCount(4));
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{kGate, 3, 1, 2}));
    queue.Stop(false);
    EXPECT_EQ(destroyed, 4);  // each item deleted after its handler
}

TEST_F(WorkerQueueTest, StartTwiceKeepsOneWorkerAndAStoppedQueueStartsAgain)
{
    Queue queue(Threading::kNoApartment);
    queue.Start(&recorder, &Recorder::Handle);
    // Ignored, because a worker is already running. The handler that returns a value is used to
    // show that either kind is accepted.
    queue.Start(&recorder, &Recorder::HandleAndAnswer);
    ASSERT_TRUE(queue.PushBack(New(1)));
    queue.Stop(false);
    queue.Start(&recorder, &Recorder::HandleAndAnswer);
    ASSERT_TRUE(queue.PushBack(New(2)));
    queue.Stop(false);
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{1, 2}));
}

TEST_F(WorkerQueueTest, WorkerEntersTheRequestedApartment)
{
    for (int apartment : {Threading::kNoApartment, Threading::kSingleThreadedApartment,
                          Threading::kMultithreadedApartment}) {
        Queue queue(apartment);
        queue.Start(&recorder, &Recorder::Handle);
        // The apartment's value doubles as the item's id, so it must not equal one of the special
        // ids -1 to -3, which would make the handler do something else.
        ASSERT_TRUE(queue.PushBack(New(apartment)));
        queue.Stop(false);
    }
    EXPECT_EQ(recorder.InApartment(), (std::vector<bool>{false, true, true}));
}

// The failing item leaves no id, as the handler throws before noting it, yet it is destroyed like
// any other: two items destroyed, one seen.
TEST_F(WorkerQueueTest, AnEscapingHandlerErrorDoesNotEndTheWorker)
{
    Queue queue(Threading::kNoApartment);
    queue.Start(&recorder, &Recorder::Handle);
    ASSERT_TRUE(queue.PushBack(New(kThrows)));
    ASSERT_TRUE(queue.PushBack(New(5)));
    queue.Stop(false);
    EXPECT_EQ(recorder.Seen(), std::vector<int>{5});
    EXPECT_EQ(destroyed, 2);
}

// ---- Removing by predicate -------------------------------------------------------------------

TEST_F(WorkerQueueTest, RemoveIfDeletesMatchesAndKeepsTheOrderOfTheRest)
{
    Queue queue(Threading::kNoApartment);
    StartHeld(queue);
    for (int id = 1; id <= 6; ++id) ASSERT_TRUE(queue.PushBack(New(id)));
    // Takes out 2, 4 and 6 and deletes them before it returns: the worker is still parked, so the
    // count of 3 cannot come from handled items.
    EXPECT_EQ(queue.RemoveIf(MatchEven()), 3u);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(queue.Size(), 3u);
    EXPECT_EQ(queue.RemoveIf(Threading::CPredicateBase<Item>()), 0u);  // the base matches nothing
    recorder.OpenGate();
    queue.Stop(false);
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{kGate, 1, 3, 5}));
}

TEST_F(WorkerQueueTest, RemovingEverythingLeavesAWorkerThatWaitsForMore)
{
    Queue queue(Threading::kNoApartment);
    StartHeld(queue);
    for (int id = 1; id <= 3; ++id) ASSERT_TRUE(queue.PushBack(New(id)));
    EXPECT_EQ(queue.RemoveIf(MatchAll()), 3u);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(destroyed, 3);
    recorder.OpenGate();
    // Waits until the gate item has been noted, so that the next push meets a worker that has
    // finished its item and an empty list.
    ASSERT_TRUE(recorder.SeenCount(1));
    ASSERT_TRUE(queue.PushBack(New(7)));  // the empty list does not stall the worker
    ASSERT_TRUE(recorder.SeenCount(2));
    queue.Stop(false);
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{kGate, 7}));
}

// ---- Pause and resume ------------------------------------------------------------------------

TEST_F(WorkerQueueTest, PauseLetsTheItemInHandFinishAndHoldsTheNext)
{
    Queue queue(Threading::kNoApartment);
    StartHeld(queue);
    ASSERT_TRUE(queue.PushBack(New(1)));
    queue.Pause();
    recorder.OpenGate();
    // The pause begins only when the worker has finished the gate item, so it has to be waited
    // for. After that item 1 must still be queued and unseen.
    ASSERT_TRUE(Eventually([&] { return queue.IsPaused(); }));
    EXPECT_EQ(recorder.Seen(), std::vector<int>{kGate});
    EXPECT_EQ(queue.Size(), 1u);
    ASSERT_TRUE(queue.PushBack(New(2)));  // a push into a non-empty queue keeps the pause
    EXPECT_TRUE(queue.IsPaused());
    queue.Resume();
    ASSERT_TRUE(recorder.SeenCount(3));
    EXPECT_FALSE(queue.IsPaused());
    queue.Stop(false);
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{kGate, 1, 2}));
}

// The test thread calls PopNextFor in place of the handler while the worker is parked in it. From
// 2, 4, 5, 6 the even filter takes 2 and 4 and stops at 5, which stays at the head. A pause then
// holds back even MatchAll; after Resume it takes 5, and 6 is left for the worker.
TEST_F(WorkerQueueTest, TheHandlerTakesTheFollowingItemsUntilOneIsRefusedOrAPauseIsAsked)
{
    Queue queue(Threading::kNoApartment);
    EXPECT_EQ(queue.PopNextFor(MatchAll()), nullptr) << "no worker";
    StartHeld(queue);
    for (int id : {2, 4, 5, 6}) ASSERT_TRUE(queue.PushBack(New(id)));
    // Returns the id, with 0 for no item, because the popped item belongs to the caller and is
    // destroyed when the lambda ends.
    const auto next = [&](const Threading::CPredicateBase<Item>& accept) {
        const std::unique_ptr<Item> item = queue.PopNextFor(accept);
        return item ? item->id : 0;
    };
    EXPECT_EQ(next(MatchEven()), 2);
    EXPECT_EQ(next(MatchEven()), 4);
    EXPECT_EQ(next(MatchEven()), 0) << "an item the handler does not serve ends its go";
    queue.Pause();
    EXPECT_EQ(next(MatchAll()), 0) << "a pause comes after the item in hand";
    queue.Resume();
    EXPECT_EQ(next(MatchAll()), 5);
    recorder.OpenGate();
    ASSERT_TRUE(recorder.SeenCount(2));
    queue.Stop(false);
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{kGate, 6}));
}

TEST_F(WorkerQueueTest, APushIntoAnEmptyQueueEndsThePause)
{
    Queue queue(Threading::kNoApartment);
    queue.Start(&recorder, &Recorder::Handle);
    queue.Pause();
    // Without this wait the push could come before the worker has paused, and the test would not
    // show that a push wakes a paused one.
    ASSERT_TRUE(Eventually([&] { return queue.IsPaused(); }));
    ASSERT_TRUE(queue.PushBack(New(1)));
    ASSERT_TRUE(recorder.SeenCount(1));
    queue.Stop(false);
}

// Resume is called once before the start and once while nothing is paused. If either were
// remembered, it would use up the later Pause and the worker would go on to item 2 instead of
// holding it.
TEST_F(WorkerQueueTest, ResumeWithoutPauseDoesNotCancelALaterPause)
{
    Queue queue(Threading::kNoApartment);
    queue.Resume();
    queue.Start(&recorder, &Recorder::Handle);
    queue.Resume();
    ASSERT_TRUE(queue.PushBack(New(1)));
    ASSERT_TRUE(recorder.SeenCount(1));
    StartHeld(queue);  // already started: parks the worker on a gate
    ASSERT_TRUE(queue.PushBack(New(2)));
    queue.Pause();
    recorder.OpenGate();
    ASSERT_TRUE(Eventually([&] { return queue.IsPaused(); }));
    EXPECT_EQ(queue.Size(), 1u);
    queue.Stop(false);  // releases the paused worker, which drains the list
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{1, kGate, 2}));
}

// ---- Stopping --------------------------------------------------------------------------------

TEST_F(WorkerQueueTest, StopHandlesEveryQueuedItemFirst)
{
    Queue queue(Threading::kNoApartment);
    StartHeld(queue);
    for (int id = 1; id <= 3; ++id) ASSERT_TRUE(queue.PushBack(New(id)));
    // Stop returns only after the worker has drained the list, which it cannot do while the gate
    // is shut, so it runs on a second thread and leaves this one free to open the gate.
    TestThread stopper([&] { queue.Stop(false); });
    recorder.OpenGate();
    ASSERT_TRUE(stopper.Join());
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{kGate, 1, 2, 3}));
    EXPECT_FALSE(queue.IsStarted());
    EXPECT_EQ(destroyed, 4);
}

// A paused worker with an empty list has nothing to wake it but the stop itself; Stop would wait
// forever if it did not end the pause.
TEST_F(WorkerQueueTest, StopOfAPausedWorkerReleasesIt)
{
    Queue queue(Threading::kNoApartment);
    queue.Start(&recorder, &Recorder::Handle);
    queue.Pause();
    ASSERT_TRUE(Eventually([&] { return queue.IsPaused(); }));
    queue.Stop(false);
    EXPECT_FALSE(queue.IsStarted());
}

// Forces the order stop, pause, gate opened. The worker comes out of the handler with both
// requests pending, and the stop must win: item 1 is still handled and the worker ends.
TEST_F(WorkerQueueTest, APauseThatArrivesWhileTheQueueStopsDoesNotHoldTheStop)
{
    Queue queue(Threading::kNoApartment);
    StartHeld(queue);
    ASSERT_TRUE(queue.PushBack(New(1)));
    std::atomic<HWND> stopperWindow{nullptr};
    TestThread stopper([&] {
        // Created on the stopping thread, so messages sent to it from here are answered only when
        // that thread pumps, which it does inside Stop(true).
        RecordingWindow window;
        stopperWindow = window.Handle();
        queue.Stop(true);
    });
    ASSERT_TRUE(Eventually([&] { return stopperWindow.load() != nullptr; }));
    // Answered only from inside Stop's wait, so the stop has woken the worker by now.
    ::SendMessageW(stopperWindow, WM_USER + 1, 0, 0);
    queue.Pause();  // another thread of the owner pauses the queue meanwhile
    recorder.OpenGate();
    const bool stopped = stopper.Join();
    // If the pause did hold the worker, this frees it, so that the stopper can end before the
    // queue and the recorder are destroyed.
    if (!stopped) queue.Resume();  // lets the test end
    EXPECT_TRUE(stopped);
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{kGate, 1}));
    EXPECT_FALSE(queue.IsStarted());
}

// The worker's SendMessage needs this thread, while this thread waits in Stop for the worker.
// Pumping breaks the circle: the window answers 9 + 1 = 10, the handler finishes and the worker
// can end.
TEST_F(WorkerQueueTest, StopWithPumpingServesTheWorkersCallsIntoTheStoppingThread)
{
    RecordingWindow window;
    recorder.mainWindow = window.Handle();
    Queue queue(Threading::kSingleThreadedApartment);
    queue.Start(&recorder, &Recorder::Handle);
    ASSERT_TRUE(queue.PushBack(New(kSendsToMain)));
    ::PostMessageW(window.Handle(), WM_KEYDOWN, 0, 0);  // input that arrives meanwhile is dropped
    queue.Stop(true);  // a plain wait would never serve the worker's SendMessage
    EXPECT_EQ(recorder.sendAnswer, 10);
    EXPECT_EQ(window.Received(), std::vector<UINT>{WM_USER + 7});
    EXPECT_EQ(recorder.Seen(), std::vector<int>{kSendsToMain});
}

// An owner whose handler stops the very queue that runs it.
struct SelfStopper {
    // Set after construction, because the queue and its owner refer to each other; it must be
    // filled before the first item is pushed.
    Threading::CWorkerQueue<SelfStopper, Item>* queue = nullptr;
    std::atomic<bool> refused{false};
    void Handle(Item*)
    {
        // A worker waiting for its own end would never finish, so Stop raises a logic_error. It is
        // caught here and kept as a flag the test thread can poll.
        try {
            queue->Stop(false);
        } catch (const std::logic_error&) {
            refused = true;
        }
    }
};

TEST_F(WorkerQueueTest, StopFromTheHandlerIsRefused)
{
    SelfStopper stopper;
    Threading::CWorkerQueue<SelfStopper, Item> queue(Threading::kNoApartment);
    stopper.queue = &queue;
    queue.Start(&stopper, &SelfStopper::Handle);
    ASSERT_TRUE(queue.PushBack(New(1)));
    ASSERT_TRUE(Eventually([&] { return stopper.refused.load(); }));
    // The refused call must leave the queue running, so that the Stop from the test thread below
    // can still end it properly.
    EXPECT_TRUE(queue.IsStarted());
    queue.Stop(false);
}

// Leaving the inner block runs the queue's destructor, which handles all three items before it
// returns. The results can therefore be checked without waiting.
TEST_F(WorkerQueueTest, DestroyingARunningQueueStopsItFirst)
{
    {
        Queue queue(Threading::kNoApartment);
        queue.Start(&recorder, &Recorder::Handle);
        for (int id = 1; id <= 3; ++id) ASSERT_TRUE(queue.PushBack(New(id)));
    }
    EXPECT_EQ(recorder.Seen(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(destroyed, 3);
}

// ---- Thread runner -----------------------------------------------------------------------------

class Job {
public:
    // Notes the thread it runs on, for comparison with the id in the returned ThreadInfo.
    unsigned Run()
    {
        ranOn = ::GetCurrentThreadId();
        return 77;
    }
    unsigned Fail() { throw std::runtime_error("job failed"); }
    std::atomic<DWORD> ranOn{0};
};

TEST(ThreadRunner, RunsTheMemberOnANewThreadWithItsResultAsExitCode)
{
    Job job;
    Threading::ThreadInfo thread = Threading::CThreadRunner<Job>::Run(&job, &Job::Run);
    ASSERT_TRUE(thread.IsValid());
    // The job is a local that the new thread uses, so the thread has to end before the test
    // returns; the exit code is also final only after this wait.
    ASSERT_EQ(::WaitForSingleObject(thread.GetHandle(), kMustEnd), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ASSERT_TRUE(::GetExitCodeThread(thread.GetHandle(), &exitCode));
    EXPECT_EQ(exitCode, 77u);
    EXPECT_EQ(job.ranOn, thread.GetId());
    EXPECT_NE(job.ranOn, ::GetCurrentThreadId());
    thread.Close();
    EXPECT_FALSE(thread.IsValid());
}

TEST(ThreadRunner, AnEscapingErrorEndsOnlyThatThread)
{
    Job job;
    Threading::ThreadInfo thread = Threading::CThreadRunner<Job>::Run(&job, &Job::Fail);
    ASSERT_EQ(::WaitForSingleObject(thread.GetHandle(), kMustEnd), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ::GetExitCodeThread(thread.GetHandle(), &exitCode);
    // An escaped exception ends the thread with -1, which reads as 0xFFFFFFFF in an unsigned exit
    // code, while the process goes on.
    EXPECT_EQ(exitCode, 0xFFFFFFFFu);
    thread.Close();
}

}  // namespace
