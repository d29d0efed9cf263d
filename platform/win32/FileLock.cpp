#include "platform/win32/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/base/PrintableText.h"
#include "platform/win32/FileReplace.h"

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
};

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

std::string OpenRefusal(const std::string& lockFile, int error)
{
    if (error == ELOOP) return "it is a symbolic link, and a lock file is never followed";
    struct stat info {};
    if (error != EACCES || ::lstat(lockFile.c_str(), &info) != 0) return std::strerror(error);
    // A lock file of an older version, or one left under a file mask that shuts out others.
    return "it belongs to " + UserNameOf(info.st_uid) + " and this user may not read it (" + std::strerror(error) +
           "); once no job of that user uses the file it guards, that user (or one who may " +
           "remove files from its folder) removes it, or makes it readable to all";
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
    // of another user's that this holder could only read stays where the folder keeps it.
    ::unlink(file_.c_str());
    ::close(fd_);  // closing lets go of the lock
    fd_ = -1;
}

bool FileLock::StillNamed(int fd, const std::string& lockFile) const
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(lockFile.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

bool FileLock::MakeOwn(int fd, bool writable, const std::string& lockFile, const std::string& holder)
{
    // The lock was free, yet a note is there: its holder ended without letting go.
    if (const Note found = NoteIn(Contents(fd)); !found.holder.empty() && stale_.empty()) stale_ = found.holder;
    if (!writable) {
        // A file of one's own holds one's note; where the folder lets this user remove the other's
        // file, the next open makes that file. Else the lock is held on the other's file as it is.
        return ::unlink(lockFile.c_str()) != 0;
    }
    const std::string line = holder + "\n" + kProcessLine + std::to_string(::getpid()) + "\n";
    // Without its note the lock still holds; those that wait only learn less about the holder.
    [[maybe_unused]] const bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
    return true;
}

FileLock::Result FileLock::Acquire(const std::string& lockFile, const std::string& holder,
                                   std::chrono::milliseconds wait,
                                   const std::function<void(const std::string&)>& waiting,
                                   const std::function<bool()>& stopped)
{
    Release();
    detail_.clear();
    stale_.clear();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool told = false;
    for (;;) {
        // Never a link, and never held up by what is no file (a pipe would hold an open for reading).
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        bool writable = true;
        int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | kFlags, kLockMode);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            // Another user's file: a lock needs no right to write it.
            const int refused = errno;
            writable = false;
            fd = ::open(lockFile.c_str(), O_RDONLY | kFlags);
            if (fd < 0 && errno == ENOENT) errno = refused;
        }
        if (fd < 0) {
            detail_ = OpenRefusal(lockFile, errno);
            return Result::Failed;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            detail_ = "it is not a regular file";
            ::close(fd);
            return Result::Failed;
        }
        // Only a file of the holder's own, of one name only, takes its note.
        if (info.st_uid != ::geteuid() || info.st_nlink != 1) writable = false;
        if (writable && (info.st_mode & 07777) != kLockMode) ::fchmod(fd, kLockMode);
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                detail_ = std::strerror(errno);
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
        if (!StillNamed(fd, lockFile) || !MakeOwn(fd, writable, lockFile, holder)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        file_ = lockFile;
        return Result::Taken;
    }
}

std::string LockFileBeside(const std::string& path)
{
    const std::filesystem::path file(path);
    const std::string name = file.filename().string() + ".lock";
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0 || name.size() <= static_cast<std::size_t>(limit)) return path + ".lock";
    return (file.parent_path() / (ShortNameOf(file.filename().string()) + ".lock")).string();
}
