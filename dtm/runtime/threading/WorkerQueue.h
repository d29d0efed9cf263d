// A queue of items served one at a time, in order, by one worker thread that calls a member
// function of the owner for each item.
//
// States: not started -> running (paused while the worker waits for Resume) -> stopping
// (pushes refused, the list drains) -> stopped (may be started again). Lock order: state lock
// before list lock; the handler runs outside both, so it may push further items.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <stdexcept>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/Event.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/runtime/threading/PredicateBase.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/threading/ThreadInfo.h"
#include "dtm/runtime/threading/ThreadRunner.h"
#include "platform/com/Apartment.h"

namespace Threading {

// The COM apartment that a worker thread enters.
enum WorkerApartment { kNoApartment = 0, kSingleThreadedApartment = 1, kMultithreadedApartment = 2 };

template <class Owner, class Item>
class CWorkerQueue {
public:
    // The queue owns its items: each goes after its handler returns, or when it is removed.
    explicit CWorkerQueue(int apartment)
        : quit_(true, false), work_(true, false), pause_(false, false), resume_(false, false), apartment_(apartment)
    {
    }
    CWorkerQueue(const CWorkerQueue&) = delete;
    CWorkerQueue& operator=(const CWorkerQueue&) = delete;
    // Stops a queue that still runs, so that the worker never outlives the queue.
    virtual ~CWorkerQueue()
    {
        if (IsStarted()) Stop(false);
    }

    // Starts the worker once; throws std::runtime_error when no thread can be created.
    template <class Result>
    void Start(Owner* owner, Result (Owner::*handler)(Item*))
    {
        CAutoLock state(state_);
        if (thread_.IsValid()) return;
        owner_ = owner;
        handler_ = [handler](Owner* o, Item* item) { (o->*handler)(item); };
        thread_ = CThreadRunner<CWorkerQueue>::Run(this, &CWorkerQueue::ThreadProc);
        if (!thread_.IsValid()) throw std::runtime_error("CWorkerQueue: Thread creation failed!");
        running_ = true;
        paused_ = false;
    }

    bool IsStarted()
    {
        CAutoLock state(state_);
        return thread_.IsValid();
    }

    // Whether the caller is the worker itself (which must not stop its own queue).
    bool IsWorkerThread()
    {
        CAutoLock state(state_);
        return thread_.IsValid() && thread_.GetId() == ::GetCurrentThreadId();
    }

    // Takes the item and returns true; false while the worker does not run or is stopping (and
    // for no item), when the item is not taken: the caller's pointer still holds it.
    bool PushFront(std::unique_ptr<Item>&& item) { return Push(item, true); }
    bool PushBack(std::unique_ptr<Item>&& item) { return Push(item, false); }

    // The head item (null for an empty list); used by the worker.
    virtual std::unique_ptr<Item> PopFront()
    {
        CAutoLock state(state_);
        if (!thread_.IsValid()) return nullptr;
        CAutoLock list(list_);
        return TakeHead();  // also resets the work event after a wake-up that found nothing
    }

    // For a handler that serves the items queued after its own in the same go: the head item when
    // the predicate accepts it, the worker runs and no pause is asked for; null otherwise (the
    // worker then takes the next item itself). A pause thus still comes after the item in hand.
    std::unique_ptr<Item> PopNextFor(const CPredicateBase<Item>& accept)
    {
        CAutoLock state(state_);
        if (!thread_.IsValid() || !running_ || pauseAsked_) return nullptr;
        CAutoLock list(list_);
        if (items_.empty() || !accept(items_.front().get())) return nullptr;
        return TakeHead();
    }

