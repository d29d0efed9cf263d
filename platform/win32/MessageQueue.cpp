/*
 * Hands each thread its messages in a fixed order: those sent from other threads first, then the
 * posted ones, then a requested quit, then due timers. The queues and timers sit in each
 * ThreadState under the kernel lock, while window procedures, timer callbacks and hooks run with
 * that lock released, so the queues may have changed once it is taken again. Posting appends to
 * the owner's queue and wakes it; sending to another thread's window queues a pointer to the
 * sender's own record and waits until the owner has answered it from GetMessageW, PeekMessageW or
 * ServeOne.
 */
#include "platform/win32/MessageQueue.h"

#include <algorithm>

#include "platform/win32/Threads.h"
#include "platform/win32/Waiter.h"
#include "platform/win32/Window.h"

using namespace quillon::win32;

namespace {

// As a window filter, -1 picks only the messages that carry no window.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// Called with the kernel lock held, which guards both the alive flag and the queue.
bool PostToThread(ThreadState& thread, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!thread.alive) return false;
    thread.posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), {}});
    thread.wake.notify_one();
    return true;
}

// The wake-mask kind of a posted message: a key, the mouse, or any other posted message.
DWORD KindOf(const MSG& m)
{
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) return QS_KEY;
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) return QS_MOUSE;
    // A WM_TIMER that was posted, not made by DueTimer, counts as both a timer and a posted
    // message, so a mask for either kind finds it.
    return (m.message == WM_TIMER ? QS_TIMER : 0) | QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}

// `kinds` of 0 lets every kind of message pass.
bool Passes(const MSG& m, HWND filter, UINT filterMin, UINT filterMax, DWORD kinds = 0)
{
    bool windowMatches = !filter || (filter == kThreadMessagesOnly ? m.hwnd == nullptr : m.hwnd == filter);
    // Two zero bounds mean no range at all. WM_QUIT passes every range, so that a loop reading
    // only some messages can still end.
    bool rangeMatches = (filterMin == 0 && filterMax == 0) || m.message == WM_QUIT ||
                        (filterMin <= m.message && m.message <= filterMax);
    return windowMatches && rangeMatches && (kinds == 0 || (KindOf(m) & kinds) != 0);
}

// kernel lock: the first due timer that passes the filter, as its WM_TIMER message; `take`
// starts its next interval.
std::optional<MSG> DueTimer(ThreadState& self, HWND filter, UINT filterMin, UINT filterMax, Clock::time_point now,
                            bool take)
{
    AssertKernelLockHeld();
    // The first due timer in list order wins, not the one that has been due longest.
    for (WindowTimer& timer : self.timers) {
        MSG m{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), GetTickCount(), {}};
        if (timer.due > now || !Passes(m, filter, filterMin, filterMax)) continue;
        // The next interval counts from now, not from the time missed: a 10 ms timer due at 100
        // and taken at 135 is due again at 145, and the ticks between give no messages of their
        // own.
        if (take) timer.due = now + std::chrono::milliseconds(timer.interval);
        return m;
    }
    return std::nullopt;
}

// kernel lock: runs one sent message on its window's (this) thread and hands the result back.
// The sender is answered also when the procedure throws (with 0); the exception goes on here.
void DeliverSent(ThreadState& self, KernelGuard& lock)
{
    AssertKernelLockHeld();
    // Its destructor answers the sender on both ways out. A throwing procedure leaves the lock
    // released, so it is taken again before the record is marked done. The record lives in the
    // sender's SendMessageW frame and may be gone once the sender has seen the answer.
    struct Answer {
        KernelGuard& lock;
        SentMessage* sent;
        ~Answer()
        {
            if (!lock.owns_lock()) lock.lock();
            sent->done = true;
            sent->sender->wake.notify_one();
        }
    } answer{lock, self.sent.front()};
    // Removed before the lock is released: a procedure that pumps messages itself would otherwise
    // be handed this same one again.
    self.sent.pop_front();
    SentMessage* sent = answer.sent;
    lock.unlock();
    LRESULT result = CallOwnWindow(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    lock.lock();
    sent->result = result;
}

// kernel lock: what GetMessage and PeekMessage return next, handling sent messages first.
bool TakeMessage(ThreadState& self, KernelGuard& lock, MSG* msg, HWND filter, UINT filterMin, UINT filterMax,
                 bool remove, DWORD kinds = 0)
{
    AssertKernelLockHeld();
    while (!self.sent.empty()) DeliverSent(self, lock);
    // Searched only after the sent messages are dealt with: delivering them releases the lock, and
    // a change to the posted queue meanwhile would invalidate an iterator found earlier.
    auto it = std::find_if(self.posted.begin(), self.posted.end(),
                           [&](const MSG& m) { return Passes(m, filter, filterMin, filterMax, kinds); });
    if (it != self.posted.end()) {
        *msg = *it;
        if (remove) self.posted.erase(it);
        return true;
    }
    // Quit comes only when no posted message passes the filter. The window and range are not asked
    // about here, only the kinds, and a look without removal leaves the request standing.
    if (self.quitRequested && (kinds == 0 || (kinds & QS_POSTMESSAGE) != 0)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(self.quitCode), 0, GetTickCount(), {}};
        if (remove) self.quitRequested = false;
        return true;
    }
    if (kinds != 0 && (kinds & QS_TIMER) == 0) return false;
    if (auto timer = DueTimer(self, filter, filterMin, filterMax, Clock::now(), remove)) {
        *msg = *timer;
        return true;
    }
    return false;
}

