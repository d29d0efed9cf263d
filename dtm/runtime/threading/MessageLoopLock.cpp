#include "dtm/runtime/threading/MessageLoopLock.h"

#include "dtm/runtime/threading/MessageLoop.h"
#include "platform/win32/Threads.h"

namespace Threading {

CMessageLoopLock::~CMessageLoopLock()
{
    if (const HANDLE released = released_.load()) ::CloseHandle(released);
}

HANDLE CMessageLoopLock::Released()
{
    if (const HANDLE made = released_.load()) return made;
    HANDLE made = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE expected = nullptr;
    if (made && !released_.compare_exchange_strong(expected, made)) {
        ::CloseHandle(made);  // another waiter made it first
        return expected;
    }
    return made;
}

void CMessageLoopLock::WakeWaiter()
{
    // A waiter makes the event before it counts itself: one is counted, so the event is made.
    if (waiters_.load() > 0)
        if (const HANDLE released = released_.load()) ::SetEvent(released);
}

bool CMessageLoopLock::TryTake(DWORD self)
{
    DWORD expected = 0;
    if (!owner_.compare_exchange_strong(expected, self)) return false;
    depth_ = 1;
    return true;
}

void CMessageLoopLock::Enter()
{
    const DWORD self = ::GetCurrentThreadId();
    if (owner_.load() == self) {
        ++depth_;
        return;
    }
    while (!TryTake(self)) {
        const HANDLE released = Released();
        // Counted before the second try: a Leave after it sees the waiter and sets the event.
        ++waiters_;
        const bool taken = TryTake(self);
        if (!taken && !WaitForObjectWithMessageLoop(released, INFINITE) && !released) ::Sleep(1);
        --waiters_;
        if (taken) return;
    }
}

void CMessageLoopLock::Leave()
{
    if (owner_.load() != ::GetCurrentThreadId() || --depth_ > 0) return;
    owner_.store(0);
    WakeWaiter();
}

}  // namespace Threading
