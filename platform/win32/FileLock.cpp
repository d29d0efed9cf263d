#include "platform/win32/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

std::string Contents(int fd)
{
    std::string text;
    char buffer[256];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
    return text;
}

}  // namespace

FileLock::~FileLock() { Release(); }

void FileLock::Release()
{
    if (fd_ < 0) return;
    // Removed while still locked: a waiter that locks the old file next sees it is gone.
    ::unlink(file_.c_str());
    ::close(fd_);  // closing lets go of the lock
    fd_ = -1;
}

bool FileLock::StillNamed(int fd, const std::string& lockFile) const
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(lockFile.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

FileLock::Result FileLock::Acquire(const std::string& lockFile, const std::string& holder,
                                   std::chrono::milliseconds wait,
                                   const std::function<void(const std::string&)>& waiting)
{
    Release();
    detail_.clear();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool told = false;
    for (;;) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            detail_ = std::strerror(errno);
            return Result::Failed;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                detail_ = std::strerror(errno);
                ::close(fd);
                return Result::Failed;
            }
            if (!told && waiting) {
                told = true;
                waiting(Contents(fd));
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                detail_ = Contents(fd);
                ::close(fd);
                return Result::Busy;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (StillNamed(fd, lockFile)) {
            const std::string line = holder + "\n";
            // Without its note the lock still holds; those that wait only learn less about the holder.
            [[maybe_unused]] const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, line.data(), line.size(), 0) ==
                                                                               static_cast<ssize_t>(line.size());
            fd_ = fd;
            file_ = lockFile;
            return Result::Taken;
        }
        ::close(fd);  // its holder removed it on the way out: the name's file is the lock now
    }
}
