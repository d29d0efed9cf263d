#include "dtm/runtime/threading/OutgoingCalls.h"

#include <deque>
#include <utility>

#include "dtm/runtime/logging/Check.h"
#include "dtm/runtime/logging/RuntimeLog.h"

namespace Threading {

namespace {

using Queue = std::deque<std::function<void()>>;

// The thread's record. Only plain values are thread-local, so that nothing of it is destroyed
// before the thread's last destructor ran: the queue lives on the heap, and the thread's end
// (QueueEnd) frees it; a queue that a later destructor needs is made again and freed as soon as
// it is empty.
thread_local unsigned t_holds = 0;
thread_local bool t_making = false;  // the queue is being emptied further up this thread's stack
thread_local bool t_ended = false;   // the thread's end has freed its queue
thread_local Queue* t_queued = nullptr;

// Frees the queue at the thread's end, unless a hold still waits for it (then its last leave
// frees it).
struct QueueEnd {
    ~QueueEnd()
    {
        t_ended = true;
        if (t_holds == 0 && !t_making) {
            delete t_queued;
            t_queued = nullptr;
        }
    }
};

Queue& Queued()
{
    if (!t_queued) {
        t_queued = new Queue;
        if (!t_ended) {
            thread_local QueueEnd end;  // made with the thread's first queue, so it goes after it
            (void)end;
        }
    }
    return *t_queued;
}

void MakeNow(const std::function<void()>& call) noexcept
{
    try {
        call();
    } catch (...) {
        // The callers log their own failures; one that got through is logged here, and must not
        // stop the calls after it nor reach a caller that took the call as made.
        LogCaughtException(LOG_LEVEL_ERROR);
    }
}

// The queued calls in their order; a call made here may take and leave a lock, whose calls join
// the end of the queue instead of overtaking the rest.
void MakeQueued()
{
    if (t_making) return;
    t_making = true;
    while (t_holds == 0 && t_queued && !t_queued->empty()) {
        std::function<void()> call = std::move(t_queued->front());
        t_queued->pop_front();
        MakeNow(call);
    }
    t_making = false;
    if (t_ended && t_holds == 0 && t_queued && t_queued->empty()) {
        delete t_queued;
        t_queued = nullptr;
    }
}

}  // namespace

void COutgoingCalls::Make(std::function<void()> call)
{
    if (t_holds == 0 && (!t_queued || t_queued->empty())) {
        MakeNow(call);
        return;
    }
    Queued().push_back(std::move(call));
    if (t_holds == 0) MakeQueued();
}

bool COutgoingCalls::IsLockHeld() { return t_holds > 0; }

void COutgoingCalls::Entered() { ++t_holds; }

void COutgoingCalls::Left()
{
    QUILLON_CHECK(t_holds > 0, return);
    if (--t_holds == 0 && t_queued && !t_queued->empty()) MakeQueued();
}

}  // namespace Threading
