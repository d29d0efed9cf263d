#include "frame/Watchdog.h"

#include <cstdlib>
#include <ostream>

#include "platform/win32/Threads.h"

namespace frame {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::ostream& errors) : limit_(limit), errors_(errors)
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
        self->errors_ << "quillon-frame: the job did not finish within " << self->limit_.count() << " ms; stopping"
                      << std::endl;
        std::_Exit(1);
    }
    return 0;
}

}  // namespace frame
