// Another user's swap race: in a sticky folder all may write, the user nobody keeps exchanging its
// own `d` (a folder of its own, or a file) with its link `l` to root's private folder (or a file in
// it), with renameat2's RENAME_EXCHANGE, until the test lets go; or two names that are there, in a
// folder nobody may write. A root process that writes, locks
// or reads through `d` meanwhile meets either at any step of its walk.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace frametest {

class NameSwapper {
public:
    enum class Swapped { Folder, File };
    // `shared`: the sticky folder; `link`: the link's target, relative to it ("../private").
    NameSwapper(const std::string& shared, Swapped swapped, const std::string& link);
    // Exchanges the names `first` and `second` the folder `shared` holds already, as nobody, who
    // may write that folder (a folder of its own above a name root uses).
    NameSwapper(const std::string& shared, const std::string& first, const std::string& second);
    ~NameSwapper();
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;
    // Whether the swaps have begun (nobody made its folder or file and its link).
    bool Ready() const { return ready_; }
    // Ends the swaps: true when every swap went as it should.
    bool Stop();

private:
    // Starts the child that makes what it swaps (`make`, as nobody) and swaps `first` and `second`.
    void Start(const std::function<bool()>& make, const std::string& first, const std::string& second);
    bool Swap(const std::function<bool()>& make, const std::string& first, const std::string& second, int ready);
    bool Make(Swapped swapped, const std::string& link) const;

    std::string shared_;
    int stop_[2] = {-1, -1};
    pid_t child_ = -1;
    bool ready_ = false;
};

}  // namespace frametest
