// The one way a program here writes a whole file: the path's symbolic links are followed, and the
// file they end at is written beside itself and renamed over itself, so it holds either what it
// held or all of the bytes. Only a regular file, or a new file in a folder that is there, is
// written: a folder, a device, a pipe or a socket keeps what it is, and nothing is written to it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

enum class FileKind { Missing, Regular, Folder, Device, Pipe, Socket, Other, LinkLoop };

// What a path leads to once its symbolic links are followed.
struct FileTarget {
    std::string path;     // the end of the links, absolute
    bool linked = false;  // the path itself is a link
    FileKind kind = FileKind::Missing;
    bool readOnly = false;
    bool folderMissing = false;  // a missing file whose folder is not there either
};

FileTarget FindFileTarget(const std::string& path);

// Why the target cannot be replaced by a file ("it is a device", "it leads to /dev/full, which is
// a device"); empty when it can.
std::string WhyNotReplaceable(const FileTarget& target);

// Replaces the file the path leads to with the bytes, keeping its access; the temporary file is
// "<file>.{GUID}.tmp". Empty when all of the bytes reached the disk; else the reason, and the file
// is as it was.
std::string ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes);
