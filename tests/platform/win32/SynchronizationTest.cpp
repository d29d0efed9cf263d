// Events, mutexes, waits, threads, critical sections and time.
#include <atomic>
#include <vector>

#include "tests/platform/win32/ThreadTestSupport.h"

namespace quillon::test {
namespace {

// Each call makes a new unnamed event that the caller must close, mostly by way of Handles. A
// manual event stays signalled until ResetEvent; with `manual` false, a wait that succeeds takes
// the signal.
HANDLE Event(bool manual, bool signalled) { return CreateEventW(nullptr, manual, signalled, nullptr); }

// Owns the handles in `items` and closes them when the test leaves its scope, on a failed
// assertion too. A handle put here must not be closed by hand, and a copy of the struct would
// close each one twice.
struct Handles {
    std::vector<HANDLE> items;
    ~Handles()
    {
        for (HANDLE h : items) CloseHandle(h);
    }
};

// --- waits on events -------------------------------------------------------------------------

TEST(Waits, WaitAnyReportsTheLowestSignalledIndex)
{
    struct Case {
        std::vector<bool> signalled;
        DWORD expected;
    };
    // With events 1 and 2 signalled the answer is WAIT_OBJECT_0 + 1: the lowest index wins, not
    // the last one found.
    const Case cases[] = {
        {{false, false, false}, WAIT_TIMEOUT},   {{true, false, false}, WAIT_OBJECT_0},
        {{false, true, true}, WAIT_OBJECT_0 + 1}, {{false, false, true}, WAIT_OBJECT_0 + 2},
        {{true, true, true}, WAIT_OBJECT_0},
    };
    for (const Case& c : cases) {
        Handles events;
        for (bool s : c.signalled) events.items.push_back(Event(true, s));
        EXPECT_EQ(WaitForMultipleObjects(3, events.items.data(), FALSE, 0), c.expected);
    }
}

TEST(Waits, WaitAllNeedsEveryObjectAndTakesThemTogether)
{
    Handles events;
    events.items = {Event(false, true), Event(false, false)};
    // Only event 0 is signalled, so the wait for both times out at once and must leave that signal
    // where it was.
    EXPECT_EQ(WaitForMultipleObjects(2, events.items.data(), TRUE, 0), WAIT_TIMEOUT);
    // This wait takes event 0's signal, which is why the event is set again before the second wait
    // for all.
    EXPECT_EQ(WaitForSingleObject(events.items[0], 0), WAIT_OBJECT_0) << "a failed wait-all takes nothing";
    SetEvent(events.items[0]);
    SetEvent(events.items[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events.items.data(), TRUE, 0), WAIT_OBJECT_0);
    // A wait for any times out only when neither event is signalled, so one call shows that the
    // wait for all reset both.
    EXPECT_EQ(WaitForMultipleObjects(2, events.items.data(), FALSE, 0), WAIT_TIMEOUT) << "both auto-reset";
}

TEST(Waits, AutoResetWakesOneWaiterManualResetStays)
{
    Handles events;
    events.items = {Event(false, true), Event(true, true)};
    EXPECT_EQ(WaitForSingleObject(events.items[0], 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(events.items[0], 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(events.items[1], 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(events.items[1], 0), WAIT_OBJECT_0);
    ResetEvent(events.items[1]);
    EXPECT_EQ(WaitForSingleObject(events.items[1], 0), WAIT_TIMEOUT);
}

TEST(Waits, BlockedWaiterWakesWhenAnotherThreadSignals)
{
    Handles events;
    HANDLE event = Event(false, false);
    events.items = {event};
    LoopThread other(false);
    // The signal may come before the wait below begins or during it. The event keeps it until a
    // wait takes it, so either order passes. The thread's handle goes into `events` to be closed
    // with the rest.
    events.items.push_back(other.Start([event] { SetEvent(event); }));
    EXPECT_EQ(WaitForSingleObject(event, kPatience), WAIT_OBJECT_0);
}

TEST(Waits, TimeOutIsReportedAfterTheWait)
{
    Handles events;
    events.items = {Event(true, false)};
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(events.items[0], 30), WAIT_TIMEOUT);
    // The unsigned difference holds even when the tick count wraps: from 0xFFFFFFF0 to 0x0000000E
    // is still 30. The bound lies 5 ms under the wait asked for, to allow for a coarse tick.
    EXPECT_GE(GetTickCount() - start, 25u);
}

TEST(Waits, InvalidHandlesFail)
{
    HANDLE bogus = reinterpret_cast<HANDLE>(0x4444);
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(bogus));
    EXPECT_FALSE(CloseHandle(bogus));
    HANDLE e = Event(true, true);
    EXPECT_TRUE(CloseHandle(e));
    // No handle is made between the close and this wait, as a new one could be given the same
    // value.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED) << "a closed handle";
}

TEST(Waits, NamedObjectsAreShared)
{
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, L"quillon-test-event");
    // The error is read right after the call: a create that finds an existing object also returns
    // a good handle, and only the last error tells the two apart.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, L"quillon-test-event");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    // Events and mutexes share one space of names, so a mutex cannot take a name an event holds.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"quillon-test-event"), nullptr) << "another kind";
    CloseHandle(first);
    CloseHandle(second);
    HANDLE fresh = CreateEventW(nullptr, TRUE, FALSE, L"quillon-test-event");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the name went with its last handle";
    // The first event was manual-reset and left signalled; a time-out here shows that this is a
    // new object.
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
    CloseHandle(fresh);
}

// --- mutexes ----------------------------------------------------------------------------------

TEST(Mutexes, OwnerReentersOthersWait)
{
    // Created owned, the mutex is held once already; the wait below makes it twice. Two releases
    // free it, and the third is refused.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    LoopThread other(false);
    other.Run([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    });
    EXPECT_TRUE(ReleaseMutex(mutex));
    other.Run([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT) << "still held once"; });
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    other.Run([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        ReleaseMutex(mutex);
    });
    CloseHandle(mutex);
}

TEST(Mutexes, OwnerThreadEndingAbandonsTheMutex)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE event = Event(true, false);
    {
        // The inner scope ends the thread while it still holds the mutex, which is what abandons
        // it.
        LoopThread owner(false);
        owner.Run([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); });
    }
    HANDLE both[] = {event, mutex};
    // The event is never signalled and stands at index 0, so the result must carry the mutex's
    // index, 1, as well as the abandoned state.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kPatience), WAIT_ABANDONED_0 + 1);
    EXPECT_TRUE(ReleaseMutex(mutex)) << "the abandoned mutex was taken";
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "reported once";
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    CloseHandle(event);
}

