/*
 * Answers questions about the kernel, the user and CPU time from POSIX calls, keeping nothing
 * between calls; a call that fails becomes FALSE, an empty string or zero.
 */
#include "platform/win32/SystemInfo.h"

#include <limits.h>
#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <sys/utsname.h>
#include <time.h>

#include <vector>

#include "platform/base/Utf8.h"

BOOL GetOsReleaseInfo(OS_RELEASE_INFO* info)
{
    struct utsname names {};
    if (!info || ::uname(&names) != 0) return FALSE;
    info->systemName = Utf8ToWide(names.sysname);
    info->release = Utf8ToWide(names.release);
    info->version = Utf8ToWide(names.version);
    info->machine = Utf8ToWide(names.machine);
    return TRUE;
}

bool IsStandardOutputTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::string UserHomeFolder()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A user without an entry gives 0 with `found` null, so both are checked. The entry's strings
    // lie in `buffer`, which is why the folder is copied out before returning.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    const std::string home = found->pw_dir;
    return home.starts_with('/') ? home : std::string();
}

std::size_t LongestPath() { return PATH_MAX - 1; }

namespace {

// Zero when the clock cannot be read.
std::chrono::nanoseconds ReadClock(clockid_t clock)
{
    timespec now{};
    if (::clock_gettime(clock, &now) != 0) return std::chrono::nanoseconds(0);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

std::chrono::nanoseconds CurrentThreadCpuTime() { return ReadClock(CLOCK_THREAD_CPUTIME_ID); }

ThreadCpuClock ThreadCpuClock::OfCurrentThread()
{
    ThreadCpuClock clock;
    // The flag, not the id, tells whether there is a clock: an id of 0 is CLOCK_REALTIME on Linux,
    // and Read would return the time of day as CPU time.
    clock.valid_ = ::pthread_getcpuclockid(::pthread_self(), &clock.id_) == 0;
    return clock;
}

std::chrono::nanoseconds ThreadCpuClock::Read() const
{
    return valid_ ? ReadClock(id_) : std::chrono::nanoseconds(0);
}
