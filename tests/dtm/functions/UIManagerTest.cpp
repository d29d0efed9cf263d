/*
 * Tests how CUIManager registers controls, queues notifications for them, passes open and close
 * requests to the frame and shuts down. A notification posted by the test thread goes into the
 * manager's queue, and a worker thread takes it out and calls the control, which runs on the frame
 * thread that owns its apartment. FrameDouble records what the manager tells the frame, and its
 * onClose callback plays the frame's answer to a close request. Since work crosses threads, the
 * tests wait for deliveries, hold the worker with gates, and post a later marker to show that
 * nothing else came before it.
 */
#include "dtm/functions/UIManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "dtm/functions/FunctionBase.h"
#include "dtm/runtime/errors/BaseException.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/functions/FunctionTestDoubles.h"
#include "tests/dtm/runtime/RecordingLog.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace {

using namespace fntest;
using quillon::test::ClearLog;
using quillon::test::LoggedEntries;
using runtime_test::Eventually;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const wchar_t* kOnline = L"QuillonOnline.UICtrl";
constexpr const wchar_t* kOffline = L"QuillonOffline.UICtrl";

// An event that a blocked control waits for; set (and closed) when the test ends.
class Gate {
public:
    // Manual reset, initially closed: once opened the gate stays open, so a Wait that starts after
    // Open returns at once.
    Gate() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate()
    {
        Open();
        ::CloseHandle(m_event);
    }
    void Open() { ::SetEvent(m_event); }
    // Bounded, so a delivery that never comes makes the test fail with false instead of hanging
    // the run.
    bool Wait() { return ::WaitForSingleObject(m_event, quillon::test::kPatience) == WAIT_OBJECT_0; }

private:
    HANDLE m_event;
};

bool Logged(long level, const std::wstring& description)
{
    // Looks at what was logged since the last ClearLog and needs both the level and the whole
    // description to match.
    for (const auto& entry : LoggedEntries())
        if (entry.level == level && entry.description == description) return true;
    return false;
}

class UIManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ClearLog();
        // Gives the double access to the manager so that it can note, at the moment of an event,
        // whether the list lock was free. TearDown checks that note.
        frame.probed = &manager;
        // Answers a close request by unregistering the control, as a cooperative frame would.
        // Tests that clear this callback keep their controls registered through CloseAll and
        // Shutdown.
        frame.onClose = [this](const _bstr_t& invokeId) { manager.UnregisterControl(invokeId); };
        manager.Initialize(&frame, &frame);
    }
    void TearDown() override
    {
        // Comes before the check so that the events raised while shutting down are examined too.
        manager.Shutdown();
        for (const FrameEvent& event : frame.Events()) EXPECT_TRUE(event.lockFree) << "under the list lock: " << _bstr_t(event.name.c_str()).utf8();
    }

    // A control of the frame's thread, registered there as a control registers itself.
    ComPtr<TestControl> Register(const wchar_t* key, const wchar_t* invokeId)
    {
        ComPtr<TestControl> control = frameThread.NewControl();
        control->probed = &manager;
        // Registration parks the interface in a table, which needs a thread with an apartment, so
        // it runs where the control lives. Run returns after the work is done, which is why the
        // lambda may refer to locals.
        frameThread.Run([&] { manager.RegisterControl(key, invokeId, control.get()); });
        return control;
    }
    // Waits until the control has received the number of notifications.
    static bool Received(const TestControl& control, std::size_t count)
    {
        // Becomes true when a delivery starts, not when its callback has returned, and says
        // nothing about later surplus deliveries. Tests that must exclude those compare the exact
        // ids after a marker.
        return Eventually([&] { return control.Deliveries().size() >= count; });
    }
    // Holds the worker inside a first delivery (id 1) to the online control until release opens.
    bool HoldWorkerIn(TestControl& control)
    {
        control.onUpdate = [this, first = true]() mutable {
            // std::exchange yields true on the first call and false afterwards, so one delivery
            // blocks and later ones pass straight through.
            if (!std::exchange(first, false)) return;
            entered.Open();
            release.Wait();
        };
        manager.Notify(kOnline, 1, L"blocks");
        // When this returns true, notification 1 has left the queue and whatever is posted next
        // stays pending. The frame thread is stuck in the callback too, so new controls have to be
        // registered before the hold or after the release.
        return entered.Wait();
    }

    Gate entered;  // outlive the manager's worker
    Gate release;
    FrameThread frameThread;
    FrameDouble frame;
    // Declared last and therefore destroyed first, while the frame and the controls' thread still
    // exist.
    CUIManager manager;
};

