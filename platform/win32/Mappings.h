// The files mapped in the process, as its list of mappings (/proc/self/maps) has them: where each
// lies, and its device and inode. The kernel names the file behind a mapping the same way whatever
// file system holds it, so a library's mapping is set against the file judged by these.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

class Mappings {
public:
    // The list as it is now, read once.
    Mappings();
    // The file mapped at the address; false where none is.
    bool FileAt(const void* address, dev_t& device, ino_t& inode) const;

private:
    struct Range {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::vector<Range> ranges_;
};