// Takes the kernel lock itself, so callers use it before taking theirs.
bool ValidFilter(HWND filter)
{
    if (!filter || filter == kThreadMessagesOnly) return true;
    std::lock_guard lock(KernelLock());
    return FindWindowLocked(filter) != nullptr;
}

}  // namespace

namespace quillon::win32 {

// `self` receives the message only when there is no window; otherwise it goes to the thread that
// owns the window, whichever thread posts it.
bool PostLocked(ThreadState& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    AssertKernelLockHeld();
    if (!hwnd) return PostToThread(self, nullptr, message, wParam, lParam);
    auto window = FindWindowLocked(hwnd);
    return window && PostToThread(*window->owner, hwnd, message, wParam, lParam);
}

// The message keeps the position given here, which RunGetMessageHooks records for GetMessagePos
// when the message is taken.
bool PostInputLocked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt)
{
    AssertKernelLockHeld();
    auto window = FindWindowLocked(hwnd);
    if (!window || !window->owner->alive) return false;
    window->owner->posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), pt});
    window->owner->wake.notify_one();
    return true;
}

// Does one piece of work for a thread and returns false when there was none. The lock is held on
// entry and on return, but released while a procedure or hook runs, so callers must look at shared
// state afresh afterwards.
bool ServeOne(ThreadState& self, KernelGuard& lock, Clock::time_point now)
{
    AssertKernelLockHeld();
    if (!self.sent.empty()) {
        DeliverSent(self, lock);
        return true;
    }
    // Sent messages are answered even by a thread that does not serve posted ones, since their
    // senders are waiting.
    if (!self.servesPostedMessages) return false;
    std::optional<MSG> next;
    // Messages without a window stay queued for the thread's own loop, as dispatching them here
    // would find no window to call.
    auto it = std::find_if(self.posted.begin(), self.posted.end(), [](const MSG& m) { return m.hwnd != nullptr; });
    if (it != self.posted.end()) {
        next = *it;
        self.posted.erase(it);
    } else {
        next = DueTimer(self, nullptr, 0, 0, now, true);
    }
    if (!next) return false;
    lock.unlock();
    RunGetMessageHooks(&*next, PM_REMOVE);
    DispatchMessageW(&*next);
    lock.lock();
    return true;
}

bool MessageWaiting(const ThreadState& self, DWORD wakeMask, Clock::time_point now)
{
    AssertKernelLockHeld();
    if ((wakeMask & QS_SENDMESSAGE) && !self.sent.empty()) return true;
    // Each posted message wakes for its own kind: keys left waiting (for the window that takes
    // the keyboard once a wait is over) do not wake a wait that does not ask for them.
    if ((wakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && self.quitRequested) return true;
    if (std::any_of(self.posted.begin(), self.posted.end(), [&](const MSG& m) { return (KindOf(m) & wakeMask) != 0; }))
        return true;
    // A due timer has no message in the queue until it is taken, so the timers themselves are
    // looked at.
    return (wakeMask & QS_TIMER) &&
           std::any_of(self.timers.begin(), self.timers.end(), [&](const WindowTimer& t) { return t.due <= now; });
}

// Empty when the thread has no timers; GetMessageW passes the result on as the limit of its sleep.
std::optional<Clock::time_point> NextTimerDue(const ThreadState& self)
{
    AssertKernelLockHeld();
    std::optional<Clock::time_point> next;
    for (const WindowTimer& timer : self.timers)
        if (!next || timer.due < *next) next = timer.due;
    return next;
}

}  // namespace quillon::win32

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadState& self = CurrentThread();
    std::lock_guard lock(KernelLock());
    if (PostLocked(self, hwnd, message, wParam, lParam)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(KernelLock());
    auto thread = FindThread(threadId);
    if (thread && PostToThread(*thread, nullptr, message, wParam, lParam)) return TRUE;
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadState& self = CurrentThread();
    // The owner's queue holds a bare pointer to this record, so this call must not return before
    // the record is done.
    SentMessage sent{hwnd, message, wParam, lParam, 0, false, &self};
    bool ownWindow = false;
    {
        std::lock_guard lock(KernelLock());
        auto window = FindWindowLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (window->owner.get() != &self) {
            if (!window->owner->alive) return 0;
            window->owner->sent.push_back(&sent);
            window->owner->wake.notify_one();
        } else {
            ownWindow = true;
        }
    }
    // Called after the block above has released the lock, because the procedure may itself post,
    // send or set timers, which take it.
    if (ownWindow) return CallOwnWindow(hwnd, message, wParam, lParam);
    WaitRequest request;
    // The wait asks to serve meanwhile: two threads sending to each other would otherwise each
    // wait for the other's answer.
    request.serve = true;
    request.done = &sent.done;
    Wait(request);
    return sent.result;
}

