// A file's or folder's access list (POSIX ACL), as the kernel keeps it in the extended attribute
// system.posix_acl_access: who besides the owner, the owning group and every user it lets write.
// With an access list the mode's group bits are the list's mask, not the owning group's rights.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct AccessList {
    bool present = false;              // the entry has a list beyond its mode
    std::string why;                   // why the list could not be read; empty when read (or there is none)
    std::vector<uid_t> writingUsers;   // users the list names who may write, the mask applied
    std::vector<gid_t> writingGroups;  // groups the list names who may write, the mask applied
    bool groupWrites = false;          // the owning group may write, the mask applied
};

// The list of what `through` names: a path the kernel reaches the entry by, never following its
// last name when `follow` is false (a name in a folder), following it when true (an open
// descriptor's "/proc/self/fd/N"). A file system without access lists has none.
AccessList ReadAccessList(const std::string& through, bool follow);
