#include "dtm/runtime/threading/MessageLoopLock.h"

#include <algorithm>
#include <vector>

#include "dtm/runtime/threading/MessageLoop.h"
#include "platform/win32/Threads.h"

namespace Threading {

namespace {

// The locks the thread holds; an owner that ends holding one gives it up as it ends.
struct HeldLocks {
    std::vector<CMessageLoopLock*> locks;
    ~HeldLocks()
    {
        for (CMessageLoopLock* lock : locks) lock->Abandon();
    }
};

std::vector<CMessageLoopLock*>& Held()
{
    thread_local HeldLocks held;
    return held.locks;
}

void Forget(CMessageLoopLock* lock)
{
    std::vector<CMessageLoopLock*>& held = Held();
    const auto found = std::find(held.rbegin(), held.rend(), lock);
    if (found != held.rend()) held.erase(std::next(found).base());
}

}  // namespace

CMessageLoopLock::CMessageLoopLock() : released_(false, false) {}

CMessageLoopLock::~CMessageLoopLock()
{
    if (owner_.load() == ::GetCurrentThreadId()) Forget(this);
}

bool CMessageLoopLock::TryTake(DWORD self)
{
    DWORD expected = 0;
    if (!owner_.compare_exchange_strong(expected, self)) return false;
    depth_ = 1;
    Held().push_back(this);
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
        // Counted before the second try: a Leave after it sees the waiter and sets the event.
        ++waiters_;
        const bool taken = TryTake(self);
        if (!taken) {
            const HANDLE released = released_.GetHandle();
            if (!WaitForObjectWithMessageLoop(released, INFINITE) && !released) ::Sleep(1);
        }
        --waiters_;
        if (taken) return;
    }
}

void CMessageLoopLock::Leave()
{
    if (owner_.load() != ::GetCurrentThreadId() || --depth_ > 0) return;
    Forget(this);
    owner_.store(0);
    if (waiters_.load() > 0) released_.Set();
}

void CMessageLoopLock::Abandon()
{
    depth_ = 0;
    owner_.store(0);
    if (waiters_.load() > 0) released_.Set();
}

}  // namespace Threading
