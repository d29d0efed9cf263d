/*
 * Runs steps in forked children, so that rights a step gives up are lost to the child and not to
 * the test process, and sets or clears a file's mark through its inode flags. A step's result
 * comes back as the exit status or, for text, through a pipe.
 */
#include "tests/frame/SystemRights.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frametest {

bool InChild(const std::function<bool()>& step)
{
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    if (child == 0) ::_exit(step() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The user id goes last: once it is dropped, the process may no longer change its groups.
bool BecomeNobody() { return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; }

std::string ChildAnswer(bool asNobody, const std::function<std::string()>& step)
{
    int ends[2];
    if (::pipe(ends) != 0) return "(the child did not run)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        if (asNobody && !BecomeNobody()) ::_exit(1);
        const std::string answer = step();
        for (std::size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(ends[1], answer.data() + done, answer.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string answer;
    char buffer[512];
    // Reads to the end before waiting: a child with an answer larger than the pipe's buffer would
    // block in write and never exit.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "(the child did not run)";
}

std::string WhyNoOtherUser()
{
    return ::geteuid() == 0 ? "" : "the test drops root's rights to be another user; it runs without them";
}

std::string SetMark(const std::string& path, Mark mark, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    int flags = 0;
    std::string why;
    const int bit = mark == Mark::Immutable ? FS_IMMUTABLE_FL : FS_APPEND_FL;
    // The flags are read first so that the file's others are written back unchanged.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ||
        ::ioctl(fd, FS_IOC_SETFLAGS, &(flags = on ? flags | bit : flags & ~bit)) != 0)
        why = std::string("the file system or the rights here keep the mark from being set: ") + std::strerror(errno);
    ::close(fd);
    return why;
}

}  // namespace frametest