// ---- registration and search

struct SearchCase {
    const char* name;
    const wchar_t* registeredKey;
    const wchar_t* askedKey;
    // Used by the function search alone. The text notice test works with the keys and ignores both
    // this field and the expected result below.
    LONG functionId;
    bool registered;
};

// gtest finds this function by its name and prints the case name in failures instead of the bytes
// of the struct.
void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class ControlSearch : public UIManagerTest, public testing::WithParamInterface<SearchCase> {};

TEST_P(ControlSearch, FindsTheRegistrationByProgIdAndFunction)
{
    const SearchCase& c = GetParam();
    Register(c.registeredKey, L"invoke-1");
    EXPECT_EQ(manager.IsControlRegistered(c.askedKey, c.functionId), c.registered);
}

// The device model's notices, given as std::wstring, reach the control a notice given as BSTRs
// reaches, and nothing where that reaches nothing.
TEST_P(ControlSearch, TextNoticesReachWhatNoticesReach)
{
    const SearchCase& c = GetParam();
    ComPtr<TestControl> control = Register(c.registeredKey, L"invoke-1");
    // The expectation comes from the manager's own key search, so the test checks that Notify and
    // NotifyText agree with it, not which keys match.
    const bool reached = manager.IsControlKeyRegistered(c.askedKey);
    manager.Notify(c.askedKey, 1, L"bstr");
    manager.NotifyText(c.askedKey, 2, L"text");
    manager.NotifyAll(3, L"end");  // delivered last: the ones before have arrived by then
    // For a key that is not found only the broadcast 3 may arrive. A stray 1 or 2 would have come
    // before it and would show up in the comparison.
    const std::vector<LONG> expected = reached ? std::vector<LONG>{1, 2, 3} : std::vector<LONG>{3};
    ASSERT_TRUE(Received(*control, expected.size()));
    EXPECT_EQ(control->Ids(), expected);
    if (reached) {
        EXPECT_EQ(control->Deliveries()[1].text, L"text");
    }
}

// A plain key matches whatever function id is asked for, even -1. A key ending in ".7=FunctionId"
// matches its ProgID asked with function 7, but not with 8. In the last case the asked and
// registered strings are equal and the answer is still false, because the function search expects
// the bare ProgID. gtest builds test names from the case names, so these must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, ControlSearch,
    testing::Values(SearchCase{"PlainKeyForAnyFunction", kOnline, kOnline, 7, true},
                    SearchCase{"PlainKeyForNoFunction", kOnline, kOnline, -1, true},
                    SearchCase{"KeysCompareCaseSensitively", L"quillononline.uictrl", kOnline, 7, false},
                    SearchCase{"OtherProgId", kOffline, kOnline, 7, false},
                    SearchCase{"FunctionKeyForItsFunction", L"QuillonOnline.UICtrl.7=FunctionId", kOnline, 7, true},
                    SearchCase{"FunctionKeyForAnotherFunction", L"QuillonOnline.UICtrl.7=FunctionId", kOnline, 8,
                               false},
                    SearchCase{"FunctionKeyForAnotherProgId", L"QuillonOnline.UICtrl.7=FunctionId", kOffline, 7,
                               false},
                    SearchCase{"FunctionKeyAskedAsWritten", L"QuillonOnline.UICtrl.7=FunctionId",
                               L"QuillonOnline.UICtrl.7=FunctionId", 7, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIManagerTest, RegistrationTellsTheFrameThatTheFunctionsChanged)
{
    EXPECT_FALSE(manager.HasRegisteredControls());
    Register(kOnline, L"invoke-1");
    EXPECT_TRUE(manager.HasRegisteredControls());
    // The single entry also shows that Initialize in SetUp raised no event of its own.
    EXPECT_THAT(frame.Names(), ElementsAre(L"SignalFunctionChanged"));
}

TEST_F(UIManagerTest, ARegistrationTheTableRefusesAddsNothingAndTellsNobody)
{
    ComPtr<TestControl> control = frameThread.NewControl();
    std::optional<CBaseException> raised;
    // A thread without an apartment cannot park an interface in the table.
    runtime_test::TestThread outside(
        [&] { raised = dtmtest::Raised([&] { manager.RegisterControl(kOnline, L"invoke-1", control.get()); }); });
    // The join must come before raised is read, since the other thread writes it.
    ASSERT_TRUE(outside.Join());
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 548);
    EXPECT_THAT(raised->GetLocation().str(), testing::StartsWith(L"_RegisteredUserControl::Initialize ("));
    // The entry must not stay behind after the failure, or later searches would find a control
    // that cannot be reached.
    EXPECT_FALSE(manager.HasRegisteredControls());
    EXPECT_THAT(frame.Events(), IsEmpty());
}

