// Window timers and multimedia timers. Timing bounds are generous: only order and "it fired"
// are checked, never how punctually.
#include <atomic>

#include "tests/platform/win32/ThreadTestSupport.h"

namespace quillon::test {
namespace {

// Tests timers that arrive as messages and timers that call back on their own. SetTimer's ticks
// come as WM_TIMER, so those tests must pump the thread's queue, and TimerWindowProc adds to the
// shared timerTicks sum. Ticks from timeSetEvent reach Tick, which records them in a Ticks object
// whose event the test waits on without pumping. A test's timers must have ended before the state
// they write to goes away.
std::atomic<int> timerTicks{0};
LRESULT TimerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        // Adds the id rather than one, so the sum depends on which timer ticked: three ticks of
        // timer 3 give 3 + 3 + 3 = 9.
        timerTicks += static_cast<int>(wParam);  // the timer id
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND TimerWindow() { return MakeWindow(L"QuillonTimerTestWindow", TimerWindowProc); }

// Pumps the thread's messages until `done` or the patience runs out.
template <class Done>
bool PumpUntil(Done done)
{
    DWORD start = GetTickCount();
    MSG msg;
    while (!done()) {
        // Unsigned subtraction gives the right elapsed time even when the tick count wraps between
        // the two reads.
        if (GetTickCount() - start > kPatience) return false;
        // Waits at most 100 ms, so the condition and the deadline are looked at again even when no
        // message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return true;
}

TEST(WindowTimers, FireRepeatedlyUntilKilled)
{
    timerTicks = 0;
    HWND hwnd = TimerWindow();
    ASSERT_NE(SetTimer(hwnd, 3, 10, nullptr), 0u);
    EXPECT_TRUE(PumpUntil([] { return timerTicks >= 9; })) << "three ticks of timer 3";
    EXPECT_TRUE(KillTimer(hwnd, 3));
    EXPECT_FALSE(KillTimer(hwnd, 3));
    int after = timerTicks;
    MSG msg;
    Sleep(30);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(timerTicks, after);
    DestroyWindow(hwnd);
}

TEST(WindowTimers, AreDueOnlyAfterTheirInterval)
{
    HWND hwnd = TimerWindow();
    DWORD start = GetTickCount();
    SetTimer(hwnd, 2, 50, nullptr);
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 2u);
    // 49 instead of 50 leaves a millisecond for rounding in the tick count.
    EXPECT_GE(GetTickCount() - start, 49u);
    KillTimer(hwnd, 2);
    SetTimer(hwnd, 1, 10000, nullptr);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    DestroyWindow(hwnd);
    EXPECT_FALSE(KillTimer(hwnd, 1)) << "a window's timers go with it";
}

TEST(WindowTimers, ThreadTimerCallsItsProcedure)
{
    // Static, because a lambda with captures would not convert to the plain function pointer
    // SetTimer takes.
    static std::atomic<int> calls{0};
    calls = 0;
    UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT message, UINT_PTR, DWORD) {
        if (message == WM_TIMER) ++calls;
    });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(PumpUntil([] { return calls >= 2; }));
    EXPECT_TRUE(KillTimer(nullptr, id));
}

struct Ticks {
    std::atomic<int> count{0};
    std::atomic<DWORD> firstTick{0};
    HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int target = 0;
    UINT selfKill = 0;  // when set, the callback kills its own timer at the target
    ~Ticks() { CloseHandle(reached); }
};

void CALLBACK Tick(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* ticks = reinterpret_cast<Ticks*>(user);
    if (ticks->count == 0) ticks->firstTick = GetTickCount();
    // Equality holds for one tick alone, so later periodic ticks neither set the event nor kill
    // the timer again.
    if (++ticks->count == ticks->target) {
        if (ticks->selfKill) {
            // Comes before SetEvent, so the timer is already gone when the waiting test wakes and
            // its own kill is refused.
            EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
        }
        SetEvent(ticks->reached);
    }
}

TEST(MultimediaTimers, PeriodicTimerTicksUntilKilled)
{
    Ticks ticks;
    ticks.target = 3;
    UINT id = timeSetEvent(10, 5, Tick, reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(ticks.reached, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    int after = ticks.count;
    Sleep(40);
    EXPECT_EQ(ticks.count, after) << "no callback after the kill returned";
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MultimediaTimers, OneShotFiresOnceAndNotEarly)
{
    Ticks ticks;
    ticks.target = 1;
    DWORD start = GetTickCount();
    UINT id = timeSetEvent(50, 0, Tick, reinterpret_cast<DWORD_PTR>(&ticks), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(ticks.reached, kPatience), WAIT_OBJECT_0);
    EXPECT_GE(ticks.firstTick - start, 49u);
    // Longer than the 50 ms delay, so a timer that repeated would raise the count to 2.
    Sleep(60);
    EXPECT_EQ(ticks.count, 1);
}

TEST(MultimediaTimers, CallbackMayKillItsOwnTimer)
{
    Ticks ticks;
    ticks.target = 2;
    ticks.selfKill = 1;
    UINT id = timeSetEvent(10, 0, Tick, reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC);
    EXPECT_EQ(WaitForSingleObject(ticks.reached, kPatience), WAIT_OBJECT_0);
    Sleep(40);
    EXPECT_EQ(ticks.count, 2);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MultimediaTimers, RefusesWhatItCannotDo)
{
    EXPECT_EQ(timeSetEvent(10, 0, nullptr, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(0, 0, Tick, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(10, 0, Tick, 0, 0x10), 0u);
    EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
}

}  // namespace
}  // namespace quillon::test
