#include "frame/Watchdog.h"

#include <cstdlib>
#include <ostream>

#include "platform/win32/Threads.h"

namespace frame {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::ostream& errors, JobAccount& account)
    : limit_(limit), errors_(errors), account_(account)
{
    done_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &Watchdog::Watch, this, 0, nullptr);
}

Watchdog::~Watchdog()
{
    SetEvent(done_);
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    CloseHandle(done_);
}

DWORD Watchdog::Watch(void* parameter)
{
    auto* self = static_cast<Watchdog*>(parameter);
    if (WaitForSingleObject(self->done_, static_cast<DWORD>(self->limit_.count())) == WAIT_TIMEOUT) {
        self->errors_ << "quillon-frame: the job did not finish within " << self->limit_.count()
                      << " ms (--job-timeout); stopping" << std::endl;
        // The job's thread is stuck in the DTM: nothing more is saved, and what it did is said.
        self->account_.Stopped();
        self->errors_ << "the job's account:\n";
        for (const std::string& line : self->account_.Lines()) self->errors_ << "  " << line << "\n";
        self->errors_.flush();
        std::_Exit(1);
    }
    return 0;
}

}  // namespace frame