TEST_F(UIManagerTest, AControlWithoutInterfaceIsRegisteredButNeverNotified)
{
    frameThread.Run([&] { manager.RegisterControl(kOnline, L"invoke-1", nullptr); });
    ComPtr<TestControl> other = Register(kOffline, L"invoke-2");
    EXPECT_TRUE(manager.IsControlRegistered(kOnline, 1));
    manager.NotifyAll(1, L"first");
    // Aimed at the null registration. The other control receives 1 and 3, which shows that the
    // worker passed over the missing interface without stopping.
    manager.Notify(kOnline, 2, L"second");
    manager.NotifyAll(3, L"third");
    ASSERT_TRUE(Received(*other, 2));
    EXPECT_THAT(other->Ids(), ElementsAre(1, 3));
}

// ---- delivery

TEST_F(UIManagerTest, NotificationsReachTheControlOnItsOwnThreadAsTexts)
{
    ComPtr<TestControl> control = Register(kOnline, L"invoke-1");
    // An empty text is still delivered, as a VT_BSTR like the other one, and is not treated as
    // nothing to send.
    manager.Notify(kOnline, 501, L"");
    manager.NotifyAll(1, L"<DTMInfo dataSetState='allDataLoaded' />");
    ASSERT_TRUE(Received(*control, 2));
    const std::vector<Delivery> deliveries = control->Deliveries();
    EXPECT_EQ(deliveries[0].id, 501);
    EXPECT_EQ(deliveries[0].text, L"");
    EXPECT_EQ(deliveries[1].text, L"<DTMInfo dataSetState='allDataLoaded' />");
    for (const Delivery& delivery : deliveries) {
        EXPECT_EQ(delivery.type, VT_BSTR);
        EXPECT_EQ(delivery.thread, frameThread.Id()) << "marshalled into the control's apartment";
        EXPECT_TRUE(delivery.lockFree) << "the control was called under the manager's list lock";
    }
}

TEST_F(UIManagerTest, TheSenderNeverWaitsForTheDelivery)
{
    ComPtr<TestControl> control = Register(kOnline, L"invoke-1");
    Gate busy;
    Gate frameReleased;
    // Start returns at once with a handle, unlike Run. That handle is waited on at the end because
    // the lambda refers to gates on this stack.
    HANDLE frameWork = frameThread.Start([&] { busy.Open(), frameReleased.Wait(); });
    // Makes sure the thread is already blocked. Otherwise the notices could be served before the
    // gate closes in and the test would prove nothing.
    ASSERT_TRUE(busy.Wait());
    // The control's thread serves nothing now: a sender that called it would hang here.
    for (LONG id : {500, 502, 503}) manager.NotifyAll(id, L"");
    EXPECT_THAT(control->Deliveries(), IsEmpty());
    frameReleased.Open();
    ASSERT_TRUE(Received(*control, 3));
    EXPECT_THAT(control->Ids(), ElementsAre(500, 502, 503));
    ::WaitForSingleObject(frameWork, quillon::test::kPatience);
    ::CloseHandle(frameWork);
}