    // Removes (and deletes) every queued item that the predicate matches, keeping the order of
    // the rest; the item in hand is no longer queued. Returns the number removed.
    unsigned int RemoveIf(const CPredicateBase<Item>& predicate)
    {
        CAutoLock list(list_);
        unsigned int removed = 0;
        for (auto it = items_.begin(); it != items_.end();) {
            if (predicate(it->get())) {
                it = items_.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

    // Whether the predicate matches a queued item (the item in hand is no longer queued).
    bool AnyOf(const CPredicateBase<Item>& predicate)
    {
        CAutoLock list(list_);
        for (const auto& item : items_)
            if (predicate(item.get())) return true;
        return false;
    }

    std::size_t Size()
    {
        CAutoLock list(list_);
        return items_.size();
    }

    // The worker finishes the item in hand and then waits for Resume (or for the wake-up of a
    // push into an empty queue, or Stop).
    void Pause()
    {
        CAutoLock state(state_);
        resume_.Reset();
        pause_.Set();
        pauseAsked_ = true;
    }
    void Resume()
    {
        CAutoLock state(state_);
        pause_.Reset();
        resume_.Set();
        pauseAsked_ = false;
    }
    // True while the worker waits in a pause.
    bool IsPaused()
    {
        CAutoLock state(state_);
        return paused_;
    }

    // Refuses further pushes, lets the worker handle every queued item and waits for its end,
    // pumping the calling thread's messages when asked. Must not be called by the handler.
    void Stop(bool pumpMessages)
    {
        ThreadInfo worker;
        {
            CAutoLock state(state_);
            if (thread_.IsValid()) {
                if (thread_.GetId() == ::GetCurrentThreadId())
                    throw std::logic_error("CWorkerQueue: Stop called on the worker thread");
                running_ = false;
                worker = thread_;
            }
        }
        if (worker.IsValid()) {
            Wake();
            quit_.Set();
            if (pumpMessages)
                WaitForObjectWithMessageLoop(worker.GetHandle(), INFINITE);
            else
                ::WaitForSingleObject(worker.GetHandle(), INFINITE);
            quit_.Reset();
        }
        CAutoLock state(state_);
        if (worker.IsValid() && thread_.GetHandle() == worker.GetHandle()) thread_.Close();
        handler_ = nullptr;
    }

private:
    // List lock held: the head item (null for an empty list); the work event is reset once the
    // list is empty.
    std::unique_ptr<Item> TakeHead()
    {
        std::unique_ptr<Item> item;
        if (!items_.empty()) {
            item = std::move(items_.front());
            items_.pop_front();
        }
        if (items_.empty()) work_.Reset();
        return item;
    }

    bool Push(std::unique_ptr<Item>& item, bool front)
    {
        if (!item) return false;
        CAutoLock state(state_);
        if (!thread_.IsValid() || !running_) return false;
        bool first = false;
        {
            CAutoLock list(list_);
            if (front)
                items_.push_front(std::move(item));
            else
                items_.push_back(std::move(item));
            first = items_.size() == 1;
        }
        state.Unlock();
        if (first) Wake();
        return true;
    }

    void Wake()
    {
        Resume();
        work_.Set();
    }

    unsigned ThreadProc()
    {
        const bool entered = EnterApartment();
        const HANDLE events[] = {pause_.GetHandle(), work_.GetHandle(), quit_.GetHandle()};
        for (;;) {
            DWORD signalled = ::WaitForMultipleObjects(3, events, FALSE, INFINITE);
            if (signalled == WAIT_OBJECT_0)
                WaitWhilePaused();
            else if (signalled == WAIT_OBJECT_0 + 1)
                ServeOne();
            else
                break;  // quit, or a failed wait that would otherwise spin
        }
        if (entered) ::CoUninitialize();
        return 0;
    }

    bool EnterApartment()
    {
        if (apartment_ == kSingleThreadedApartment) return SUCCEEDED(::CoInitialize(nullptr));
        if (apartment_ == kMultithreadedApartment) return SUCCEEDED(::CoInitializeEx(nullptr, 0));
        return false;
    }

    void WaitWhilePaused()
    {
        SetPaused(true);
        // A stop under way also ends the pause (a Pause may come after its wake-up): the
        // worker must drain the list and end, or Stop would wait for it forever.
        const HANDLE events[] = {resume_.GetHandle(), quit_.GetHandle()};
        ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
        SetPaused(false);
    }

    void SetPaused(bool paused)
    {
        CAutoLock state(state_);
        paused_ = paused;
    }

    void ServeOne()
    {
        const std::unique_ptr<Item> item = PopFront();
        if (!item) return;
        try {
            handler_(owner_, item.get());
        } catch (...) {
            // Handlers catch their own errors; one that escapes must not end the worker.
            LogCaughtException(LOG_LEVEL_ERROR);
        }
    }

    std::list<std::unique_ptr<Item>> items_;
    Owner* owner_ = nullptr;
    std::function<void(Owner*, Item*)> handler_;
    CCriticalSection list_;
    CCriticalSection state_;
    ThreadInfo thread_;
    CEvent quit_;
    CEvent work_;
    CEvent pause_;
    CEvent resume_;
    bool running_ = false;
    bool paused_ = false;
    bool pauseAsked_ = false;  // from Pause until Resume
    const int apartment_;
};

}  // namespace Threading
