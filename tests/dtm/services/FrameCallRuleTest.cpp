// The DTM's lock rule, checked: a call into the frame that needs its answer is not made under a
// lock of the DTM (a failed check, fatal in the tests); a frame event queued under one holds its
// service object, so that it never reaches a DTM released meanwhile; and a DTM that waits for
// its notification worker with the message loop holds no lock while another DTM is served and
// released in that loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dtm/functions/UIManager.h"
#include "dtm/runtime/apartments/IDecoupledMessages.h"
#include "dtm/runtime/apartments/MessageDecoupler.h"
#include "dtm/runtime/logging/Check.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "tests/dtm/functions/FunctionTestDoubles.h"
#include "tests/dtm/services/ServiceTestSupport.h"

namespace servicetest {
namespace {

constexpr wchar_t kFailedRule[] = L"Check failed: !Threading::COutgoingCalls::IsLockHeld()";

// Failed checks are soft while it lives: the test looks at what they leave behind.
class SoftChecks {
public:
    SoftChecks() { ::unsetenv(kFatalChecksVariable); }
    ~SoftChecks() { ::setenv(kFatalChecksVariable, "1", 1); }
};

// ---- calls that need the frame's answer

struct DirectCallCase {
    const char* name;
    std::function<void(CDTMBaseImpl&)> call;
};

const DirectCallCase kDirectCalls[] = {
    {"UserDialog", [](CDTMBaseImpl& s) { s.UserDialog(L"<message/>"); }},
    {"SaveRequest", [](CDTMBaseImpl& s) { s.SignalSaveRequest(); }},
    {"LockDataSet", [](CDTMBaseImpl& s) { s.LockDataSet(); }},
    {"UnlockDataSet", [](CDTMBaseImpl& s) { s.UnlockDataSet(); }},
    {"AuditTrailTransaction", [](CDTMBaseImpl& s) { s.SignalAuditTrailTransaction(true); }},
    {"OpenRequest", [](CDTMBaseImpl& s) { s.OpenActiveXRequest(L"<call/>"); }},
    {"CloseRequest", [](CDTMBaseImpl& s) { s.CloseActiveXRequest(L"view-1", false); }},
    {"Topology", [](CDTMBaseImpl& s) { s.GetDTMForSystemTag(L"PLANT/TT-7"); }},
};

class DirectFrameCall : public ServiceObjectTest, public ::testing::WithParamInterface<DirectCallCase> {};

TEST_P(DirectFrameCall, UnderALockOfTheDtmFailsTheCheckAndIsNotMade)
{
    Connect();
    SoftChecks soft;
    Threading::CCriticalSection lock;
    {
        CAutoLock held(lock);
        GetParam().call(*service);
    }
    EXPECT_TRUE(Calls().empty()) << "the frame was called under the lock";
    EXPECT_EQ(ErrorsNamed(kFailedRule).size(), 1u);
}

TEST_P(DirectFrameCall, WithoutALockReachesTheFrame)
{
    Connect();
    GetParam().call(*service);
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(ErrorsNamed(kFailedRule).empty());
}

INSTANTIATE_TEST_SUITE_P(LockRule, DirectFrameCall, ::testing::ValuesIn(kDirectCalls),
                         [](const auto& info) { return std::string(info.param.name); });

class FrameCallRuleDeathTest : public ServiceObjectTest {};

TEST_F(FrameCallRuleDeathTest, AFrameCallUnderALockEndsTheTestRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(std::getenv(kFatalChecksVariable), nullptr);
    Connect();
    Threading::CCriticalSection lock;
    EXPECT_DEATH(
        {
            CAutoLock held(lock);
            service->UserDialog(L"<message/>");
        },
        "Check failed: !Threading::COutgoingCalls::IsLockHeld\\(\\)");
}

// ---- a second DTM of the same frame

class TwoDtms : public ServiceObjectTest {
protected:
    void SetUp() override
    {
        ServiceObjectTest::SetUp();
        Connect();
        other = std::make_shared<RecordingServiceObject>();
        otherDevice.tag = L"TT-102";
        other->Initialize(&otherDevice, &otherDevice, nullptr, nullptr);
        other->SetSystemTag(L"PLANT/TT-102");
        other->SetContainer(frame);
        otherAlive = other;
        frame->calls.clear();
    }
    void TearDown() override
    {
        if (other) other->Terminate();
        other.reset();
        ServiceObjectTest::TearDown();
    }

