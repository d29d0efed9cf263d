#include "frame/MessagePump.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/win32/Win32.h"

namespace frame {

namespace {

std::atomic<DWORD> interruptedThread{0};
std::mutex interruptLock;
std::string interruptText;  // under interruptLock
// The thread's listener, called under interruptLock so that it is not gone while it is called.
struct Listening {
    DWORD thread = 0;
    std::function<void()> heard;
};
Listening listening;  // under interruptLock
thread_local int uninterrupted = 0;
// The messages the thread's waits have dispatched, nested waits' too: a wait whose look at its end
// dispatched some (a key pressed there and its effect waited for) knows that what it waits for may
// have come with them.
thread_local unsigned long dispatched = 0;

// How long a wait dispatches a queue that never empties before it looks at its end again, at
// the least.
constexpr ULONGLONG kLookAgainAfter = 10;

// The calling thread's interrupt, when it has one that its waits do not put off.
bool InterruptedHere() { return uninterrupted == 0 && interruptedThread.load() == GetCurrentThreadId(); }

// Dispatches the waiting messages until `enough` answers true after one of them; false when
// WM_QUIT came out (it is posted again). A queue that never empties (a DTM's stream of calls, a
// busy window on a slow machine) does not keep a wait from seeing its end, its interrupt or its
// time-out come.
template <class Enough>
bool DispatchWaiting(Enough enough)
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        ++dispatched;
        DispatchMessage(&msg);
        if (enough()) break;
    }
    return true;
}

template <class Done>
bool Pump(Done done, HANDLE handle, std::chrono::milliseconds timeout, bool interruptible)
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
    // How long the last look at the end took.
    ULONGLONG lookTook = 0;
    for (;;) {
        // A queue that keeps filling is left for a moment: the wait looks at its end as often as
        // it would between bursts, and its interrupt and its time-out hold within a message. A
        // look that takes long (a whole picture of a window) leaves the queue as long again, so
        // that what it waits for, which comes with the messages, is not starved by the looks.
        const ULONGLONG lookAgain = std::min(deadline, GetTickCount64() + std::max(kLookAgainAfter, lookTook));
        const auto enough = [&] { return GetTickCount64() >= lookAgain || (interruptible && InterruptedHere()); };
        if (!DispatchWaiting(enough)) return done(0);
        // An interrupt wins over what came with it: a job interrupted while an answer was on its
        // way does not go on to its next request.
        if (interruptible) ThrowIfInterrupted();
        const unsigned long before = dispatched;
        const ULONGLONG looked = GetTickCount64();
        if (done(0)) return true;
        const ULONGLONG now = GetTickCount64();
        lookTook = now - looked;
        if (now >= deadline) return false;
        // A look at the end that served the queue itself took the messages that would have woken
        // the wait below (a DTM's call that ended a method, say): the wait would sleep on an empty
        // queue until its time-out with its end already come. It looks again first.
        if (dispatched != before) continue;
        const DWORD count = handle ? 1 : 0;
        const DWORD woke = MsgWaitForMultipleObjects(count, handle ? &handle : nullptr, FALSE,
                                                     static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        if (handle && woke == WAIT_OBJECT_0) return true;
        if (woke == WAIT_FAILED) return done(0);
    }
}

}  // namespace

void ThrowIfInterrupted()
{
    if (!InterruptedHere()) return;
    const std::lock_guard<std::mutex> locked(interruptLock);
    throw JobInterrupted(interruptText);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return Pump([&](int) { return done(); }, nullptr, timeout, true);
}

void PumpWaiting()
{
    DispatchWaiting([] { return false; });
}

void InterruptWaits(DWORD threadId, const std::string& why)
{
    const std::lock_guard<std::mutex> locked(interruptLock);
    interruptText = why;
    interruptedThread.store(threadId);
    PostThreadMessage(threadId, WM_NULL, 0, 0);
    if (listening.heard && listening.thread == threadId) listening.heard();
}

InterruptListener::InterruptListener(std::function<void()> heard)
{
    const std::lock_guard<std::mutex> locked(interruptLock);
    listening = {GetCurrentThreadId(), std::move(heard)};
    if (interruptedThread.load() == listening.thread) listening.heard();
}

InterruptListener::~InterruptListener()
{
    const std::lock_guard<std::mutex> locked(interruptLock);
    listening = {};
}

bool AnyWaitsInterrupted() { return interruptedThread.load() != 0; }

UninterruptedWaits::UninterruptedWaits() { ++uninterrupted; }
UninterruptedWaits::~UninterruptedWaits() { --uninterrupted; }

bool PumpUntilSignalled(HANDLE handle, std::chrono::milliseconds timeout)
{
    // A thread's end is waited for on the way out, interrupted or not.
    return Pump([&](int) { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }, handle, timeout, false);
}

}  // namespace frame
