// A lock that one holder at a time has on a lock file, across processes. The lock goes with the
// holder's process, so a holder that dies leaves no stale lock behind (its file is taken over);
// the lock file keeps a line about its holder for those that find the lock taken. The holder
// removes the file when it lets go: a waiter that locked the removed file finds that the name now
// leads elsewhere and locks again, so two holders never lock two files of one name.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class FileLock {
public:
    enum class Result { Taken, Busy, Failed };

    FileLock() = default;
    ~FileLock();  // Release()
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of `lockFile` (created when missing), trying until `wait` has passed, and
    // writes `holder` into the file. Busy: Detail() is the holder's line; Failed: the system's reason.
    // `waiting` hears the holder's line once, when the lock is first found taken.
    Result Acquire(const std::string& lockFile, const std::string& holder, std::chrono::milliseconds wait,
                   const std::function<void(const std::string&)>& waiting = {});
    // Removes the lock file and lets go of the lock; nothing when not held.
    void Release();
    const std::string& Detail() const { return detail_; }
    bool Held() const { return fd_ >= 0; }

private:
    // Whether the open file is still the one the name leads to (not removed by its last holder).
    bool StillNamed(int fd, const std::string& lockFile) const;

    int fd_ = -1;
    std::string file_;
    std::string detail_;
};