    // The frame releases the other DTM: terminated, and its owner's reference let go.
    void ReleaseOther()
    {
        other->Terminate();
        other.reset();
    }

    TestDeviceDTM otherDevice;
    std::shared_ptr<RecordingServiceObject> other;
    std::weak_ptr<RecordingServiceObject> otherAlive;
};

TEST_F(TwoDtms, AnEventQueuedUnderALockHoldsItsDtmAndReachesNoFrameOnceTheDtmIsReleased)
{
    Threading::CCriticalSection lock;
    {
        CAutoLock held(lock);
        other->SignalParameterChanged();
        ReleaseOther();
        EXPECT_FALSE(otherAlive.expired()) << "the queued event holds the service object";
    }
    EXPECT_TRUE(otherAlive.expired()) << "made, the event lets it go";
    EXPECT_TRUE(Calls().empty()) << "a released DTM's event reached the frame";
}

// An event that a blocked control waits for; opened (at the latest) when the test ends.
class Gate {
public:
    Gate() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate()
    {
        Open();
        ::CloseHandle(event_);
    }
    void Open() { ::SetEvent(event_); }
    bool Wait() { return ::WaitForSingleObject(event_, quillon::test::kPatience) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
};

// A message of the test's thread: it runs the work when the thread serves it.
class PostedWork : public IDecoupledMessages {
public:
    explicit PostedWork(std::function<void()> work) : work_(std::move(work)) {}
    void OnDecoupledMessage(UINT, WPARAM, LPARAM) override
    {
        served = true;
        work_();
    }
    void OnDecouplerClosed() override {}
    bool served = false;

private:
    std::function<void()> work_;
};

TEST_F(TwoDtms, ADtmReleasedWhileAnotherWaitsForItsWorkerWithTheMessageLoopHasItsEventMadeFirst)
{
    constexpr wchar_t kOnline[] = L"QuillonOnline.UICtrl";
    CUIManager& manager = *service->GetUIManager();
    fntest::FrameThread frameThread;
    Gate entered;
    Gate release;
    ComPtr<fntest::TestControl> control = frameThread.NewControl();
    // The registration tells this thread's frame that the functions changed: it is served here.
    const HANDLE registered = frameThread.Start([&] { manager.RegisterControl(kOnline, L"view-1", control.get()); });
    ASSERT_TRUE(WaitForObjectWithMessageLoop(registered, quillon::test::kPatience));
    ::CloseHandle(registered);
    // The worker stays inside a delivery to the control until the other DTM has gone.
    control->onUpdate = [&, first = true]() mutable {
        if (!std::exchange(first, false)) return;
        entered.Open();
        release.Wait();
    };
    manager.Notify(kOnline, 1, L"holds the worker");
    ASSERT_TRUE(entered.Wait());
    manager.UnregisterControl(L"view-1");  // a worker inside a delivery is not waited for here
    frame->calls.clear();

    PostedWork work([&] {
        other->SignalFunctionChanged();
        ReleaseOther();
        release.Open();
    });
    auto* decoupler = new CMessageDecoupler;
    ASSERT_TRUE(decoupler->Create(&work));
    decoupler->PostMessage(WM_DECOUPLED_MESSAGE, 0, 0);
    manager.Shutdown();  // waits for the worker, serving this thread's messages
    decoupler->ClearListener();
    decoupler->Close();
    PumpMessages();

    EXPECT_TRUE(work.served) << "the wait for the worker served no message";
    EXPECT_TRUE(otherAlive.expired());
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"OnFunctionChanged(PLANT/TT-102)"});
    EXPECT_FALSE(manager.HasNotificationWorker());
}

}  // namespace
}  // namespace servicetest
