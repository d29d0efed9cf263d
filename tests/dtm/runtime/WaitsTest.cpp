#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "dtm/runtime/threading/Event.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Threads.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace {

using runtime_test::Eventually;
using runtime_test::kMustEnd;
using runtime_test::RecordingWindow;
using runtime_test::TestThread;

// The messages left in the queue, taken in order.
std::vector<UINT> LeftInQueue()
{
    std::vector<UINT> left;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) left.push_back(msg.message);
    return left;
}

// Messages at the edges of the keyboard and mouse ranges, and next to them: a wait serves the
// rest, drops the mouse and leaves the keys in the queue.
struct MessageCase {
    UINT message;
    bool dispatched;
};
const MessageCase kMessageCases[] = {
    {0x00FF, true},  {WM_KEYFIRST, false}, {WM_CHAR, false},      {WM_KEYLAST, false}, {0x0109, true},
    {0x01FF, true},  {WM_MOUSEFIRST, false}, {WM_LBUTTONDOWN, false}, {WM_MOUSELAST, false}, {0x020E, true},
    {WM_USER, true}, {0x7FFF, true},
};
const std::vector<UINT> kKeysLeft{WM_KEYFIRST, WM_CHAR, WM_KEYLAST};

std::vector<UINT> Dispatched()
{
    std::vector<UINT> expected;
    for (const MessageCase& c : kMessageCases)
        if (c.dispatched) expected.push_back(c.message);
    return expected;
}

void PostAll(HWND window)
{
    for (const MessageCase& c : kMessageCases) ::PostMessageW(window, c.message, 0, 0);
}

// ---- Pumping --------------------------------------------------------------------------------

// The keys typed while the thread waits are the window's that takes the keyboard once the wait
// is over: they stay, in order, untouched by the wait.
TEST(PumpMessages, KeepsTheKeysInOrderDropsTheMouseAndDispatchesTheRest)
{
    RecordingWindow window;
    PostAll(window.Handle());
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_KEYDOWN, 0, 0);
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_USER + 5, 0, 0);
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(window.Received(), Dispatched());
    std::vector<UINT> left = kKeysLeft;
    left.push_back(WM_KEYDOWN);
    EXPECT_EQ(LeftInQueue(), left);
}

TEST(PumpMessages, EmptyQueueReturnsAtOnce)
{
    RecordingWindow window;
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_TRUE(window.Received().empty());
}

// ---- Waiting with the message loop ------------------------------------------------------------

TEST(WaitWithMessageLoop, ZeroTimeOut)
{
    Threading::CEvent never(true, false);
    HANDLE handle = never.GetHandle();
    EXPECT_EQ(WaitWithMessageLoop(1, &handle, FALSE, 0), WAIT_TIMEOUT);

    RecordingWindow window;  // with messages waiting: one pump, then the time-out
    PostAll(window.Handle());
    EXPECT_EQ(WaitWithMessageLoop(1, &handle, FALSE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(window.Received(), Dispatched());
    EXPECT_EQ(LeftInQueue(), kKeysLeft);
}

// A key left waiting does not wake the wait again and again: the wait sleeps until its time-out,
// and the key is still there after it.
TEST(WaitWithMessageLoop, AKeyLeftWaitingDoesNotWakeTheWait)
{
    RecordingWindow window;
    ::PostMessageW(window.Handle(), WM_KEYDOWN, 'A', 0);
    Threading::CEvent never(true, false);
    HANDLE handle = never.GetHandle();
    EXPECT_EQ(WaitWithMessageLoop(1, &handle, FALSE, 100), WAIT_TIMEOUT);
    EXPECT_EQ(::MsgWaitForMultipleObjects(1, &handle, FALSE, 0, QS_ALLINPUT & ~QS_KEY), WAIT_TIMEOUT);
    EXPECT_EQ(::MsgWaitForMultipleObjects(1, &handle, FALSE, 0, QS_KEY), WAIT_OBJECT_0 + 1);
    EXPECT_TRUE(window.Received().empty());
    EXPECT_EQ(LeftInQueue(), std::vector<UINT>{WM_KEYDOWN});
}

TEST(WaitWithMessageLoop, ReportsTheSignalledHandle)
{
    Threading::CEvent first(true, false), second(true, true), third(true, true);
    HANDLE handles[] = {first.GetHandle(), second.GetHandle(), third.GetHandle()};
    EXPECT_EQ(WaitWithMessageLoop(3, handles, FALSE, kMustEnd), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitWithMessageLoop(3, handles, TRUE, 0), WAIT_TIMEOUT);  // wait-all: the first is not set
    first.Set();
    EXPECT_EQ(WaitWithMessageLoop(3, handles, TRUE, kMustEnd), WAIT_OBJECT_0);
    EXPECT_TRUE(WaitForObjectWithMessageLoop(second.GetHandle(), 0));
    EXPECT_FALSE(WaitForObjectWithMessageLoop(nullptr, 0));
}

TEST(WaitWithMessageLoop, ServesPostedAndSentMessagesWhileWaiting)
{
    RecordingWindow window;
    Threading::CEvent done(true, false);
    std::atomic<LRESULT> answer{0};
    TestThread sender([&] {
        PostAll(window.Handle());
        answer = ::SendMessageW(window.Handle(), WM_USER + 1, 41, 0);  // needs the waiting thread to serve it
        done.Set();
    });
    HANDLE handle = done.GetHandle();
    EXPECT_EQ(WaitWithMessageLoop(1, &handle, FALSE, kMustEnd), WAIT_OBJECT_0);
    EXPECT_EQ(answer, 42);
    // The sent message may overtake posted ones; the posted ones keep their order.
    std::vector<UINT> received = window.Received();
    EXPECT_EQ(std::erase(received, WM_USER + 1), 1u);
    EXPECT_EQ(received, Dispatched());
    EXPECT_EQ(LeftInQueue(), kKeysLeft);
}

TEST(WaitWithMessageLoop, InfiniteWaitPumpsUntilSignalled)
{
    RecordingWindow window;
    Threading::CEvent done(true, false);
    TestThread poster([&] {
        ::PostMessageW(window.Handle(), WM_KEYDOWN, 0, 0);
        ::PostMessageW(window.Handle(), WM_USER + 2, 0, 0);
        // Signal only once the waiting thread has handled the message (or after the limit, so
        // that a wait that does not pump fails the test instead of hanging it).
        Eventually([&] { return !window.Received().empty(); });
        done.Set();
    });
    HANDLE handle = done.GetHandle();
    EXPECT_EQ(WaitWithMessageLoop(1, &handle, FALSE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(window.Received(), std::vector<UINT>{WM_USER + 2});
    EXPECT_EQ(LeftInQueue(), std::vector<UINT>{WM_KEYDOWN});
}

TEST(WaitWithMessageLoop, TotalTimeOutHoldsWhileMessagesKeepComing)
{
    RecordingWindow window;
    std::atomic<bool> stop{false};
    TestThread poster([&] {
        while (!stop) {
            ::PostMessageW(window.Handle(), WM_USER + 3, 0, 0);
            ::Sleep(1);
        }
    });
    Threading::CEvent never(true, false);
    HANDLE handle = never.GetHandle();
    EXPECT_EQ(WaitWithMessageLoop(1, &handle, FALSE, 100), WAIT_TIMEOUT);
    stop = true;
    ASSERT_TRUE(poster.Join());
    EXPECT_FALSE(window.Received().empty());
    PumpMessages();
}

}  // namespace
