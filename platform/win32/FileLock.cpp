#include "platform/win32/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/base/PrintableText.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/PathWalk.h"

namespace {

// The most of a lock file that is read: a note is a line or two, and a file another user planted
// in its place may be of any size.
constexpr std::size_t kNoteBound = 4096;

std::string Contents(int fd)
{
    std::string text(kNoteBound, '\0');
    std::size_t read = 0;
    while (read < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + read, text.size() - read, static_cast<off_t>(read));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        read += static_cast<std::size_t>(n);
    }
    text.resize(read);
    return text;
}

// The lock file's note: the holder's line, and the process that wrote it ("pid N"), by which those
// that find the lock taken tell a note its holder left behind.
constexpr char kProcessLine[] = "pid ";

struct Note {
    std::string holder;
    pid_t process = 0;  // 0: not said
    bool ours = false;  // the whole text is a holder's note: its line and "pid N", nothing else
};

bool Digits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The holder's line is shown as text from another user is: its control characters escaped.
Note NoteIn(const std::string& text)
{
    Note note;
    const std::size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    while (!line.empty() && line.back() == '\0') line.pop_back();
    note.holder = PrintableText(line);
    if (end == std::string::npos) return note;
    const std::string rest = text.substr(end + 1);
    if (rest.starts_with(kProcessLine)) note.process = static_cast<pid_t>(std::atol(rest.c_str() + 4));
    const std::size_t lineEnd = rest.find('\n');
    note.ours = !line.empty() && line.find('\0') == std::string::npos && rest.starts_with(kProcessLine) &&
                lineEnd == rest.size() - 1 && Digits(rest.substr(4, lineEnd - 4));
    return note;
}

bool Alive(pid_t process) { return ::kill(process, 0) == 0 || errno == EPERM; }

// Who holds the lock, as its note says; a note whose writer has ended is named as stale (the lock
// was taken over by a holder that could not write its own).
std::string HolderOf(int fd)
{
    const Note note = NoteIn(Contents(fd));
    if (note.process == 0 || Alive(note.process)) return note.holder;
    return "another job (the lock file still names " + (note.holder.empty() ? "a job" : note.holder) +
           ", which has ended: that note is stale)";
}

// What sits in the lock's place when it is no lock file ("a socket"); empty when it is a file.
std::string WhatIsAt(mode_t mode)
{
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "no regular file";
}

std::string NotALockFile(const std::string& what)
{
    return "the lock's place holds " + what + ", not a lock file; nothing is locked or written there";
}

std::string OpenRefusal(int folder, const std::string& name, int error)
{
    const std::string cause = " (" + std::string(std::strerror(error)) + ")";
    if (error == ELOOP) return "it is a symbolic link, and a lock file is never followed";
    struct stat info {};
    const bool there = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && !WhatIsAt(info.st_mode).empty()) return NotALockFile(WhatIsAt(info.st_mode));
    switch (error) {
    case EACCES:
        if (!there) return "this user may not make the lock file in its folder" + cause;
        // A lock file of an older version, or one left under a file mask that shuts out others.
        return "it belongs to " + UserNameOf(info.st_uid) + " and this user may not read it" + cause +
               "; once no job of that user uses the file it guards, that user (or one who may " +
               "remove files from its folder) removes it, or makes it readable to all";
    case EROFS: return "its folder is on a read-only file system, where no lock file can be made" + cause;
    case ENOSPC:
    case EDQUOT: return "there is no room left to make the lock file" + cause;
    case ENOENT: return "its folder is not there" + cause;
    default: return "the lock file cannot be opened or made" + cause;
    }
}

// A lock file this user makes is readable to all whatever the process's file mask, so that every
// user who may write the file it guards can lock it after a job that was killed.
constexpr mode_t kLockMode = 0644;

}  // namespace

FileLock::~FileLock() { Release(); }

void FileLock::Release()
{
    if (fd_ < 0) return;
    // Removed while still locked: a waiter that locks the old file next sees it is gone. A file
    // of another user's stays where it is, whoever may remove it from its folder (root may, in a
    // sticky folder too): it is theirs, locked as it is.
    if (own_) ::unlinkat(folder_->Get(), name_.c_str(), 0);
    ::close(fd_);  // closing lets go of the lock
    fd_ = -1;
    own_ = false;
    folder_.reset();
}

bool FileLock::StillNamed(int fd) const
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder_->Get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool FileLock::InStickyFolder() const
{
    struct stat folder {};
    return ::fstat(folder_->Get(), &folder) != 0 || (folder.st_mode & S_ISVTX) != 0;
}

