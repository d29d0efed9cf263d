// The one way a program here writes a whole file: the path names the file as the kernel names it
// (its folder's real path, its symbolic links followed), and that file is written beside itself
// and renamed over itself, so it holds either what it held or all of the bytes. Only a regular
// file the user may write, or a new file in a folder that is there, is written: a folder, a
// device, a pipe or a socket keeps what it is, and nothing is written to it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

enum class FileKind { Missing, Regular, Folder, Device, Pipe, Socket, Other, LinkLoop };

// What a path leads to once its folders and symbolic links are resolved by the kernel.
struct FileTarget {
    std::string path;     // the end of the links, absolute, in the kernel's own words
    bool linked = false;  // the path itself is a link
    FileKind kind = FileKind::Missing;
    bool readOnly = false;       // no one has the right to write the file
    bool deniedToUser = false;   // the system lets not this process's user write it
    bool folderMissing = false;  // the file's folder is not there
    std::string folder;          // the file's folder as the path gives it, when it is missing
};

FileTarget FindFileTarget(const std::string& path);

// Why the target cannot be replaced by a file ("it is a device", "it leads to /dev/full, which is
// a device"); empty when it can.
std::string WhyNotReplaceable(const FileTarget& target);

// From now on a file-size limit fails a write with EFBIG, which the writer reports, instead of
// ending the process with SIGXFSZ (unless the process handles the signal itself).
// ReplaceFileContents asks for it; a program asks at its start, so that its own output is held
// to the limit alike.
void IgnoreFileSizeSignal();

// Puts the written file in place; why it could not, empty when it did.
using PutInPlace = std::function<std::string()>;
// Runs the put in place, with what the caller records of it in the same step; why nothing was put
// in place, empty when it was.
using Replacement = std::function<std::string(const PutInPlace&)>;

// Replaces the file the path leads to with the bytes, keeping its access and, where the system
// lets it, its owner; a new file gets the access the process's file mask leaves. The temporary
// file "<file>.{GUID}.tmp" is gone again however the write ends. Empty when all of the bytes
// reached the disk; else the reason, which never names the temporary file, and the file is as
// it was. A file-size limit fails the write with its reason; it never ends the process.
std::string ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                                const Replacement& replacement = {});
