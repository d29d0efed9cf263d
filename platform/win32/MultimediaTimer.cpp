/*
 * Keeps a table of timers and runs their callbacks one after another on a single detached thread.
 * Set adds an entry and wakes that thread, Run waits for the entry with the earliest due time and
 * calls it with the mutex released, and Kill removes an entry. One mutex guards all the state, and
 * one condition variable announces both changes of the table and the end of a callback.
 */
#include "platform/win32/MultimediaTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/ProcessLifetime.h"

namespace {

using Clock = std::chrono::steady_clock;

// One thread runs every multimedia timer's callback, in order of due time.
class TimerService {
public:
    UINT Set(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, bool periodic)
    {
        std::lock_guard lock(lock_);
        // The first timer starts the thread, which blocks on lock_ until this call has entered the
        // timer.
        if (!started_) {
            std::thread([this] { Run(); }).detach();
            started_ = true;
        }
        UINT id = nextId_++;
        // 0 means failure to callers, so the counter skips it when it wraps.
        if (nextId_ == 0) nextId_ = 1;
        auto period = std::chrono::milliseconds(delay);
        timers_[id] = Timer{Clock::now() + period, period, periodic, callback, user};
        changed_.notify_all();
        return id;
    }

    MMRESULT Kill(UINT id)
    {
        if (id == 0) return MMSYSERR_INVALPARAM;
        std::unique_lock lock(lock_);
        bool known = timers_.erase(id) != 0;
        // A one-shot timer has left the table before its callback runs; running_ still identifies
        // it then.
        if (!known && running_ != id) return MMSYSERR_INVALPARAM;
        // The timer thread must not wait here: it would wait for the callback it is itself inside.
        if (std::this_thread::get_id() != threadId_) changed_.wait(lock, [&] { return running_ != id; });
        return TIMERR_NOERROR;
    }

private:
    struct Timer {
        Clock::time_point due;
        Clock::duration period;
        bool periodic;
        LPTIMECALLBACK callback;
        DWORD_PTR user;
    };

    void Run()
    {
        std::unique_lock lock(lock_);
        threadId_ = std::this_thread::get_id();
        for (;;) {
            if (timers_.empty()) {
                changed_.wait(lock);
                continue;
            }
            auto next = timers_.begin();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (it->second.due < next->second.due) next = it;
            Clock::time_point now = Clock::now();
            if (Clock::time_point due = next->second.due; now < due) {
                changed_.wait_until(lock, due);  // a copy: the timer may go while we wait
                continue;
            }
            UINT id = next->first;
            Timer timer = next->second;
            if (timer.periodic) {
                // Keep the rate; after a long stall start afresh instead of firing a burst.
                next->second.due += timer.period;
                // With period 10 and due 100, a look at 105 gives 110; a look at 150 gives 160.
                if (next->second.due < now) next->second.due = now + timer.period;
            } else {
                timers_.erase(next);
            }
            running_ = id;
            // Unlocked, so that the callback may itself set or kill timers.
            lock.unlock();
            timer.callback(id, 0, timer.user, 0, 0);
            lock.lock();
            running_ = 0;
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::map<UINT, Timer> timers_;
    UINT nextId_ = 1;
    UINT running_ = 0;  // the timer whose callback runs now
    bool started_ = false;
    std::thread::id threadId_;
};

TimerService& Service()
{
    static auto& service = quillon::ProcessLifetime<TimerService>("its thread runs until the process ends");
    return service;
}

}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    // TIME_KILL_SYNCHRONOUS is accepted but not passed on, as Kill waits with or without it.
    if (!callback || delay == 0 || (flags & ~(TIME_PERIODIC | TIME_KILL_SYNCHRONOUS)) != 0) return 0;
    return Service().Set(delay, callback, user, (flags & TIME_PERIODIC) != 0);
}

MMRESULT timeKillEvent(UINT timerId) { return Service().Kill(timerId); }
