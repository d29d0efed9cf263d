// What the running system says about itself: the kernel's name, release, build text and the
// machine's architecture (in place of the Windows version and system-information records).
#pragma once

#include <time.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/win32/Win32Types.h"

struct OS_RELEASE_INFO {
    std::wstring systemName;  // "Linux"
    std::wstring release;     // "6.1.0-18-amd64"
    std::wstring version;     // the kernel's build text
    std::wstring machine;     // "x86_64", "aarch64", "i686", ...
};

// FALSE when the system cannot tell.
BOOL GetOsReleaseInfo(OS_RELEASE_INFO* info);

// Whether the process's standard output is a terminal (a person watching it) rather than a file
// or a pipe.
bool IsStandardOutputTerminal();
// The home folder the system's user database gives the process's user (the one HOME names when the
// environment is the user's own); empty when the database names no absolute folder.
std::string UserHomeFolder();
// The most bytes of a path the system takes, its terminating NUL not counted.
std::size_t LongestPath();
// The CPU time the calling thread has used so far (in place of GetThreadTimes on the current
// thread).
std::chrono::nanoseconds CurrentThreadCpuTime();

// A clock of one thread's CPU time that other threads may read while that thread runs (in place
// of GetThreadTimes on another thread's handle). Read it only while the thread runs: the id of an
// ended thread may be taken by another.
class ThreadCpuClock {
public:
    ThreadCpuClock() = default;
    static ThreadCpuClock OfCurrentThread();
    // Zero for a clock of no thread.
    std::chrono::nanoseconds Read() const;

private:
    clockid_t id_{};
    bool valid_ = false;
};
