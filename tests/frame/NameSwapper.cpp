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
        ::_exit(Swap(swapped, link, ready[1]) ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(stop_[0]);
    char byte = 0;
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
    child_ = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool NameSwapper::Swap(Swapped swapped, const std::string& link, int ready)
{
    if (!BecomeNobody()) return false;
    const std::string d = shared_ + "/d";
    const std::string l = shared_ + "/l";
    if (swapped == Swapped::Folder) {
        // Open to all, as a folder another user offers for root's files would be.
        if (::mkdir(d.c_str(), 0777) != 0 || ::chmod(d.c_str(), 0777) != 0) return false;
        WriteFile(d + "/secret", "nobody's");
    } else {
        WriteFile(d, "nobody's");
        ::chmod(d.c_str(), 0666);
    }
    if (::symlink(link.c_str(), l.c_str()) != 0) return false;
    if (::write(ready, "x", 1) != 1) return false;
    ::fcntl(stop_[0], F_SETFL, O_NONBLOCK);
    for (long swaps = 0; swaps < kMostSwaps; ++swaps) {
        if (::renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, l.c_str(), RENAME_EXCHANGE) != 0) return false;
        char byte = 0;
        if (swaps % 64 == 0 && ::read(stop_[0], &byte, 1) == 0) return true;
    }
    return true;
}

}  // namespace frametest