bool FileLock::MakeOwn(int fd, bool writable, const std::string& holder)
{
    // The lock was free, yet a note is there: its holder ended without letting go. Only a note of
    // a holder's own form is told; any other file in the lock's place says nothing of a holder.
    if (const Note found = NoteIn(Contents(fd)); found.ours && stale_.empty()) stale_ = found.holder;
    struct stat info {};
    own_ = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
    // Another user's file is locked as it is, read only: root's right to remove any file (from a
    // sticky folder too) is no right to take another user's away, and in a sticky folder no one
    // else has it.
    if (!own_ && (::geteuid() == 0 || InStickyFolder())) return true;
    if (!writable) {
        // A file of one's own that takes no note (read-only, or of a second name), or another
        // user's in a folder that lets this user remove it, goes; the next open makes this user's.
        return ::unlinkat(folder_->Get(), name_.c_str(), 0) != 0;
    }
    const std::string line = holder + "\n" + kProcessLine + std::to_string(::getpid()) + "\n";
    // Without its note the lock still holds; those that wait only learn less about the holder.
    [[maybe_unused]] const bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
    return true;
}

int FileLock::Open(bool& writable)
{
    // Never a link, and never held up by what is no file (a pipe would hold an open for reading).
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int folder = folder_->Get();
    writable = true;
    int fd = ::openat(folder, name_.c_str(), O_RDWR | O_CREAT | kFlags, kLockMode);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // Another user's file: a lock needs no right to write it.
        const int refused = errno;
        writable = false;
        fd = ::openat(folder, name_.c_str(), O_RDONLY | kFlags);
        if (fd < 0 && errno == ENOENT) errno = refused;
    }
    if (fd < 0) {
        detail_ = OpenRefusal(folder, name_, errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        detail_ = NotALockFile(WhatIsAt(info.st_mode));
        ::close(fd);
        return -1;
    }
    // Only a file of the holder's own, of one name only, takes its note.
    if (info.st_uid != ::geteuid() || info.st_nlink != 1) writable = false;
    if (writable && (info.st_mode & 07777) != kLockMode) ::fchmod(fd, kLockMode);
    return fd;
}

FileLock::Result FileLock::Acquire(const std::string& lockFile, const std::string& holder,
                                   std::chrono::milliseconds wait,
                                   const std::function<void(const std::string&)>& waiting,
                                   const std::function<bool()>& stopped)
{
    const PathWalk walk = WalkPath(lockFile);
    FileTarget target;
    target.handle = walk.folder;
    target.name = walk.name;
    target.path = lockFile;
    if (!walk.link.empty() || walk.error != 0 || walk.name.empty()) {
        Release();
        stale_.clear();
        detail_ = !walk.link.empty() ? "the way to it goes through " + PrintableText(walk.link) + ", " + walk.why
                  : walk.error != 0  ? OpenRefusal(AT_FDCWD, lockFile, walk.error)
                                     : NotALockFile("a folder");
        return Result::Failed;
    }
    return Acquire(target, holder, wait, waiting, stopped);
}

FileLock::Result FileLock::Acquire(const FileTarget& lockFile, const std::string& holder,
                                   std::chrono::milliseconds wait,
                                   const std::function<void(const std::string&)>& waiting,
                                   const std::function<bool()>& stopped)
{
    Release();
    detail_.clear();
    stale_.clear();
    folder_ = lockFile.handle;
    name_ = lockFile.name;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool told = false;
    for (;;) {
        bool writable = true;
        const int fd = folder_ ? Open(writable) : -1;
        if (fd < 0) {
            if (!folder_) detail_ = OpenRefusal(AT_FDCWD, lockFile.path, ENOENT);
            return Result::Failed;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                detail_ = "the system gives no lock on the lock file (" + std::string(std::strerror(errno)) + ")";
                ::close(fd);
                return Result::Failed;
            }
            if (!told && waiting) {
                told = true;
                waiting(HolderOf(fd));
            }
            const bool ended = stopped && stopped();
            if (ended || std::chrono::steady_clock::now() >= deadline) {
                detail_ = HolderOf(fd);
                ::close(fd);
                return ended ? Result::Stopped : Result::Busy;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Its holder removed it on the way out, or it was the other user's: the name's file is the
        // lock now.
        if (!StillNamed(fd) || !MakeOwn(fd, writable, holder)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        return Result::Taken;
    }
}

FileTarget LockFileOf(const FileTarget& file)
{
    const std::string name = file.name + ".lock";
    const long limit = file.handle ? ::fpathconf(file.handle->Get(), _PC_NAME_MAX) : 0;
    if (limit <= 0 || name.size() <= static_cast<std::size_t>(limit)) return FileBeside(file, name);
    return FileBeside(file, ShortNameOf(file.name) + ".lock");
}
