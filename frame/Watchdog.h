// Ends the process when the job outlives its time: a DTM that never returns from a call cannot be
// waited out on its own thread. The job's account goes out first. An interrupt (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) stops the job as a failed step does: the channel's gate closes at once, so the
// device is asked for nothing more, its waits for the DTM end, it lets go of the DTM and says its
// account; a job that does not stop within a grace time (or a second interrupt) is ended as one
// that outlived its time. A second interrupt during a device method's abort still waits for the
// device's answer to the abort's request that puts it back (the current released, the calibration
// ended), not for the rest of the abort. A device method cancelled by the interrupt has its abort served to its
// end before the grace begins, however long the abort's own steps take (up to the longest any
// abort takes, against one that hangs). A job that outlives its time inside a device method is stopped as an
// interrupt stops it, so that the method's abort puts the device back. Neither the interrupt nor
// the end waits on the job's thread: they take only the account's and the gate's short locks, and
// the end removes the temporary file of a save under way. Once the account is being said, and
// after the job up to the process's end, a signal changes nothing the job did: the process ends
// with the status of the account it said, and one whose end outlives the grace time after such a
// signal is ended with that status.
#pragma once

#include <atomic>
#include <chrono>
#include <iosfwd>
#include <string>

#include "frame/JobAccount.h"
#include "platform/win32/Win32.h"

namespace frame {

class Watchdog {
public:
    // No limit of time: only an interrupt stops the job (the window's).
    static constexpr std::chrono::milliseconds kNoLimit{INFINITE};

    // Watches the calling thread's job, which reaches the device only through the account's gate.
    // The account it says is headed as the job heads its own.
    Watchdog(std::chrono::milliseconds limit, std::ostream& errors, JobAccount& account,
             std::string heading = "the job's account:");
    // Once it returns, no interrupt reaches the watchdog, the account or the gate any more; the
    // signals stay caught until the process ends, and only end a process's end that hangs.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The job interrupted by the named signal (from any thread).
    void Interrupt(const char* signal);
    // The exit status the job decided with its account: a process ended after a signal that came
    // once the account was said ends with it.
    void JobEnds(int exitStatus) const;
    // The job ends now, as at a second interrupt: its account is said from what it recorded, and
    // nothing more is saved (the window closed again while it ended a device method).
    [[noreturn]] void EndNow(const std::string& why) { StopNow(why); }

private:
    static DWORD Watch(void* parameter);
    // The job's account said and the process ended.
    [[noreturn]] void StopNow(const std::string& why);
    // Waits while a device method's abort is served after an interrupt, up to the longest an abort
    // takes (and the job's time left); true when the job ended meanwhile.
    bool ServeAbort(DWORD left) const;
    // Waits while the running method's abort has yet to have the answer that puts the device back,
    // up to the longest an abort takes (against one that hangs).
    void AwaitPutBack() const;
    // The job outlived its time: it ends now, or once a running method has ended (within the grace).
    void OutOfTime(const std::string& why);

    std::chrono::milliseconds limit_;
    std::ostream& errors_;
    JobAccount& account_;
    const std::string heading_;
    DWORD jobThread_ = 0;
    HANDLE done_ = nullptr;
    HANDLE interrupted_ = nullptr;
    HANDLE thread_ = nullptr;
    std::atomic<const char*> signal_{nullptr};
    std::atomic<bool> stopping_{false};
};

}  // namespace frame
