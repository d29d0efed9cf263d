// What the platform keeps for each thread that uses it: its id, its message queue (posted and
// sent messages, window timers, the quit request), the mutexes it owns and its COM state.
// Internal to the platform library; fields marked "kernel lock" are read and written under
// KernelLock(), the others only by the thread itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win32/KernelObject.h"
#include "platform/win32/Messages.h"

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

struct ThreadState {
    DWORD id = 0;
    std::condition_variable_any wake;  // notified on anything this thread may be waiting for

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
