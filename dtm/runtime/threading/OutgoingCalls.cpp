#include "dtm/runtime/threading/OutgoingCalls.h"

#include <deque>
#include <utility>

namespace Threading {

namespace {

struct ThreadCalls {
    unsigned holds = 0;
    bool making = false;  // the queue is being emptied further up this thread's stack
    std::deque<std::function<void()>> queued;
};

ThreadCalls& Mine()
{
    thread_local ThreadCalls calls;
    return calls;
}

// The queued calls in their order; a call made here may take and leave a lock, whose calls join
// the end of the queue instead of overtaking the rest.
void MakeQueued(ThreadCalls& calls)
{
    if (calls.making) return;
    calls.making = true;
    while (!calls.queued.empty() && calls.holds == 0) {
        std::function<void()> call = std::move(calls.queued.front());
        calls.queued.pop_front();
        try {
            call();
        } catch (...) {
            // The callers log their own failures; one that got through must not stop the rest.
        }
    }
    calls.making = false;
}

}  // namespace

void COutgoingCalls::Make(std::function<void()> call)
{
    ThreadCalls& calls = Mine();
    if (calls.holds == 0 && calls.queued.empty()) {
        call();
        return;
    }
    calls.queued.push_back(std::move(call));
    if (calls.holds == 0) MakeQueued(calls);
}

bool COutgoingCalls::IsLockHeld() { return Mine().holds > 0; }

void COutgoingCalls::Entered() { ++Mine().holds; }

void COutgoingCalls::Left()
{
    ThreadCalls& calls = Mine();
    if (calls.holds > 0) --calls.holds;
    if (calls.holds == 0 && !calls.queued.empty()) MakeQueued(calls);
}

}  // namespace Threading
