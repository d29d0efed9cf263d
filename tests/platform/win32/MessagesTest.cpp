// Window classes, windows, posted and sent messages, the message loop and message waits.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "tests/platform/win32/ThreadTestSupport.h"

namespace quillon::test {
namespace {

constexpr UINT kAnswer = WM_USER + 1;  // answers wParam * 2 and records the thread
constexpr UINT kRelay = WM_USER + 2;   // sends kAnswer to the window in lParam and answers that

// What the test window procedure saw, for every window of the class.
struct Seen {
    // Windows on different threads share this record. Both vectors grow under one hold of the
    // lock, so entry i of each describes the same message.
    std::mutex lock;
    std::vector<UINT> messages;
    std::vector<DWORD> threads;
    void Note(UINT message)
    {
        std::lock_guard guard(lock);
        messages.push_back(message);
        threads.push_back(GetCurrentThreadId());
    }
    std::vector<UINT> Messages()
    {
        // Returns a copy made under the lock, so a test can walk it while other threads go on
        // recording.
        std::lock_guard guard(lock);
        return messages;
    }
    std::vector<DWORD> Threads()
    {
        std::lock_guard guard(lock);
        return threads;
    }
};
// Global because a window procedure is a plain function pointer and can't capture anything.
Seen seen;

LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before handling, so a message comes ahead of those its own handling sends: WM_CLOSE
    // stands before the WM_DESTROY it leads to.
    seen.Note(message);
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The last argument of the window's creation arrives here and is kept as user data, where
        // a test can read it back. Without one the slot holds 0.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // FALSE here would make the creation fail.
        return TRUE;
    }
    case kAnswer:
        return static_cast<LRESULT>(wParam * 2);
    case kRelay:
        // The added 1 proves the answer came by way of the relay: 5 becomes 10 in the other window
        // and 11 here.
        return SendMessageW(reinterpret_cast<HWND>(lParam), kAnswer, wParam, 0) + 1;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

const wchar_t kClass[] = L"QuillonTestWindow";

HWND TestWindow(LPVOID param = nullptr) { return MakeWindow(kClass, TestWindowProc, param); }

class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests compare whole message lists, so what earlier tests recorded must go first.
        std::lock_guard guard(seen.lock);
        seen.messages.clear();
        seen.threads.clear();
    }
};

// --- classes and windows --------------------------------------------------------------------------

TEST_F(Messages, ClassNamesAreUniqueWithoutCase)
{
    TestWindow();  // registers the class
    WNDCLASSEXW wc;
    wc.lpfnWndProc = TestWindowProc;
    wc.lpszClassName = L"quillontestwindow";
    // The name differs from the registered one in case alone, which is enough to make it a
    // duplicate.
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSEXW info;
    EXPECT_TRUE(GetClassInfoExW(nullptr, L"QUILLONTESTWINDOW", &info));
    EXPECT_EQ(info.lpfnWndProc, &TestWindowProc);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Messages, LifeOfAWindowInMessages)
{
    int marker = 0;
    HWND hwnd = TestWindow(&marker);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(IsWindow(hwnd));
    // The pointer went through the creation parameter and WM_NCCREATE into the user data.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&marker));
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
    EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);  // the default handling destroys it
    EXPECT_FALSE(IsWindow(hwnd));
    // The first four come from creation. WM_DESTROY and WM_NCDESTROY follow from the default
    // handling of WM_CLOSE, before that send returns.
    EXPECT_EQ(seen.Messages(),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_FALSE(PostMessageW(hwnd, kAnswer, 0, 0));
    // The procedure would have answered 2, so 0 shows that a send to a destroyed window runs no
    // handler.
    EXPECT_EQ(SendMessageW(hwnd, kAnswer, 1, 0), 0);
}

LRESULT Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user data must already hold the replaced procedure when a message arrives, because every
    // message is passed on through it.
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == kAnswer) return 1 + CallWindowProcW(previous, hwnd, message, wParam, lParam);
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