TEST_F(UIManagerTest, NotificationsArriveInPostingOrderAcrossControls)
{
    // Both controls live on the frame's thread, where every delivery and its callback run: `order`
    // is touched there only.
    std::vector<std::wstring> order;
    ComPtr<TestControl> online = Register(kOnline, L"invoke-1");
    ComPtr<TestControl> offline = Register(kOffline, L"invoke-2");
    for (auto [control, name] : {std::pair{online.get(), L"online"}, std::pair{offline.get(), L"offline"}}) {
        // The callback is stored in the control it refers to, so it captures a raw pointer; a
        // ComPtr here would make the control keep itself alive.
        control->onUpdate = [control, name, &order] {
            // The current delivery is recorded before its callback runs, so the last entry is the
            // one being handled.
            order.push_back(name + std::wstring(L" ") + control->Deliveries().back().text);
        };
    }
    manager.Notify(kOffline, 131, L"1");
    manager.NotifyAll(1, L"2");
    manager.Notify(kOnline, 150, L"3");
    manager.Notify(kOffline, 131, L"4");
    // Offline gets the texts 1, 2 and 4, online gets 2 and 3, hence the counts 3 and 2.
    ASSERT_TRUE(Received(*offline, 3));
    ASSERT_TRUE(Received(*online, 2));
    // A delivery is counted as it starts, before its callback runs; work queued on the frame's
    // thread now runs once the last callback has returned, and reads `order` where it is written.
    std::vector<std::wstring> arrived;
    frameThread.Run([&] { arrived = order; });
    // The broadcast "2" reaches online before offline because controls are served in the order
    // they were registered, even though offline was notified first.
    EXPECT_THAT(arrived, ElementsAre(L"offline 1", L"online 2", L"offline 2", L"online 3", L"offline 4"));
}

TEST_F(UIManagerTest, NotifyReachesOnlyTheFirstControlOfTheKey)
{
    ComPtr<TestControl> first = Register(kOnline, L"invoke-1");
    ComPtr<TestControl> second = Register(kOnline, L"invoke-2");
    ComPtr<TestControl> lowerCase = Register(L"quillononline.uictrl", L"invoke-3");
    manager.Notify(kOnline, 150, L"");
    manager.NotifyAll(1, L"all");
    // The lower-case control was registered last and is served last by the broadcast, so by then
    // the second control has its notice as well and needs no wait of its own.
    ASSERT_TRUE(Received(*lowerCase, 1));
    ASSERT_TRUE(Received(*first, 2));
    EXPECT_THAT(first->Ids(), ElementsAre(150, 1));
    EXPECT_THAT(second->Ids(), ElementsAre(1));
    EXPECT_THAT(lowerCase->Ids(), ElementsAre(1));
}

// A plain test, because the fixture would already have called Initialize.
TEST(UIManagerWithoutWorker, NotificationsBeforeInitializeGoNowhere)
{
    FrameThread frameThread;
    FrameDouble frame;
    CUIManager manager;
    ComPtr<TestControl> control = frameThread.NewControl();
    frameThread.Run([&] { manager.RegisterControl(kOnline, L"invoke-1", control.get()); });
    manager.NotifyAll(1, L"early");
    manager.Initialize(&frame, &frame);
    manager.NotifyAll(2, L"late");
    ASSERT_TRUE(Eventually([&] { return !control->Deliveries().empty(); }));
    // The early notice was dropped, not stored for later. The control registered before Initialize
    // is nevertheless served afterwards.
    EXPECT_THAT(control->Ids(), ElementsAre(2));
    manager.Shutdown();
}

TEST_F(UIManagerTest, ControlsThatCannotBeNotifiedAreSkippedAndTheWorkerGoesOn)
{
    ComPtr<SilentControl> silent;
    ComPtr<BrokenControl> broken;
    // Both controls are created and registered on the frame's thread, so that they belong to its
    // apartment.
    frameThread.Run([&] {
        silent = new SilentControl;
        broken = new BrokenControl;
        manager.RegisterControl(L"Silent", L"invoke-1", silent.get());
        manager.RegisterControl(L"Broken", L"invoke-2", broken.get());
    });
    ComPtr<TestControl> control = Register(kOnline, L"invoke-3");
    manager.NotifyAll(1, L"first");
    manager.NotifyAll(2, L"second");
    // This control was registered last, so its second delivery means that both attempts on the
    // other two are over and the log can be counted.
    ASSERT_TRUE(Received(*control, 2));
    int errors = 0;
    // The comparison adds 1 for a match: two notifications with one failed query apiece give 2.
    for (const auto& entry : LoggedEntries()) errors += entry.level == 1;
    EXPECT_EQ(errors, 2) << "the broken control's two failed queries, and nothing for the silent one";
    EXPECT_TRUE(Logged(1, L"COM exception"));
}

