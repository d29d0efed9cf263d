// Another user's swap race: in a sticky folder all may write, the user nobody keeps exchanging its
// own `d` (a folder of its own, or a file) with its link `l` to root's private folder (or a file in
// it), with renameat2's RENAME_EXCHANGE, until the test lets go. A root process that writes, locks
// or reads through `d` meanwhile meets either at any step of its walk.
#pragma once

#include <sys/types.h>

#include <string>

namespace frametest {

class NameSwapper {
public:
    enum class Swapped { Folder, File };
    // `shared`: the sticky folder; `link`: the link's target, relative to it ("../private").
    NameSwapper(const std::string& shared, Swapped swapped, const std::string& link);
    ~NameSwapper();
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;
    // Whether the swaps have begun (nobody made its folder or file and its link).
    bool Ready() const { return ready_; }
    // Ends the swaps: true when every swap went as it should.
    bool Stop();

private:
    bool Swap(Swapped swapped, const std::string& link, int ready);

    std::string shared_;
    int stop_[2] = {-1, -1};
    pid_t child_ = -1;
    bool ready_ = false;
};

}  // namespace frametest
