// Whether another user could change what a path leads to, as a secure shell judges a key file's
// way: every folder from the file up to the root, each one's ".." as the kernel holds it (never a
// name another user could swap), and the file itself must belong to this user or root and be
// writable by no one else, by its mode or by its access list. A sticky folder all may write (as
// /tmp is) may hold such a folder or file: no one moves or replaces another's name in it.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win32/FolderHandle.h"

// Where a file or folder judged is: its own open descriptor (`name` empty), or its folder's
// descriptor and its name there. Its access list is read through it.
struct EntryAt {
    int folder;
    std::string name;
};

// Why what `info` describes could hold what another user wrote, with what mends it ("X belongs to
// user nobody (uid 65534), not to this user (...)", "X may be written by its group staff (gid 50),
// which holds the user ann too (chmod g-w X stops that)", "X may be written by user ann (uid 1001),
// whom its access list names (setfacl -x u:ann X stops that)"); empty when only this user (or
// root) may change it. `shown` names it (`path` for the command that mends it, `shown` when empty);
// a folder `inSticky` may itself be a sticky one all may write. What a group may write is its
// owner's alone where the group holds no user but the owner, this user and root: the owner's own
// group, or one of no members (as a user with the file mask 002 makes them, and as a secure shell
// takes a key file).
std::string NotOwn(const EntryAt& at, const struct stat& info, const std::string& shown, bool inSticky,
                   const std::string& path = {});

// The users the group holds besides `owner`, this user and root (its members, and those whose own
// group it is), by name ("nobody, sync and 1 more"); empty when it holds none.
std::string OthersInGroup(gid_t group, uid_t owner);

// The open folder judged, and every folder above it up to the root: each one that lets another
// user change what is below it, with why and what mends it; none when none does. `stickyHolds`:
// the folder itself may be a sticky one all may write, as every folder above it may (a library's
// folder may be /tmp; a home may not).
std::vector<std::string> NotOwnWayCauses(const SharedFolder& folder, bool stickyHolds);
// The same as one text, the causes joined with "; "; empty when none.
std::string NotOwnWay(const SharedFolder& folder, bool stickyHolds);

// The ways of the folders one judgement of several files meets, each folder's judged once.
class WayJudgements {
public:
    // NotOwnWayCauses of the folder, as it was judged first in this judgement.
    const std::vector<std::string>& Causes(const SharedFolder& folder, bool stickyHolds);

private:
    std::map<std::tuple<dev_t, ino_t, bool>, std::vector<std::string>> known_;
};