TEST_F(UIManagerTest, ANotificationForAControlWhoseApartmentEndedIsSkipped)
{
    ComPtr<TestControl> blocking = Register(kOnline, L"invoke-1");
    // Held by pointer so that this thread, and the apartment with it, can be ended in the middle
    // of the test.
    auto otherFrame = std::make_unique<FrameThread>();
    ComPtr<TestControl> gone = otherFrame->NewControl();
    otherFrame->Run([&] { manager.RegisterControl(kOffline, L"invoke-2", gone.get()); });
    // Keeps notice 2 in the queue until the other apartment has gone; an idle worker could deliver
    // it too early.
    ASSERT_TRUE(HoldWorkerIn(*blocking));
    manager.Notify(kOffline, 2, L"too late");
    manager.Notify(kOnline, 3, L"after");
    otherFrame.reset();  // the control's apartment ends before its turn
    // From here on the log covers the skipped delivery alone, which the last check relies on.
    ClearLog();
    release.Open();
    ASSERT_TRUE(Received(*blocking, 2));
    // Notice 3 was queued behind the undeliverable one, so its arrival shows that the worker has
    // already dealt with 2.
    EXPECT_THAT(blocking->Ids(), ElementsAre(1, 3));
    EXPECT_THAT(gone->Deliveries(), IsEmpty());
    EXPECT_FALSE(Logged(1, L"COM exception"));
}

// ---- unregistration

TEST_F(UIManagerTest, UnregisteringFindsTheInvokeIdInAnyCaseAndTellsTheFrame)
{
    Register(kOnline, L"Invoke-A");
    // Removes the SignalFunctionChanged caused by the registration, so that the expected list
    // holds the events of the unregistration.
    frame.Clear();
    ClearLog();
    // Invoke ids are compared without regard to case, whereas control keys are case-sensitive. The
    // frame gets the spelling used at registration, not the one passed here.
    manager.UnregisterControl(L"INVOKE-a");
    EXPECT_FALSE(manager.HasRegisteredControls());
    ASSERT_THAT(frame.Names(), ElementsAre(L"SingalApplicationClosed", L"SignalFunctionChanged"));
    EXPECT_EQ(frame.Events()[0].text, L"Invoke-A") << "the registered invoke id";
    EXPECT_TRUE(Logged(5, L"ActiveX is released"));
}

TEST_F(UIManagerTest, UnregisteringAnUnknownInvokeIdDoesNothing)
{
    Register(kOnline, L"invoke-1");
    frame.Clear();
    manager.UnregisterControl(L"invoke-2");
    EXPECT_TRUE(manager.HasRegisteredControls());
    // An id that matches nothing must not raise a function change either, since the set of
    // controls is the same as before.
    EXPECT_THAT(frame.Events(), IsEmpty());
}

TEST_F(UIManagerTest, UnregisteringRemovesOnlyThatControlsPendingNotifications)
{
    ComPtr<TestControl> blocking = Register(kOnline, L"invoke-1");
    ComPtr<TestControl> leaving = Register(kOffline, L"invoke-2");
    ASSERT_TRUE(HoldWorkerIn(*blocking));
    manager.NotifyAll(2, L"pending");
    manager.Notify(kOffline, 3, L"pending");
    // A broadcast takes one queue entry per control: 2 for NotifyAll plus 1 for Notify makes 3.
    // Unregistering removes the two entries for the offline control and leaves 1.
    ASSERT_EQ(manager.GetPendingNotificationCount(), 3u);
    manager.UnregisterControl(L"invoke-2");
    EXPECT_EQ(manager.GetPendingNotificationCount(), 1u) << "the other control's notification stays";
    release.Open();
    ASSERT_TRUE(Received(*blocking, 2));
    // Queued behind everything else, so once it arrives a notice that survived for the departed
    // control would already have been delivered.
    manager.NotifyAll(4, L"marker");
    ASSERT_TRUE(Received(*blocking, 3));
    EXPECT_THAT(blocking->Ids(), ElementsAre(1, 2, 4));
    EXPECT_THAT(leaving->Deliveries(), IsEmpty());
}

