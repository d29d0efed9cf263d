#include "platform/win32/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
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

FileLock::~FileLock()
{
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

FileLock::Result FileLock::Acquire(const std::string& lockFile, const std::string& holder,
                                   std::chrono::milliseconds wait)
{
    detail_.clear();
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        detail_ = std::strerror(errno);
        return Result::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            detail_ = std::strerror(errno);
            ::close(fd);
            return Result::Failed;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            detail_ = Contents(fd);
            ::close(fd);
            return Result::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string line = holder + "\n";
    // Without its note the lock still holds; those that wait only learn less about the holder.
    [[maybe_unused]] const bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
    fd_ = fd;
    return Result::Taken;
}
