// A lock that one holder at a time has on a lock file, across processes. The lock goes with the
// holder's process, so a holder that dies leaves no stale lock behind; the lock file keeps a line
// about its holder for those that find the lock taken. The file itself stays (removing it would
// let two holders lock two different files of one name).
#pragma once

#include <chrono>
#include <string>

class FileLock {
public:
    enum class Result { Taken, Busy, Failed };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of `lockFile` (created when missing), trying until `wait` has passed, and
    // writes `holder` into the file. Busy: Detail() is the holder's line; Failed: the system's reason.
    Result Acquire(const std::string& lockFile, const std::string& holder, std::chrono::milliseconds wait);
    const std::string& Detail() const { return detail_; }
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string detail_;
};
