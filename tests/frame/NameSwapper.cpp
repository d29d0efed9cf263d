/*
 * Forks a child that, as nobody, exchanges two names in a folder in a tight loop while the
 * parent's test runs. Two pipes tie them together: one byte on the first tells the constructor
 * that the names are in place, and closing the second ends the loop. The child's exit status
 * carries the result back to Stop.
 */
#include "tests/frame/NameSwapper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/frame/SystemRights.h"
#include "tests/frame/TempFolder.h"

namespace frametest {

// The test ends the swaps long before this count; it bounds a child whose test is gone.
constexpr long kMostSwaps = 200'000'000;

NameSwapper::NameSwapper(const std::string& shared, Swapped swapped, const std::string& link) : shared_(shared)
{
    Start([this, swapped, link] { return Make(swapped, link); }, "d", "l");
}

NameSwapper::NameSwapper(const std::string& shared, const std::string& first, const std::string& second)
    : shared_(shared)
{
    Start([] { return true; }, first, second);
}

void NameSwapper::Start(const std::function<bool()>& make, const std::string& first, const std::string& second)
{
    int ready[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(stop_) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    child_ = ::fork();
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(stop_[1]);
        ::_exit(Swap(make, first, second, ready[1]) ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(stop_[0]);
    char byte = 0;
    // A child that fails before its byte closes the pipe by exiting, so the read returns 0 instead
    // of blocking.
    ready_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
}

NameSwapper::~NameSwapper() { Stop(); }

bool NameSwapper::Stop()
{
    if (child_ <= 0) return false;
    ::close(stop_[1]);
    int status = 0;
    ::waitpid(child_, &status, 0);
    // A second call, such as the destructor's after a test's own, then returns false without
    // waiting again.
    child_ = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool NameSwapper::Make(Swapped swapped, const std::string& link) const
{
    const std::string d = shared_ + "/d";
    // The umask trims mkdir's mode (0777 under 022 gives 0755), hence the chmod after it.
    if (swapped == Swapped::Folder) {
        // Open to all, as a folder another user offers for root's files would be.
        if (::mkdir(d.c_str(), 0777) != 0 || ::chmod(d.c_str(), 0777) != 0) return false;
        WriteFile(d + "/secret", "nobody's");
    } else {
        WriteFile(d, "nobody's");
        ::chmod(d.c_str(), 0666);
    }
    return ::symlink(link.c_str(), (shared_ + "/l").c_str()) == 0;
}

bool NameSwapper::Swap(const std::function<bool()>& make, const std::string& first, const std::string& second,
                       int ready)
{
    // Rights are dropped first so that nobody owns what `make` creates: a sticky folder lets only
    // owners rename.
    if (!BecomeNobody() || !make()) return false;
    const std::string a = shared_ + "/" + first;
    const std::string b = shared_ + "/" + second;
    if (::write(ready, "x", 1) != 1) return false;
    ::fcntl(stop_[0], F_SETFL, O_NONBLOCK);
    for (long swaps = 0; swaps < kMostSwaps; ++swaps) {
        if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) return false;
        char byte = 0;
        // The read gives 0 only once the parent's end is closed; until then it fails at once.
        // Stopping at `swaps` 64 means 65 exchanges, an odd count, so the names are left
        // exchanged.
        if (swaps % 64 == 0 && ::read(stop_[0], &byte, 1) == 0) return true;
    }
    return true;
}

}  // namespace frametest