// Sets a flag and queues nothing, so messages already posted still come out first. A second call
// before the quit is taken only replaces the code.
void PostQuitMessage(int exitCode)
{
    ThreadState& self = CurrentThread();
    std::lock_guard lock(KernelLock());
    self.quitRequested = true;
    self.quitCode = exitCode;
    self.wake.notify_one();
}

// Gives -1 for a bad argument, which a loop testing only for nonzero would take for a message.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg || !ValidFilter(hwnd)) {
        SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    ThreadState& self = CurrentThread();
    self.wake.ServePump();
    {
        std::unique_lock lock(KernelLock());
        // A wake promises nothing: the new message may fail the filter, so the queue is asked
        // again after each sleep.
        while (!TakeMessage(self, lock, msg, hwnd, filterMin, filterMax, true))
            self.wake.Sleep(lock, NextTimerDue(self), true);
    }
    RunGetMessageHooks(msg, PM_REMOVE);
    // Read after the hooks have run, so a hook that rewrites the message also decides this result.
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg || !ValidFilter(hwnd)) return FALSE;
    ThreadState& self = CurrentThread();
    self.wake.ServePump();
    {
        std::unique_lock lock(KernelLock());
        // The high word holds the wanted kinds: PM_REMOVE with QS_KEY shifted up, 0x00010001,
        // gives 1 and takes keys only. Zero lets all kinds pass.
        const DWORD kinds = removeFlags >> 16;
        if (!TakeMessage(self, lock, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, kinds))
            return FALSE;
    }
    // Hooks also run for a message left in the queue, so they may see it again when it is taken.
    RunGetMessageHooks(msg, removeFlags);
    return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg) return 0;
    // A timer set with a callback carries it in lParam; the callback then runs in place of the
    // window's procedure, unless the window has gone since.
    if (msg->message == WM_TIMER && msg->lParam) {
        if (msg->hwnd && !IsWindow(msg->hwnd)) return 0;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    return msg->hwnd ? CallOwnWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    ThreadState& self = CurrentThread();
    std::lock_guard lock(KernelLock());
    if (hwnd) {
        auto window = FindWindowLocked(hwnd);
        if (!window || window->owner.get() != &self) {
            SetLastError(window ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    auto existing = std::find_if(self.timers.begin(), self.timers.end(),
                                 [&](const WindowTimer& t) { return t.hwnd == hwnd && t.id == id; });
    // Without a window, an id matching no such timer is replaced by a fresh one, so the caller
    // must keep the returned id for KillTimer. A matching id restarts that timer in place.
    if (!hwnd && existing == self.timers.end()) id = self.nextTimerId++;
    // An elapse of 0 becomes USER_TIMER_MINIMUM, so a timer is never due again at once.
    DWORD interval = std::clamp<DWORD>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
    WindowTimer timer{hwnd, id, interval, proc, Clock::now() + std::chrono::milliseconds(interval)};
    if (existing != self.timers.end())
        *existing = timer;
    else
        self.timers.push_back(timer);
    self.wake.notify_one();
    // Zero would mean failure, so a window's timer with id 0 reports 1.
    return id ? id : 1;
}

// Both window and id must match. As DueTimer makes its message only on taking, no WM_TIMER from it
// is left queued afterwards.
BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    ThreadState& self = CurrentThread();
    std::lock_guard lock(KernelLock());
    if (std::erase_if(self.timers, [&](const WindowTimer& t) { return t.hwnd == hwnd && t.id == id; })) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask)
{
    WaitRequest request;
    // The handles are resolved before any waiting, so one that cannot be fails the whole call at
    // once.
    if (!ResolveHandles(count, handles, request.objects)) return WAIT_FAILED;
    request.waitAll = waitAll != FALSE;
    request.deadline = DeadlineAfter(milliseconds);
    request.wakeMask = wakeMask;
    return Wait(request);
}
