// What the platform keeps for each thread that uses it: its id, its message queue (posted and
// sent messages, window timers, the quit request), the mutexes it owns and its COM state.
// Internal to the platform library; fields marked "kernel lock" are read and written under
// KernelLock(), the others only by the thread itself.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win32/KernelObject.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Parker.h"

namespace quillon::com {
class Apartment;
}

namespace quillon::win32 {

using Clock = std::chrono::steady_clock;

// A message sent from another thread; the sender waits until `done`.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    ThreadState* sender = nullptr;
};

struct WindowTimer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    DWORD interval = 0;
    TIMERPROC proc = nullptr;
    Clock::time_point due;
};

// What a thread's waits may sleep in besides their parker: the thread that runs the
// user interface sleeps in the toolkit's event dispatcher, so that one wait serves the toolkit's
// events and the thread's messages alike and no one polls.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Any thread, kernel lock held: ends the pump's current sleep, or its next one at once.
    virtual void WakeUp() = 0;
    // The pump's own thread, kernel lock not held: handles the toolkit's waiting events, then
    // sleeps until another one arrives, WakeUp is called or `until` has passed (no limit: none).
    virtual void Sleep(std::optional<Clock::time_point> until) = 0;
};

// How a thread is woken while it waits: its parker, and the event pump when the thread has one.
// Every wait of the platform (object waits, sent messages, proxied COM calls, GetMessage) sleeps
// here, and a device transaction crosses threads through here many times; a condition variable
// took a lock of its own and a reference count on each wait and wake-up, so the waits sleep in a
// parker on a futex instead, which costs one system call each way and nothing when nobody sleeps.
// A wake-up tells the thread only to look again: every caller of Sleep re-checks what it waits
// for under the kernel lock, so one still pending when a sleep ends is forgotten there.
class ThreadWake {
public:
    // kernel lock
    void notify_one()
    {
        if (parker_.Notify()) WakeAfterUnlock(parker_.Word());
        if (pump_) pump_->WakeUp();
    }
    // kernel lock held on entry and exit (released while asleep). `pump`: the event pump may run
    // meanwhile (only the waits that serve the thread's messages let it, as they may run the
    // thread's window procedures). Returns on a notification, at `until` (no limit: none), or
    // without cause; the caller re-checks its condition under the lock in every case.
    void Sleep(KernelGuard& lock, std::optional<Clock::time_point> until, bool pump);
    // The thread itself, kernel lock not held: lets the pump handle what the toolkit has waiting.
    void ServePump();
    // kernel lock, the thread itself: installs or removes its pump.
    void SetPump(EventPump* pump) { pump_ = pump; }
    bool HasPump() const { return pump_ != nullptr; }

private:
    Parker parker_;
    EventPump* pump_ = nullptr;  // kernel lock
};

struct HookRecord;

struct ThreadState {
    DWORD id = 0;
    ThreadWake wake;  // notified on anything this thread may be waiting for

    // kernel lock
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<SentMessage*> sent;
    std::vector<WindowTimer> timers;
    UINT_PTR nextTimerId = 0x7FFF0000;
    bool quitRequested = false;
    int quitCode = 0;
    std::vector<std::weak_ptr<MutexObject>> ownedMutexes;
    // While true, waits that serve the queue also dispatch posted window messages and timers
    // (the thread is a single-threaded apartment); sent messages are always served.
    bool servesPostedMessages = false;

    // the thread itself
    std::shared_ptr<com::Apartment> apartment;
    int comInitCount = 0;
    GUID logicalThreadId{};
    // WH_GETMESSAGE hooks, the newest first.
    std::vector<std::shared_ptr<HookRecord>> getMessageHooks;
    // The last message that GetMessage or PeekMessage returned: its time and cursor position.
    DWORD lastMessageTime = 0;
    POINT lastMessagePos;
};

// The calling thread's state, made on first use.
ThreadState& CurrentThread();
// kernel lock: a living thread by id, or null.
std::shared_ptr<ThreadState> FindThread(DWORD id);
// A state for a thread about to be started (registered at once, so that messages may be posted
// to it before it runs), and its adoption by that thread.
std::shared_ptr<ThreadState> NewThreadState();
void AdoptThreadState(std::shared_ptr<ThreadState> state);
// kernel lock: a state whose thread never started.
void DiscardThreadState(ThreadState& state);
// The end of the calling thread: its apartment is left, pending senders are released, its
// mutexes are abandoned and its windows dropped. Runs once; later calls do nothing.
void EndCurrentThread();
// The apartment layer's part of a thread's end.
void SetComThreadEndHook(void (*hook)(ThreadState&));

// kernel lock: the windows of an ending thread are dropped without messages (in Messages.cpp).
void DropThreadWindows(ThreadState& thread);

}  // namespace quillon::win32
