// What a judgement of a library's load judged of the ways there, as they are now: every folder on
// the way to the library and to each place the loader looks at (as the loader names the way and as
// the kernel names it: a link on it is an entry of its own, which another link in its place
// changes), each with its device, inode, mode, owner, group and access list; and the library and
// each file the loader maps, with their device, inode and change time. A judgement kept for the
// process is used only while its stamp is the one taken now: a folder moved into another, a link
// turned to another folder, a folder opened to others, or the user's mend of what a refusal named,
// makes the way another one, which is judged again before anything of it maps.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class WayStamp {
public:
    WayStamp() = default;
    // `places`: paths whose folders are stamped (relative ones from the working folder); `files`:
    // files stamped themselves.
    WayStamp(const std::vector<std::string>& places, const std::vector<std::string>& files);
    bool operator==(const WayStamp&) const = default;

private:
    struct Entry {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        mode_t mode = 0;
        uid_t owner = 0;
        gid_t group = 0;
        long changed = 0;  // files only: seconds and nanoseconds of their last change
        long changedNanoseconds = 0;
        std::string access;  // the access list's bytes, as the kernel keeps them
        bool operator==(const Entry&) const = default;
    };
    void Folder(const std::string& folder);
    void Stamp(const std::string& path, bool file);
    std::map<std::string, Entry> entries_;
};
