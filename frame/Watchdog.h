// Ends the process when the job outlives its time: a DTM that never returns from a call cannot be
// waited out on its own thread. The job's account goes out first.
#pragma once

#include <chrono>
#include <iosfwd>

#include "frame/JobAccount.h"
#include "platform/win32/Win32.h"

namespace frame {

class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::ostream& errors, JobAccount& account);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD Watch(void* parameter);

    std::chrono::milliseconds limit_;
    std::ostream& errors_;
    JobAccount& account_;
    HANDLE done_ = nullptr;
    HANDLE thread_ = nullptr;
};

}  // namespace frame