TEST_F(UIManagerTest, UnregisteringTheLastControlRemovesEveryPendingNotification)
{
    ComPtr<TestControl> control = Register(kOnline, L"invoke-1");
    ASSERT_TRUE(HoldWorkerIn(*control));
    manager.NotifyAll(2, L"pending");
    manager.NotifyAll(3, L"pending");
    ASSERT_EQ(manager.GetPendingNotificationCount(), 2u);
    manager.UnregisterControl(L"invoke-1");
    EXPECT_EQ(manager.GetPendingNotificationCount(), 0u);
    release.Open();
    // Possible only after the release, because registration runs on the thread that the held
    // delivery was blocking.
    ComPtr<TestControl> next = Register(kOnline, L"invoke-2");
    manager.NotifyAll(4, L"marker");
    ASSERT_TRUE(Received(*next, 1));
    EXPECT_THAT(control->Ids(), ElementsAre(1));
    // Had notices 2 or 3 survived, they would not belong to this control either: entries are meant
    // for the controls present when they were posted.
    EXPECT_THAT(next->Ids(), ElementsAre(4));
}

// ---- the notification worker

TEST_F(UIManagerTest, TheWorkerRunsOnlyWhileAControlIsRegistered)
{
    EXPECT_FALSE(manager.HasNotificationWorker()) << "a DTM without controls holds no thread";
    // The second round shows that a new worker starts after the first one has ended, and that it
    // delivers in order as well.
    for (const wchar_t* invokeId : {L"invoke-1", L"invoke-2"}) {
        ComPtr<TestControl> control = Register(kOnline, invokeId);
        EXPECT_TRUE(manager.HasNotificationWorker());
        for (LONG id = 1; id <= 20; ++id) manager.NotifyAll(id, L"");
        ASSERT_TRUE(Received(*control, 20));
        const std::vector<LONG> ids = control->Ids();
        for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<LONG>(i + 1)) << "in order";
        manager.UnregisterControl(invokeId);
        // Holds as soon as UnregisterControl returns; no waiting is needed here.
        EXPECT_FALSE(manager.HasNotificationWorker()) << "the last control took the worker with it";
    }
}

TEST_F(UIManagerTest, AWorkerInsideADeliveryWhenTheLastControlLeavesIsNotWaitedFor)
{
    ComPtr<TestControl> control = Register(kOnline, L"invoke-1");
    ASSERT_TRUE(HoldWorkerIn(*control));
    manager.UnregisterControl(L"invoke-1");  // would hang if it waited for the held delivery
    release.Open();
    ComPtr<TestControl> next = Register(kOffline, L"invoke-2");
    manager.NotifyAll(2, L"next");
    // The new control is served although the earlier worker was still inside a delivery when its
    // last control left.
    ASSERT_TRUE(Received(*next, 1));
    manager.UnregisterControl(L"invoke-2");
    EXPECT_FALSE(manager.HasNotificationWorker());
}

// ---- close requests

TEST_F(UIManagerTest, ACloseRequestGoesToTheFrameFromAThreadOfItsOwn)
{
    Register(kOnline, L"invoke-1");
    // Keeps the frame from unregistering the control on the request's thread, which would add
    // further events and race with the checks.
    frame.onClose = nullptr;
    frame.Clear();
    EXPECT_TRUE(manager.CloseRequest(L"invoke-1"));
    // CloseRequest returns before the frame has been called, so the event has to be waited for.
    ASSERT_TRUE(frame.WaitFor(L"CloseActiveXRequest"));
    const FrameEvent request = frame.Named(L"CloseActiveXRequest").front();
    EXPECT_EQ(request.text, L"invoke-1");
    EXPECT_FALSE(request.flag) << "not decoupled a second time";
    // Restored so that the Shutdown in TearDown can get the control closed.
    frame.onClose = [this](const _bstr_t& invokeId) { manager.UnregisterControl(invokeId); };
}