// --- threads ------------------------------------------------------------------------------------

TEST(ThreadHandles, EndSignalsTheHandleWithTheExitCode)
{
    // Holds the thread back until the test has seen it running; without it the STILL_ACTIVE check
    // could meet a thread already ended.
    HANDLE go = Event(true, false);
    DWORD id = 0;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID go) -> DWORD {
            // The lambda captures nothing, as it must become a plain function pointer, so the
            // event arrives as the thread's argument.
            WaitForSingleObject(go, INFINITE);
            return 42;
        },
        go, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, kPatience), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(thread);
    CloseHandle(go);
}

TEST(ThreadHandles, BeginThreadExReportsIdAndResult)
{
    // The id is written before the thread starts, so the thread may read it.
    unsigned id = 0;
    // `id` is both the thread's argument and the place its number is written. With id 7 the exit
    // code is 8; a thread that read the initial 0 would return 1.
    std::uintptr_t handle = _beginthreadex(
        nullptr, 0, [](void* argument) -> unsigned { return *static_cast<unsigned*>(argument) + 1; }, &id, 0, &id);
    ASSERT_NE(handle, 0u);
    auto thread = reinterpret_cast<HANDLE>(handle);
    EXPECT_EQ(WaitForSingleObject(thread, kPatience), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, id + 1);
    CloseHandle(thread);
    // A missing start function is reported as 0, the failure value of this call.
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, nullptr, 0, nullptr), 0u);
}

TEST(ThreadHandles, IdsAreDistinctPerThread)
{
    DWORD mine = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    LoopThread a(false), b(false);
    // Both threads are alive here; the number of an ended thread may be given out again.
    EXPECT_NE(a.Id(), b.Id());
    DWORD seen = 0;
    a.Run([&] { seen = GetCurrentThreadId(); });
    EXPECT_EQ(seen, a.Id());
}

// --- critical sections ---------------------------------------------------------------------------

TEST(CriticalSections, ReentrantForTheHolderExclusiveForOthers)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // The holder's second entry succeeds and counts, so two leaves are needed. The refusals are
    // tried from another thread because the holder itself would get in.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LoopThread other(false);
    other.Run([&] { EXPECT_FALSE(TryEnterCriticalSection(&section)); });
    LeaveCriticalSection(&section);
    other.Run([&] { EXPECT_FALSE(TryEnterCriticalSection(&section)) << "entered twice, left once"; });
    LeaveCriticalSection(&section);
    other.Run([&] {
        EXPECT_TRUE(TryEnterCriticalSection(&section));
        // Left on the thread that entered it, and before the section is deleted.
        LeaveCriticalSection(&section);
    });
    DeleteCriticalSection(&section);
}

// --- time -------------------------------------------------------------------------------------------

TEST(Time, TickCountAdvancesAndLocalTimeIsPlausible)
{
    DWORD before = GetTickCount();
    Sleep(20);
    // The bound is 5 ms under the sleep, again for a coarse tick.
    EXPECT_GE(GetTickCount() - before, 15u);
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
    EXPECT_TRUE(now.wMonth >= 1 && now.wMonth <= 12);
    EXPECT_TRUE(now.wDay >= 1 && now.wDay <= 31);
    EXPECT_LE(now.wHour, 23);
    EXPECT_LE(now.wMilliseconds, 999);
    // Days of the week run from 0, Sunday, to 6; the fields are unsigned, so an upper bound is
    // enough.
    EXPECT_LE(now.wDayOfWeek, 6);
}

}  // namespace
}  // namespace quillon::test
