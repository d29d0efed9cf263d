// A path walked as the kernel walks it, and once only: from its start one name at a time, each
// opened from the descriptor of the folder before it without following it, a symbolic link judged
// on that descriptor (its owner, its folder's mode and owner) before its target is walked in turn,
// ".." the parent of the folder actually reached. What is then read, locked or written goes
// through the descriptor of the folder the walk ended at, never through the path again: a folder or
// a link swapped in under a name after it was judged is never the one used.
//
// The links judged: in a sticky folder all may write, a link is followed only when it belongs to
// the user who follows it or to the folder's owner (the kernel's protection of links, held here
// whatever the system's setting); and a link the kernel keeps to what a process has open (those in
// /proc/<pid>/fd, which /proc/self/fd, /proc/thread-self/fd and /dev/fd lead to, and the other links
// of a process's folder) is never followed: it leads to whatever is open there at that moment.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/win32/FolderHandle.h"

// A link's target may be a link again; a loop ends at the system's own limit of hops.
constexpr int kMostLinks = 40;

// The path of `name` in `folder` ("/" and "a" make "/a", not "//a").
std::string JoinPath(const std::string& folder, const std::string& name);

struct PathWalk {
    SharedFolder folder;  // the folder that holds the last name, or the folder the path names
    std::string name;     // the last name; empty when the path names a folder ("/", "a/", "a/..")
    int error = 0;        // why the walk stopped short of the folder (ENOENT, EACCES, ENOTDIR, ELOOP)
    std::string link;     // a link on the way that is not followed, as its folder's kernel name and its own
    std::string why;      // why it is not followed
};

// A caller's own judgement of a link on the way, on top of the rule every walk holds: why the link
// `link` (its own status) in the open folder `folder` is not followed; empty when it is.
using LinkJudge = std::function<std::string(int folder, const struct stat& link)>;

// Walks `path` from the folder `start` (AT_FDCWD: the working folder; an absolute path from the
// root) to the folder of its last name.
PathWalk WalkPath(const std::string& path, int start = AT_FDCWD, const LinkJudge& judge = {});

// The folder `path` names (its last name walked too, a link to it judged as every link on the way),
// opened; without one, the system's error where the walk stopped (ENOENT: a name is not there)
// and why, for the user.
struct FolderWalk {
    SharedFolder folder;
    int error = 0;
    std::string why;
};
FolderWalk WalkToFolder(const std::string& path, int start = AT_FDCWD, const LinkJudge& judge = {});

// The folder `name` in the open folder `folder`, made there first where it is missing (for this
// user, with `mode` as the file mask leaves it) and opened from it without following a link: a
// link put under the name meanwhile is never followed, and nothing is made anywhere else. Null,
// with why.
SharedFolder MakeFolderIn(const SharedFolder& folder, const std::string& name, std::string& why, mode_t mode = 0777);

// The path through which the kernel reaches what the descriptor holds open, whatever names lead
// there now ("/proc/self/fd/N"): what is read or loaded through it is what was opened and judged.
std::string ThroughDescriptor(int fd);
// The same of a folder that stays open while the process lives, for a path that is kept and handed
// on (a folder a library reads from at any time).
std::string ThroughKeptDescriptor(const SharedFolder& folder);

// Why the link `link` (its own status) in the folder `folder` is not followed ("a symbolic link of
// ..., and the rule"); empty when it is.
std::string UnfollowedLink(int folder, const struct stat& link);

// The kernel's own name of an open file or folder, absolute; empty when the system does not say.
std::string KernelNameOf(int fd);

// A link's target, read from the link's own descriptor (opened with O_PATH | O_NOFOLLOW), so that
// the link read is the one judged; false when it cannot be read.
bool ReadLinkOf(int link, std::string& target);