// The thread of a close request reaches the frame through the manager's container; the manager
// (and the DTM services behind the container) must not go while that thread still uses it.
TEST(UIManagerEnd, WaitsForACloseRequestStillOnItsWayToTheFrame)
{
    const struct {
        const char* how;
        bool destroy;
    } ends[] = {{"Shutdown", false}, {"destruction", true}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.how);
        Gate entered;
        Gate release;
        // Atomic because the thread of the close request writes it while the test thread reads it.
        std::atomic<bool> answered{false};
        FrameDouble frame;
        frame.onClose = [&](const _bstr_t&) {
            entered.Open();
            release.Wait();  // the frame is still busy with the request
            answered = true;
        };
        auto manager = std::make_unique<CUIManager>();
        manager->Initialize(&frame, &frame);
        ASSERT_TRUE(manager->CloseRequest(L"invoke-1"));
        ASSERT_TRUE(entered.Wait());
        // The ending runs on a thread of its own, so that the test thread can see it block and
        // then open the gate that lets it finish.
        runtime_test::TestThread ending([&] {
            if (end.destroy)
                manager.reset();
            else
                manager->Shutdown();
        });
        EXPECT_FALSE(ending.Join(300)) << "the manager ended while its close request was still under way";
        release.Open();
        EXPECT_TRUE(ending.Join());
        // Read before the wait below. That wait makes the flag true in the end whatever happens,
        // so a later reading could not tell whether the manager had returned too early.
        const bool answeredFirst = answered.load();
        runtime_test::Eventually([&] { return answered.load(); });  // no thread outlives this case
        EXPECT_TRUE(answeredFirst) << "the close request had not finished with the container";
        // Destroys the manager in the Shutdown case, while the frame still exists. After the
        // destruction case the pointer is already empty and this does nothing.
        manager.reset();
    }
}

TEST(UIManagerWithoutWorker, ACloseRequestWithoutContainerIsRefused)
{
    CUIManager manager;
    // The refusal is reported to the caller directly: without Initialize there is no frame to pass
    // the request to.
    EXPECT_FALSE(manager.CloseRequest(L"invoke-1"));
}

TEST_F(UIManagerTest, ClosingAllWithoutControlsOnlyLogs)
{
    manager.CloseAll();
    EXPECT_THAT(frame.Events(), IsEmpty());
    EXPECT_TRUE(Logged(5, L"No ActiveX control is left open!"));
}

TEST_F(UIManagerTest, ClosingAllAsksForEveryControlInRegistrationOrder)
{
    Register(kOnline, L"invoke-1");
    Register(kOffline, L"invoke-2");
    frame.Clear();
    manager.CloseAll();
    // Checked right after CloseAll with no wait, so the frame's answers must have been handled
    // before it returned.
    EXPECT_FALSE(manager.HasRegisteredControls());
    std::vector<std::wstring> closed;
    for (const FrameEvent& event : frame.Named(L"CloseActiveXRequest")) closed.push_back(event.text);
    EXPECT_THAT(closed, ElementsAre(L"invoke-1", L"invoke-2"));
}

TEST_F(UIManagerTest, ClosingAllReturnsWhenControlsStayOpen)
{
    Register(kOnline, L"invoke-1");
    frame.onClose = nullptr;
    // Asks the frame once and returns even though nobody unregisters; it must not wait without end
    // for a control that stays.
    manager.CloseAll();
    EXPECT_TRUE(manager.HasRegisteredControls()) << "a control that does not unregister stays";
    EXPECT_EQ(frame.Named(L"CloseActiveXRequest").size(), 1u);
    frame.onClose = [this](const _bstr_t& invokeId) { manager.UnregisterControl(invokeId); };
}

// ---- shutdown

TEST_F(UIManagerTest, ShutdownDropsPendingNotificationsAndClosesEveryControl)
{
    ComPtr<TestControl> control = Register(kOnline, L"invoke-1");
    ASSERT_TRUE(HoldWorkerIn(*control));
    manager.NotifyAll(2, L"pending");
    frame.Clear();
    // A value the test does not expect, so the check fails if the close callback never runs.
    std::size_t pendingWhileClosing = 99;
    // Refers to a local of this test. That works because the Shutdown in TearDown is the second
    // one and sends the frame nothing more.
    frame.onClose = [&](const _bstr_t& invokeId) {
        manager.NotifyAll(3, L"while closing");
        manager.Notify(kOnline, 4, L"while closing");
        // Taken after both attempts to post, so 0 covers the dropped notice 2 as well as the
        // refused 3 and 4.
        pendingWhileClosing = manager.GetPendingNotificationCount();
        // Has to happen inside the callback, because the test thread is itself inside Shutdown and
        // cannot open the gate.
        release.Open();  // the frame lets the control finish, then releases it
        manager.UnregisterControl(invokeId);
    };
    manager.Shutdown();
    EXPECT_EQ(pendingWhileClosing, 0u) << "the pending notification was dropped and none was queued";
    EXPECT_THAT(control->Ids(), ElementsAre(1));
    EXPECT_FALSE(manager.HasRegisteredControls());
    EXPECT_THAT(frame.Names(), ElementsAre(L"CloseActiveXRequest", L"SingalApplicationClosed"))
        << "no function change while closing";
}