TEST_F(Messages, SubclassingReplacesTheProcedure)
{
    HWND hwnd = TestWindow();
    // Setting a value returns the one it replaces, here the procedure that Subclass has to call.
    LONG_PTR previous = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass));
    EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(&TestWindowProc));
    // No message may reach the window between the two calls: its user data is still 0, and
    // Subclass would call a null procedure. Both run on the owner thread with no message read in
    // between.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, previous);
    // TestWindowProc answers 4 * 2 = 8 and Subclass adds 1.
    EXPECT_EQ(SendMessageW(hwnd, kAnswer, 4, 0), 9);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Subclass));
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 12345), 0);
    // A stored value may be 0 as well, so the error is what marks the index as invalid.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    DestroyWindow(hwnd);
}

TEST_F(Messages, OnlyTheOwnerMayDestroyOrDispatch)
{
    HWND hwnd = TestWindow();
    LoopThread other(false);
    other.Run([&] {
        EXPECT_FALSE(DestroyWindow(hwnd));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        // Built by hand, because the window's messages go to its owner's queue and this thread
        // could not fetch one.
        MSG msg{hwnd, kAnswer, 4, 0, 0, {}};
        // The handler would have answered 8, so 0 means it did not run.
        EXPECT_EQ(DispatchMessageW(&msg), 0);
        EXPECT_FALSE(SetTimer(hwnd, 1, 10, nullptr));
    });
    // Just the creation messages: neither the refused destruction nor the refused dispatch reached
    // the procedure.
    EXPECT_EQ(seen.Messages(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    DestroyWindow(hwnd);
}

// --- posting and the loop ------------------------------------------------------------------------------

TEST_F(Messages, PostedMessagesRunOnlyOnTheOwnerThread)
{
    LoopThread owner(false);
    HWND hwnd = nullptr;
    // The thread that creates a window owns it, so creation and destruction both run on the other
    // thread.
    owner.Run([&] { hwnd = TestWindow(); });
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(PostMessageW(hwnd, kAnswer, i, 0));
    EXPECT_EQ(SendMessageW(hwnd, kAnswer, 1, 0), 2);  // also drains what was posted before
    owner.Run([&] { DestroyWindow(hwnd); });
    auto messages = seen.Messages();
    // Five posted and one sent.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kAnswer), 6);
    // Creation and destruction messages are in the record too, so they are checked along with the
    // posted ones.
    for (DWORD thread : seen.Threads()) EXPECT_EQ(thread, owner.Id());
}

TEST_F(Messages, PeekFiltersAndRemoval)
{
    HWND a = TestWindow(), b = TestWindow();
    PostMessageW(a, WM_USER + 10, 1, 0);
    PostMessageW(b, WM_USER + 20, 2, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 30, 3, 0);
    struct Case {
        HWND filter;
        UINT min, max;
        UINT flags;
        BOOL found;
        UINT message;
    };
    // The handle value -1 makes a peek consider only messages that belong to no window.
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
    // The rows share one queue and depend on their order, as each PM_REMOVE changes what later
    // rows find. The range WM_USER + 15 to + 35 matches both + 20 and + 30 and takes the older,
    // leaving + 10 and + 30 for the last rows.
    const Case cases[] = {
        {nullptr, 0, 0, PM_NOREMOVE, TRUE, WM_USER + 10},        // oldest first, left in place
        {b, 0, 0, PM_NOREMOVE, TRUE, WM_USER + 20},              // one window
        {threadOnly, 0, 0, PM_NOREMOVE, TRUE, WM_USER + 30},     // thread messages only
        {nullptr, WM_USER + 15, WM_USER + 35, PM_REMOVE, TRUE, WM_USER + 20},  // a range
        {b, 0, 0, PM_NOREMOVE, FALSE, 0},                         // removed above
        {nullptr, WM_USER + 40, WM_USER + 50, PM_REMOVE, FALSE, 0},
        {nullptr, 0, 0, PM_REMOVE, TRUE, WM_USER + 10},
        {nullptr, 0, 0, PM_REMOVE, TRUE, WM_USER + 30},
        {nullptr, 0, 0, PM_REMOVE, FALSE, 0},
    };
    for (const Case& c : cases) {
        MSG msg{};
        EXPECT_EQ(PeekMessageW(&msg, c.filter, c.min, c.max, c.flags), c.found) << c.message;
        if (c.found) {
            EXPECT_EQ(msg.message, c.message);
        }
    }
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(Messages, QuitEndsTheLoopAfterWhatWasPostedBefore)
{
    HWND hwnd = TestWindow();
    PostMessageW(hwnd, kAnswer, 1, 0);
    // The quit request does not take a place in the queue: the message posted after it is still
    // delivered first, so two are dispatched.
    PostQuitMessage(7);
    PostMessageW(hwnd, kAnswer, 2, 0);
    MSG msg;
    int dispatched = 0;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so comparing with 0 ends the loop in
    // both cases.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
        ++dispatched;
    }
    EXPECT_EQ(dispatched, 2) << "posted messages come before the quit request";
    // The call that ended the loop still filled in the message, with the exit code in wParam.
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "quit is reported once";
    DestroyWindow(hwnd);
}

TEST_F(Messages, PostedQuitEndsAnotherThreadsLoop)
{
    // The thread writes to this local through a pointer, so the test must wait for the thread
    // before it returns.
    std::atomic<bool> ended{false};
    DWORD id = 0;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID flag) -> DWORD {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            static_cast<std::atomic<bool>*>(flag)->store(true);
            // The quit message's wParam becomes the exit code, which carries the 5 back to the
            // test.
            return static_cast<DWORD>(msg.wParam);
        },
        &ended, 0, &id);
    EXPECT_TRUE(PostThreadMessageW(id, WM_QUIT, 5, 0)) << "the queue exists before the thread runs";
    EXPECT_EQ(WaitForSingleObject(thread, kPatience), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 5u);
    EXPECT_TRUE(ended);
    // The handle is still open here, but it does not keep the ended thread's queue reachable.
    EXPECT_FALSE(PostThreadMessageW(id, WM_NULL, 0, 0)) << "the thread is gone";
    CloseHandle(thread);
}

