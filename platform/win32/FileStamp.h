// What tells one version of a file or folder from another: its identity, size and change times.
// Caches of what a file holds compare stamps to see whether they must read the file again.
#pragma once

#include <cstdint>
#include <string>

struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;  // a file replaced by a rename is another file
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds, to the file system clock's resolution
    std::int64_t changed = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the path (UTF-8 on disk); exists is false when it cannot be read.
FileStamp GetFileStamp(const std::wstring& path);
FileStamp GetFileStamp(const std::string& utf8Path);
// The stamp of the name `name` in the open folder `folder` as it is there, never followed: a link
// put in its place is another file.
FileStamp GetFileStampIn(int folder, const std::string& name);
