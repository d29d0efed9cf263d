/*
 * Checks the runtime's locks and waits from two sides: the thread that holds one, and a second
 * thread that must stay out until the last release. The usual path is that the test thread takes
 * the lock, a TestThread blocks on it, a brief wait shows that nothing got through, and a long
 * wait after the release shows that the second thread did. The logical-thread tests reach the same
 * lock through a proxied call as well, where the system thread that runs the code is not the one
 * that took the lock. They release the proxy first and then revoke the registration on the loop
 * thread that made it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/Event.h"
#include "dtm/runtime/apartments/GIT.h"
#include "dtm/runtime/threading/Lockable.h"
#include "dtm/runtime/threading/LogicalThreadLock.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/runtime/threading/MessageLoopLock.h"
#include "dtm/runtime/threading/Mutex.h"
#include "dtm/runtime/environment/OsAbstraction.h"
#include "dtm/runtime/threading/ThreadInfo.h"
#include "platform/win32/Threads.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

// Work that takes a logical-thread lock, reached from other threads through a proxy.
struct ILockedWork : IUnknown {
    QUILLON_INTERFACE(ILockedWork, IUnknown, "6E1A3B30-1111-4000-8000-000000000001");
    // Takes and releases the lock; reports the logical thread id it ran under.
    virtual HRESULT Work(GUID* logicalThreadId) = 0;
};

class LockedWorkProxy : public quillon::com::Proxy<ILockedWork> {
public:
    using Proxy::Proxy;
    HRESULT Work(GUID* logicalThreadId) override { return Forward(&ILockedWork::Work, logicalThreadId); }
};
QUILLON_PROXY(ILockedWork, LockedWorkProxy);

namespace {

using quillon::test::ApartmentScope;
using quillon::test::LoopThread;
using runtime_test::Eventually;
using runtime_test::kMustEnd;
using runtime_test::RecordingWindow;
using runtime_test::TestThread;

// A negative check: a fault would show within this time; a loaded machine never fails it falsely.
constexpr DWORD kBriefly = 50;

// ---- Critical sections ---------------------------------------------------------------------

TEST(CriticalSectionGuard, KeepsOtherThreadsOutUntilUnlock)
{
    // The thread's lambda uses the section and the event by reference, so both are declared before
    // the thread and destroyed after it.
    Threading::CCriticalSection section;
    Threading::CEvent entered(true, false);
    CAutoLock guard(section);
    TestThread other([&] {
        CAutoLock inner(&section);
        entered.Set();
    });
    // This wait has to run out for the test to pass, so it costs its full 50 ms on every good run.
    EXPECT_FALSE(entered.Wait(kBriefly));
    guard.Unlock();
    EXPECT_TRUE(entered.Wait(kMustEnd));
}

TEST(CriticalSectionGuard, ReentersAndLeavesOncePerGuard)
{
    Threading::CCriticalSection section;
    Threading::CEvent entered(true, false);
    CAutoLock outer(section);
    {
        CAutoLock inner(section);  // the same thread enters again
        // The hold count goes from 2 to 1 here. If the next Unlock left again it would reach 0,
        // and the other thread would set the event within the brief wait. The guard's destructor
        // is one more place where a leave too many would show.
        inner.Unlock();
        inner.Unlock();  // a second Unlock leaves nothing more
    }
    TestThread other([&] {
        CAutoLock lock(section);
        entered.Set();
    });
    EXPECT_FALSE(entered.Wait(kBriefly));  // the outer guard still holds it
    outer.Unlock();
    EXPECT_TRUE(entered.Wait(kMustEnd));
    CAutoLock none(static_cast<Threading::CCriticalSection*>(nullptr));  // a null section is ignored
}

// ---- Events, mutexes, thread handles ---------------------------------------------------------

TEST(Events, ResetModes)
{
    // Each row is waited on twice, because only the second wait shows whether the first one used
    // up the signal.
    struct Case {
        bool manual;
        bool initial;
        bool firstWait;
        bool secondWait;
    } cases[] = {
        {true, true, true, true},     // stays signalled
        {false, true, true, false},   // a wait resets it
        {true, false, false, false},  // never signalled
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        Threading::CEvent event(c.manual, c.initial);
        ASSERT_NE(event.GetHandle(), nullptr);
        // A timeout of 0 polls without blocking. On failure the row is named by its two flags, so
        // "01" is the automatic event that starts signalled.
        EXPECT_EQ(event.Wait(0), c.firstWait) << c.manual << c.initial;
        EXPECT_EQ(event.Wait(0), c.secondWait) << c.manual << c.initial;
    }
    Threading::CEvent event(true, false);
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Reset());
    EXPECT_FALSE(event.Wait(0));
}

TEST(Events, FailedCreationLeavesANullHandleThatNeverWaits)
{
    // Named events and mutexes share one namespace in Windows, so the name is taken for an event
    // as long as this mutex is open.
    Threading::CMutex holder(false, L"QuillonRuntimeTest.SharedName");
    // The event asks to start signalled, so the failed wait below comes from the null handle and
    // not from an unset event.
    Threading::CEvent event(true, true, L"QuillonRuntimeTest.SharedName");  // the name is a mutex's
    EXPECT_EQ(event.GetHandle(), nullptr);
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Set());
    EXPECT_FALSE(event.Reset());
    // The same clash the other way round: here the event has the name and the mutex fails.
    Threading::CEvent named(true, true, L"QuillonRuntimeTest.EventName");
    Threading::CMutex clash(false, L"QuillonRuntimeTest.EventName");
    EXPECT_EQ(clash.GetHandle(), nullptr);
    EXPECT_FALSE(clash.Wait(0));
    EXPECT_FALSE(clash.Release());
}

TEST(Mutexes, OwnerReleasesAndOthersWait)
{
    Threading::CMutex mutex(true);
    // Starts as true, so the check below passes only if the thread really ran its wait and was
    // refused.
    std::atomic<bool> tookIt{true};
    TestThread other([&] { tookIt = mutex.Wait(0); });
    ASSERT_TRUE(other.Join());
    EXPECT_FALSE(tookIt);
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release());  // no longer the owner
}

TEST(Mutexes, AbandonedMutexCountsForItsWaitButNotForTheMessageLoopWait)
{
    // A wait that meets an abandoned mutex takes it over, and the next wait would find an ordinary
    // one. Each of the three kinds of wait therefore needs a mutex of its own.
    Threading::CMutex forWait(false), forLoop(false), forResult(false);
    TestThread owner([&] {
        forWait.Wait(INFINITE);
        forLoop.Wait(INFINITE);
        forResult.Wait(INFINITE);
    });  // ends owning all three
    ASSERT_TRUE(owner.Join());
    // Wait counts an abandoned mutex as obtained, while the boolean message-loop wait below
    // reports the same state as a failure.
    EXPECT_TRUE(forWait.Wait(kMustEnd));
    EXPECT_FALSE(WaitForObjectWithMessageLoop(forLoop.GetHandle(), kMustEnd));
    HANDLE handle = forResult.GetHandle();
    // The longer form hands back the raw wait result, so its caller can tell an abandoned handle
    // from a signalled one or a timeout. The index added to the code is 0, as there is one handle.
    EXPECT_EQ(WaitWithMessageLoop(1, &handle, FALSE, kMustEnd), WAIT_ABANDONED_0);
}

// ---- Message-loop locks ---------------------------------------------------------------------

TEST(MessageLoopLock, ReentersAndOthersWaitForTheLastLeave)
{
    Threading::CMessageLoopLock lock;
    lock.Enter();
    lock.Enter();  // the owner enters again
    std::atomic<bool> entered{false};
    TestThread other([&] {
        Threading::CMessageLoopAutoLock held(lock);
        entered = true;
    });
    // Two enters need two leaves: the count falls from 2 to 1 here, so the timed Join must give up
    // with the other thread still waiting.
    lock.Leave();
    EXPECT_FALSE(other.Join(kBriefly));
    EXPECT_FALSE(entered);
    lock.Leave();
    ASSERT_TRUE(other.Join());
    EXPECT_TRUE(entered);
    lock.Leave();  // by no owner: changes nothing
    // Shows that the leave without an owner did not upset the count: the lock can still be taken
    // and given back.
    lock.Enter();
    lock.Leave();
}

TEST(MessageLoopLock, AWaitingThreadServesItsMessages)
{
    Threading::CMessageLoopLock lock;
    lock.Enter();
    // Only the thread that made a window handles its messages, so the waiter makes the window and
    // passes the handle out through this atomic.
    std::atomic<HWND> window{nullptr};
    TestThread waiter([&] {
        RecordingWindow own;
        window = own.Handle();
        Threading::CMessageLoopAutoLock held(lock);  // waits, serving the message sent below
    });
    ASSERT_TRUE(Eventually([&] { return window.load() != nullptr; }));
    std::atomic<LRESULT> answer{0};
    // SendMessageW blocks until the window's thread has answered. A thread of its own sends it, so
    // that a waiter that serves nothing fails the Join instead of hanging the test.
    TestThread sender([&] { answer = ::SendMessageW(window.load(), WM_USER + 1, 41, 0); });
    EXPECT_TRUE(sender.Join());  // answered while the waiter still waits for the lock
    // The window answers with wParam + 1, so 41 gives 42. An unhandled message would leave 0.
    EXPECT_EQ(answer, 42);
    lock.Leave();
    EXPECT_TRUE(waiter.Join());
}

TEST(ThreadInfos, CloseOnlyValidHandles)
{
    Threading::ThreadInfo none;
    EXPECT_FALSE(none.IsValid());
    none.Close();
    EXPECT_FALSE(none.IsValid());
    // An id alone does not make the record valid: the handle is null.
    EXPECT_FALSE(Threading::ThreadInfo(nullptr, 5).IsValid());

    // An event serves as the handle here, since the record only needs a real handle that can be
    // closed.
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Threading::ThreadInfo info(event, 7);
    Threading::ThreadInfo copy(info);  // copies share the handle and do not close it
    EXPECT_TRUE(copy.IsValid());
    info.Close();
    EXPECT_FALSE(info.IsValid());
    // Close clears the id as well, from 7 to 0, so a closed record cannot be taken for a running
    // thread.
    EXPECT_EQ(info.GetId(), 0u);
}

// ---- Scoped lock --------------------------------------------------------------------------

class CountingLock : public Threading::ILockable {
public:
    // Counts the calls and locks nothing, so the test sees exactly what the guard does on one
    // thread.
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
    int locks = 0;
    int unlocks = 0;
};

TEST(ScopedLock, LocksOnceAndUnlocksOnce)
{
    CountingLock lock;
    {
        Threading::CScopedLock scoped(&lock);
        EXPECT_EQ(lock.locks, 1);
        EXPECT_EQ(lock.unlocks, 0);
    }
    EXPECT_EQ(lock.unlocks, 1);
    // A null lock is accepted when the guard is made and again when it ends at the close of the
    // test.
    Threading::CScopedLock none(nullptr);
}

// ---- Logical-thread lock -----------------------------------------------------------------

TEST(LogicalThreadLock, SameLogicalThreadReentersOthersWaitForTheLastUnlock)
{
    Threading::CLogicalThreadLock lock;
    Threading::CEvent entered(true, false);
    lock.Lock();
    lock.Lock();
    TestThread other([&] {
        lock.Lock();
        entered.Set();
        lock.Unlock();
    });
    // A pending count of 1 proves that the other thread is blocked in Lock. Without this step the
    // brief wait below could pass merely because the thread had not started.
    ASSERT_TRUE(Eventually([&] { return lock.GetPendingCount() == 1; }));
    lock.Unlock();
    EXPECT_FALSE(entered.Wait(kBriefly));  // still held once
    lock.Unlock();
    EXPECT_TRUE(entered.Wait(kMustEnd));
    ASSERT_TRUE(other.Join());
    EXPECT_EQ(lock.GetPendingCount(), 0);
}

TEST(LogicalThreadLock, ANewcomerDoesNotShareTheLockWithAWokenWaiter)
{
    Threading::CLogicalThreadLock lock;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    // Called with the lock held. It counts the threads inside and keeps the highest count: two
    // holders at once would make it 2.
    auto hold = [&](DWORD milliseconds) {
        int now = ++inside;
        most = std::max(most.load(), now);
        ::Sleep(milliseconds);
        --inside;
    };
    lock.Lock();
    TestThread waiter([&] {
        lock.Lock();
        hold(1);
        lock.Unlock();
    });
    ASSERT_TRUE(Eventually([&] { return lock.GetPendingCount() == 1; }));
    lock.Unlock();
    lock.Lock();  // the lock is free, but a woken waiter is about to take it: this caller waits too
    // A stay of 20 ms leaves the woken waiter ample time to come in beside this caller, if the
    // lock let it.
    hold(20);
    lock.Unlock();
    ASSERT_TRUE(waiter.Join());
    EXPECT_EQ(most, 1);
    EXPECT_EQ(lock.GetPendingCount(), 0);
}

TEST(LogicalThreadLock, WaitersEnterOneAtATime)
{
    Threading::CLogicalThreadLock lock;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> done{0};
    // Held until all four threads are pending, so that one release has four waiters to choose
    // from.
    lock.Lock();
    std::vector<std::unique_ptr<TestThread>> threads;
    for (int i = 0; i < 4; ++i) {
        // The vector holds pointers, so its growth does not move a thread object that is already
        // running.
        threads.push_back(std::make_unique<TestThread>([&] {
            lock.Lock();
            int now = ++inside;
            most = std::max(most.load(), now);
            ::Sleep(1);
            --inside;
            lock.Unlock();
            // Counted after Unlock, so a value of 4 means that all four threads have left the lock
            // and the pending count can be checked.
            ++done;
        }));
    }
    ASSERT_TRUE(Eventually([&] { return lock.GetPendingCount() == 4; }));
    lock.Unlock();
    ASSERT_TRUE(Eventually([&] { return done == 4; }));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(lock.GetPendingCount(), 0);
}

class LockedWork : public ComObject<LockedWork, ILockedWork> {
public:
    // The lock is borrowed, not owned: it must outlive the work object.
    explicit LockedWork(Threading::CLogicalThreadLock* lock) : lock_(lock) {}
    HRESULT Work(GUID* logicalThreadId) override
    {
        // The caller may hold this lock while it waits for the call to return. If the lock did not
        // recognise the caller's logical thread here, each would wait for the other.
        Threading::CScopedLock hold(lock_);
        ranOn = ::GetCurrentThreadId();
        return ::CoGetCurrentLogicalThreadId(logicalThreadId);
    }
    // Static because the test holds only an interface pointer, perhaps to a proxy, and cannot
    // reach a member of the object.
    static inline std::atomic<DWORD> ranOn{0};

private:
    Threading::CLogicalThreadLock* lock_;
};

// Creates the work object on the loop's thread and registers it in the global interface table.
DWORD RegisterWorkOn(LoopThread& home, Threading::CLogicalThreadLock& lock)
{
    DWORD cookie = 0;
    // The cookie is written through a reference and read straight afterwards, so Run must not
    // return before the work is done. The local pointer ends with the lambda, and the registration
    // keeps the object alive until it is revoked.
    home.Run([&] {
        ComPtr<ILockedWork> work;
        EXPECT_EQ(LockedWork::CreateInstance(&work, &lock), S_OK);
        cookie = GetGIT().RegisterInterface(work, ILockedWork::iid);
    });
    return cookie;
}

TEST(LogicalThreadLock, NestedProxiedCallOfTheHolderReentersWhileAnotherThreadWaits)
{
    ApartmentScope apartment;
    Threading::CLogicalThreadLock lock;
    LoopThread home;
    const DWORD cookie = RegisterWorkOn(home, lock);
    ComPtr<ILockedWork> work = GetGIT().GetInterface<ILockedWork>(cookie);
    ASSERT_TRUE(work);

    lock.Lock();
    Threading::CEvent entered(true, false);
    TestThread other([&] {
        lock.Lock();
        entered.Set();
        lock.Unlock();
    });
    ASSERT_TRUE(Eventually([&] { return lock.GetPendingCount() == 1; }));
    GUID inner{};
    EXPECT_EQ(work->Work(&inner), S_OK);  // runs on the home thread, in this chain of calls
    EXPECT_EQ(LockedWork::ranOn, home.Id());
    // The home thread saw the caller's logical thread id. This shared id is what lets the lock
    // admit the nested call.
    EXPECT_EQ(inner, Threading::COsAbstraction::Instance().GetCurrentLogicalThreadId());
    EXPECT_FALSE(entered.Wait(kBriefly));  // the other caller still waits
    lock.Unlock();
    EXPECT_TRUE(entered.Wait(kMustEnd));
    // The proxy is let go before the registration is revoked, and the revoke runs on the thread
    // that registered the object.
    work = nullptr;
    home.Run([&] { GetGIT().RevokeInterface(cookie); });
}

TEST(LogicalThreadLock, AWaitingApartmentServesANestedCallThatReenters)
{
    ApartmentScope apartment;
    Threading::CLogicalThreadLock lock;
    LoopThread waiter;
    const DWORD cookie = RegisterWorkOn(waiter, lock);
    ComPtr<ILockedWork> work = GetGIT().GetInterface<ILockedWork>(cookie);
    ASSERT_TRUE(work);

    lock.Lock();
    // Start returns while the work goes on. Run would not do, because the work cannot finish until
    // this thread gives up the lock.
    HANDLE done = waiter.Start([&] {
        lock.Lock();  // waits, serving the calls into its apartment
        lock.Unlock();
    });
    ASSERT_TRUE(Eventually([&] { return lock.GetPendingCount() == 1; }));
    GUID inner{};
    // Two logical threads meet on one system thread here: the waiter's own, blocked in Lock, and
    // the incoming call's, which already holds the lock. Were the holder known by its system
    // thread id, the call would have to wait too and nothing could go on.
    EXPECT_EQ(work->Work(&inner), S_OK);  // served inside the waiter's wait, re-entering our hold
    EXPECT_EQ(LockedWork::ranOn, waiter.Id());
    // A poll: having served the call, the waiter must still be inside its own Lock.
    EXPECT_EQ(::WaitForSingleObject(done, 0), WAIT_TIMEOUT);
    lock.Unlock();
    EXPECT_EQ(::WaitForSingleObject(done, kMustEnd), WAIT_OBJECT_0);
    ::CloseHandle(done);
    EXPECT_EQ(lock.GetPendingCount(), 0);
    work = nullptr;
    waiter.Run([&] { GetGIT().RevokeInterface(cookie); });
}

}  // namespace
