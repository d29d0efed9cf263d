// A lock that one holder at a time has on a lock file, across processes. The lock goes with the
// holder's process, so a holder that dies leaves no stale lock behind (its file is taken over, and
// its note is named as stale); the lock file keeps a line about its holder for those that find the
// lock taken. The holder removes its own file when it lets go: a waiter that locked the removed file
// finds that the name now leads elsewhere and locks again, so two holders never lock two files of
// one name. A lock file is never a link, and is written only when it is the holder's own: a file
// another user left is locked as it is, read only, so that it keeps no one out who may write the
// file it guards, and is never removed (by root neither, nor from a sticky folder); only a user
// who may remove it from a folder that is not sticky replaces it with one of their own. A note is
// read within a small bound: a file another user planted may be of any size.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/win32/FileReplace.h"

class FileLock {
public:
    enum class Result { Taken, Busy, Failed, Stopped };

    FileLock() = default;
    ~FileLock();  // Release()
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of `lockFile` (created when missing, readable to all whatever the file mask),
    // trying until `wait` has passed, and writes `holder` into the file. Busy: Detail() is the
    // holder's line (its control characters escaped, as every note read); Failed: the system's
    // reason, naming the file's owner where this user may not open it. `waiting` hears the holder's
    // line once, when the lock is first found taken; a wait ends as soon as `stopped` answers true
    // (Stopped, Detail() the holder's line).
    Result Acquire(const std::string& lockFile, const std::string& holder, std::chrono::milliseconds wait,
                   const std::function<void(const std::string&)>& waiting = {},
                   const std::function<bool()>& stopped = {});
    // The same for a lock file found beside its file (LockFileOf): made, locked, checked and
    // removed in the folder found then, never through its path again.
    Result Acquire(const FileTarget& lockFile, const std::string& holder, std::chrono::milliseconds wait,
                   const std::function<void(const std::string&)>& waiting = {},
                   const std::function<bool()>& stopped = {});
    // Removes the lock file and lets go of the lock; nothing when not held.
    void Release();
    const std::string& Detail() const { return detail_; }
    bool Held() const { return fd_ >= 0; }
    // Once taken: the line of a holder that ended without letting go, found in the lock file; empty
    // when there was none.
    const std::string& Stale() const { return stale_; }

private:
    // Whether the open file is still the one the name leads to (not removed by its last holder).
    bool StillNamed(int fd) const;
    // The taken lock made the holder's: its line written, or a file this user may not write
    // replaced by one of its own where it may. False when the lock file was replaced: lock again.
    bool MakeOwn(int fd, bool writable, const std::string& holder);
    // Whether the lock file's folder is sticky (or cannot be looked at): no name in it is removed
    // but by its owner.
    bool InStickyFolder() const;
    // One open of the lock file, refused in words when it cannot be (detail_ then); -1 then.
    int Open(bool& writable);

    int fd_ = -1;
    bool own_ = false;     // the lock file is this user's: removed on release
    SharedFolder folder_;  // the lock file's folder and its name in it
    std::string name_;
    std::string detail_;
    std::string stale_;
};

// The lock file of the file the target found, in the folder found then (never followed):
// "<name>.lock" beside it, or, when the folder's file system takes no name that long, a short name
// made from the file's name, the same for every process.
FileTarget LockFileOf(const FileTarget& file);