TEST_F(UIManagerTest, AfterShutdownNothingIsQueuedAndRecordsStillGo)
{
    manager.Shutdown();
    ComPtr<TestControl> control = Register(kOnline, L"invoke-1");
    EXPECT_TRUE(manager.HasRegisteredControls()) << "registration is not refused while closing";
    manager.Notify(kOnline, 1, L"");
    manager.NotifyAll(2, L"");
    EXPECT_EQ(manager.GetPendingNotificationCount(), 0u);
    frame.Clear();
    // While closing, the frame still learns that the control has gone, but gets no
    // SignalFunctionChanged, which the same call raises before a shutdown.
    manager.UnregisterControl(L"invoke-1");
    EXPECT_THAT(frame.Names(), ElementsAre(L"SingalApplicationClosed"));
    EXPECT_THAT(control->Deliveries(), IsEmpty());
}

TEST_F(UIManagerTest, ASecondShutdownDoesNothing)
{
    Register(kOnline, L"invoke-1");
    frame.onClose = nullptr;
    manager.Shutdown();
    frame.Clear();
    manager.Shutdown();
    // The control is still registered at this point, so the silence comes from the earlier
    // shutdown and not from an empty list.
    EXPECT_THAT(frame.Events(), IsEmpty());
    frame.onClose = [this](const _bstr_t& invokeId) { manager.UnregisterControl(invokeId); };
}

TEST_F(UIManagerTest, ShutdownOnTheControlsThreadServesADeliveryInFlight)
{
    ComPtr<TestControl> control = Register(kOnline, L"invoke-1");
    for (LONG id = 1; id <= 50; ++id) manager.NotifyAll(id, L"");
    // The worker may be calling into this very thread at the moment. Shutdown has to let such a
    // call run while it waits, or the two would block each other.
    frameThread.Run([&] { manager.Shutdown(); });  // returns only if the worker could finish
    EXPECT_FALSE(manager.HasRegisteredControls());
    const std::vector<LONG> ids = control->Ids();
    // How many of the 50 notices arrive depends on timing, so the count is left open. Those that
    // did arrive must run 1, 2, 3 and so on without a gap.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<LONG>(i + 1));
}

// ---- open requests

TEST_F(UIManagerTest, AnOpenRequestHandsTheFrameAFunctionCallOfTheFunction)
{
    CFunctionBase function(12);
    // The frame's answer is passed back unchanged, and the request is sent in full even when the
    // answer is false.
    for (bool answer : {true, false}) {
        frame.openAnswer = answer;
        frame.Clear();
        EXPECT_EQ(manager.RequestOpenControl(&function), answer);
        // Fatal on purpose: the next line calls front(), which needs an entry.
        ASSERT_EQ(frame.Named(L"OpenActiveXRequest").size(), 1u);
        const _bstr_t call = frame.Named(L"OpenActiveXRequest").front().text.c_str();
        EXPECT_EQ(fdtdocs::Select(call, L"//FDTFunctionCall/@func:functionId"), L"12");
        EXPECT_TRUE(fdtdocs::IsValidAgainst(call, fdtdocs::kFdt121));
    }
}

TEST(UIManagerWithoutWorker, AnOpenRequestFailsWithoutContainerOrFunction)
{
    ClearLog();
    CUIManager manager;
    CFunctionBase function(12);
    EXPECT_FALSE(manager.RequestOpenControl(&function));
    FrameDouble frame;
    manager.Initialize(&frame, &frame);
    // The container is set by now, so this failure comes from the null function alone, and the
    // frame is not called at all.
    EXPECT_FALSE(manager.RequestOpenControl(nullptr));
    EXPECT_TRUE(Logged(1, L"Invalid function argument"));
    EXPECT_THAT(frame.Events(), IsEmpty());
    // The frame is declared after the manager and so is destroyed before it. Shutting down here
    // ends the manager's use of the frame while it still exists.
    manager.Shutdown();
}

}  // namespace