// --- sending --------------------------------------------------------------------------------------------

TEST_F(Messages, SendAcrossThreadsReturnsTheHandlersResult)
{
    LoopThread owner(false);
    HWND hwnd = nullptr;
    owner.Run([&] { hwnd = TestWindow(); });
    EXPECT_EQ(SendMessageW(hwnd, kAnswer, 21, 0), 42);
    // The send returns only after the handler ran, so its entry is already the last one.
    EXPECT_EQ(seen.Threads().back(), owner.Id());
    owner.Run([&] { DestroyWindow(hwnd); });
}

TEST_F(Messages, SenderServesSentMessagesWhileWaiting)
{
    // This thread has to run kAnswer for its own window while it is blocked in the send to the
    // other one. If the wait did not serve sent messages, each thread would wait for the other.
    // The result is 5 * 2 + 1 = 11.
    HWND mine = TestWindow();
    LoopThread owner(false);
    HWND theirs = nullptr;
    owner.Run([&] { theirs = TestWindow(); });
    // Their handler sends back to our window while we wait for it.
    EXPECT_EQ(SendMessageW(theirs, kRelay, 5, reinterpret_cast<LPARAM>(mine)), 11);
    owner.Run([&] { DestroyWindow(theirs); });
    DestroyWindow(mine);
}

TEST_F(Messages, SendToAThreadThatEndsReturnsZero)
{
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND hwnd = nullptr;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread function must be a lambda without captures to convert to a function pointer, so
    // what it needs comes through this struct.
    struct Shared {
        HWND* hwnd;
        HANDLE ready, release;
    } shared{&hwnd, ready, release};
    // The owner never reads its queue and ends with the message still waiting.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto& s = *static_cast<Shared*>(p);
            *s.hwnd = TestWindow();
            SetEvent(s.ready);
            WaitForSingleObject(s.release, INFINITE);
            return 0;
        },
        &shared, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(ready, kPatience), WAIT_OBJECT_0);
    LoopThread trigger(false);
    // The test thread will be blocked in the send, so another thread has to let the owner end. The
    // pause gives the send time to be waiting by then.
    HANDLE triggered = trigger.Start([&] {
        Sleep(50);
        SetEvent(release);
    });
    // A handled message would have answered 6.
    EXPECT_EQ(SendMessageW(hwnd, kAnswer, 3, 0), 0);
    EXPECT_EQ(WaitForSingleObject(thread, kPatience), WAIT_OBJECT_0);
    EXPECT_FALSE(IsWindow(hwnd)) << "a thread's windows go with it";
    // The helper's lambda uses this test's locals, so it must finish before they go and before its
    // event is closed.
    WaitForSingleObject(triggered, kPatience);
    for (HANDLE h : {release, ready, thread, triggered}) CloseHandle(h);
}

