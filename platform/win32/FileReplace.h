// The one way a program here writes a whole file: the path names the file as the kernel names it
// (its folder's real path, its symbolic links, those to its folders too, followed where the
// kernel's protection of links would follow them), and that file is written beside itself and
// renamed over itself, so it holds either what it held or all of the bytes. Only a regular file
// the user may write and replace, or a new file in a folder that is there and takes it, is
// written: a folder, a device, a pipe or a socket keeps what it is, and nothing is written to it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/win32/FolderHandle.h"

enum class FileKind { Missing, Regular, Folder, Device, Pipe, Socket, Other, LinkLoop };

// What a path leads to once its folders and symbolic links are resolved by the kernel, and what a
// replacement of that file would meet.
struct FileTarget {
    std::string path;     // the end of the links, absolute, in the kernel's own words
    bool linked = false;  // the path itself is a link
    FileKind kind = FileKind::Missing;
    bool readOnly = false;       // no one has the right to write the file
    bool deniedToUser = false;   // the system lets not this process's user write it
    bool immutable = false;      // the file's own mark: no one may change, replace or remove it
    bool appendOnly = false;     // the file's own mark: it may only grow, never be replaced
    bool folderMissing = false;  // the file's folder cannot be reached (folderError says why)
    bool endsInSlash = false;    // the path ends in "/", which names a folder, never a file
    // The file's folder: as the path gives it when it cannot be reached, else the kernel's name.
    std::string folder;
    int folderError = 0;  // why the folder cannot be reached (ENOENT: it is not there)
    int lookError = 0;    // why the name in its folder cannot be looked at (EACCES, ENAMETOOLONG)
    // A link the kernel's protection would not follow (a link another user put in a sticky folder
    // open to all), the path's last or one to a folder on its way: why it is not followed, naming
    // the link, its owner, its folder and the rule. `path` is the link then.
    std::string unfollowedLink;
    // What putting a file in place in the folder needs (for a missing or a regular file only).
    int folderDenied = 0;  // why this user may not make a file in the folder (EACCES, EROFS)
    bool folderImmutable = false;
    bool folderAppendOnly = false;
    // The folder is sticky and the file is another user's: only its owner, the folder's owner or
    // a user with the right to act as any file's owner may replace it. The file's owner then.
    bool stickyRefusal = false;
    uid_t owner = 0;
    long nameLimit = 0;  // the longest name the folder's file system takes; 0: unknown
    // The folder as the walk found it, and the file's name in it: what is read, locked and written
    // goes through this descriptor, never through the path again. Empty where no folder was reached.
    SharedFolder handle;
    std::string name;
    // Which file it is, whatever name leads to it: the file's device and inode where it is there (a
    // link not followed: the link's), and its folder's, which with the name say where it would be.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
};

// A relative path is walked from `start` where one is given, else from the working folder.
FileTarget FindFileTarget(const std::string& path, const SharedFolder& start = nullptr);

// The name `name` in the target's folder as it is, never followed (a lock file beside the target).
FileTarget FileBeside(const FileTarget& target, const std::string& name);

// The name `name` in the open folder `folder` as it is, never followed, as FileBeside finds it.
FileTarget FileIn(const SharedFolder& folder, const std::string& name);

// Whether two targets are one file, by whatever names, links or mounts they were reached: the same
// device and inode, or the same folder (its device and inode) and name, which holds for a file not
// there yet and for one replaced since.
bool SameFile(const FileTarget& a, const FileTarget& b);
// The target's name in its folder as it is now, looked at again (never followed): a file put in
// its place since (a save's rename, another job's first save) is another inode, and the inode it
// had may be another file's by now.
FileTarget AsItIsNow(const FileTarget& target);

// Reads the regular file the target found, through its folder's descriptor, at most `limit` bytes;
// why it could not (it is gone, no file, larger than the limit), empty when it read it.
std::string ReadWholeFile(const FileTarget& target, std::uint64_t limit, std::string& bytes);

// Why the target cannot be replaced by a file ("it is a device", "it leads to /dev/full, which is
// a device", "the folder /x is append-only: ..."); empty when it can. Everything the replacement
// needs is asked here, so that a caller learns before its work whether the file can be written.
std::string WhyNotReplaceable(const FileTarget& target);

// "user NAME (uid N)", or "uid N" for a user the system's user database does not know.
std::string UserNameOf(uid_t uid);

// Whether `name` (without folders) has the form of the temporary files the writer makes beside a
// file it writes (".qf-", 16 hexadecimal digits, "-", 16 more, ".tmp"), whichever file's.
bool IsTemporaryName(const std::string& name);
// Whether `name` is a temporary file the writer makes beside the file named `fileName` (both names
// without folders): one a write that was killed on the way left behind.
bool IsTemporaryOf(const std::string& name, const std::string& fileName);

// Removes the temporary files a killed write of the file at `path` left beside it: only those of
// its own name's form, regular files of this process's user with no other name (never a link,
// another user's file, nor what is no file), looked at and removed through the folder's descriptor.
// Called by a holder of the file's lock, so that no write is under way.
void RemoveStaleTemporaries(const std::string& path);
void RemoveStaleTemporaries(const FileTarget& target);

// A short name that stands for the file name in the names of the files kept beside it (".qf-"
// and 16 hexadecimal digits): the same for every process, whatever the name's length.
std::string ShortNameOf(const std::string& fileName);

// From now on a file-size limit fails a write with EFBIG, which the writer reports, instead of
// ending the process with SIGXFSZ (unless the process handles the signal itself). A program asks
// for it once at its start; the writer never changes the process's signals, which belong to the
// program that loaded it.
void IgnoreFileSizeSignal();

// Puts the written file in place; why it could not, empty when it did.
using PutInPlace = std::function<std::string()>;
// Runs the put in place, with what the caller records of it in the same step; why nothing was put
// in place, empty when it was.
using Replacement = std::function<std::string(const PutInPlace&)>;

// Replaces the file the path leads to with the bytes, keeping its access and, where the system
// lets it, its owner; a new file gets the access the process's file mask leaves. The temporary
// file beside it (a short name of its own, so that every name the file system takes can be
// written) is gone again however the write ends. Empty when all of the bytes reached the disk;
// else the reason, which never names the temporary file, and the file is as it was.
std::string ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                                const Replacement& replacement = {});
// The same for a target found before (FindFileTarget): written in the folder that was found then.
std::string ReplaceFileContents(const FileTarget& target, std::span<const std::uint8_t> bytes,
                                const Replacement& replacement = {});