TEST_F(Messages, SenderIsAnsweredWhenTheHandlerThrows)
{
    // The owner's procedure throws on a sent message; its loop catches and goes on. The sender,
    // waiting on another thread, must get its answer (0) instead of waiting for ever.
    constexpr UINT kThrow = WM_USER + 3;
    // The window handle is written before the event is set and read after the wait for it, so it
    // needs no lock. The counter is atomic.
    struct Owner {
        HWND hwnd = nullptr;
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<int> caught{0};
    } owner;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto& o = *static_cast<Owner*>(p);
            o.hwnd = MakeWindow(L"QuillonThrowingWindow", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                if (m == kThrow) throw std::runtime_error("thrown by a window procedure");
                return DefWindowProcW(h, m, w, l);
            });
            SetEvent(o.ready);
            for (;;) {
                // The try block is inside the loop, so an exception ends one round and not the
                // thread. It covers GetMessageW as well, because messages sent from other threads
                // are handled inside that call.
                try {
                    MSG msg;
                    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
                    DispatchMessageW(&msg);
                } catch (const std::runtime_error&) {
                    ++o.caught;
                }
            }
            DestroyWindow(o.hwnd);
            return 0;
        },
        &owner, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(owner.ready, kPatience), WAIT_OBJECT_0);
    // CreateThread was given no place for the id, so it is asked of the window.
    DWORD ownerId = GetWindowThreadProcessId(owner.hwnd, nullptr);
    LoopThread sender(false);
    // Starts at a value that can't pass for the expected 0 if the send never returns.
    LRESULT answer = -1;
    HANDLE sent = sender.Start([&] { answer = SendMessageW(owner.hwnd, kThrow, 0, 0); });
    // The send runs on a helper thread so that this wait can have a limit and report a sender that
    // is stuck.
    EXPECT_EQ(WaitForSingleObject(sent, kPatience), WAIT_OBJECT_0) << "the sender still waits";
    EXPECT_EQ(answer, 0);
    // Sent only after the answer is checked, since an owner that ended would also give the sender
    // 0 and hide a missing answer.
    PostThreadMessageW(ownerId, WM_QUIT, 0, 0);
    EXPECT_EQ(WaitForSingleObject(thread, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(owner.caught, 1) << "the exception went on on the owner's thread";
    for (HANDLE h : {sent, thread, owner.ready}) CloseHandle(h);
}

// --- waits that wake for messages -----------------------------------------------------------------------

TEST_F(Messages, MessageWaitReportsAWaitingMessage)
{
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // With a time-out of 0 the call only looks and returns at once.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    // No handles at all is allowed and leaves messages as the sole thing to wait for.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    // A waiting message is reported as the index after the last handle: with one handle,
    // WAIT_OBJECT_0 + 1.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_SENDMESSAGE), WAIT_TIMEOUT) << "not in the mask";
    SetEvent(never);
    // Both the event and the message are ready now, and the lower index wins.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0) << "objects first";
    MSG msg;
    // The waits took nothing from the queue. Emptying it keeps the message from later tests on
    // this thread.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CloseHandle(never);
}

TEST_F(Messages, MessageWaitWakesForAMessageFromAnotherThread)
{
    // Stays unset, so only a message can end the wait before its time-out.
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Taken here because inside the lambda the call would give the poster's own id.
    DWORD me = GetCurrentThreadId();
    LoopThread poster(false);
    HANDLE posted = poster.Start([me] {
        // Lets the wait below begin first, so that it has to be woken and does not just find the
        // message there.
        Sleep(20);
        PostThreadMessageW(me, WM_USER, 0, 0);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, kPatience, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    MSG msg;
    // The wait only reports the message, so it is still there to be fetched.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    WaitForSingleObject(posted, kPatience);
    CloseHandle(posted);
    CloseHandle(never);
}

}  // namespace
}  // namespace quillon::test
