#include "platform/win32/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/base/Utf8.h"
#include "platform/com/Guid.h"
#include "platform/win32/UnfinishedFiles.h"

namespace fs = std::filesystem;

namespace {

// A link's target may be a link again; a loop ends at the system's own limit of hops.
constexpr int kMostLinks = 40;

FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

std::string SystemText(int error) { return std::strerror(error); }

// The kernel's own name of a folder (its links and "..", as the kernel walks them); empty, with
// errno, when there is none.
std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string result(real);
    std::free(real);
    return result;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// What is at the kernel's name of a file that is not a link.
void Describe(FileTarget& target, const struct stat& info)
{
    target.kind = KindOf(info.st_mode);
    if (target.kind != FileKind::Regular) return;
    // The system answers for the process's own user (its rights, a read-only mount); a file no one
    // may write keeps that mark also for a user whom the system would let write anyway.
    const bool denied = ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
    target.readOnly = (info.st_mode & 0222) == 0 || (denied && errno == EROFS);
    target.deniedToUser = denied;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string TemporaryBeside(const std::string& path)
{
    GUID unique{};
    CoCreateGuid(&unique);
    return path + "." + WideToUtf8(GuidToString(unique)) + ".tmp";
}

// The replacement takes the old file's owner where the system lets this user give it.
void KeepOwner(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
    // Else at least the group, which a user may give to a file among the groups of its own.
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) return;
}

// The new name reaches the disk with the folder, not only the file's bytes.
void SyncFolder(const std::string& file)
{
    const int fd = ::open(fs::path(file).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The file is in place already: a folder that cannot be synced (some file systems) leaves it so.
    ::fsync(fd);
    ::close(fd);
}

// The temporary file with all of the bytes on the disk, and the old file's access; the error
// number when it could not be made so, and then it is gone.
int WriteTemporary(const std::string& temporary, const struct stat* old, std::span<const std::uint8_t> bytes)
{
    // A new file gets what the process's file mask leaves of the usual access, as any file the
    // user makes.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
    if (fd < 0) return errno;
    int error = 0;
    if (old) {
        KeepOwner(fd, *old);
        if (::fchmod(fd, old->st_mode & 07777) != 0) error = errno;
    }
    // A full disk may show only at the flush or the close: the file counts as written after both.
    if (error == 0 && (!WriteAll(fd, bytes, error) || ::fsync(fd) != 0) && error == 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

}  // namespace

// The signal the system sends first would end the process without a word.
void IgnoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
    });
}

FileTarget FindFileTarget(const std::string& path)
{
    FileTarget target;
    std::string current = path.empty() ? "." : path;
    for (int hop = 0;; ++hop) {
        const fs::path given(current);
        const std::string name = given.filename().string();
        struct stat info {};
        // "/", "a/", "a/." and "a/.." name a folder, wherever the kernel finds it.
        if (name.empty() || name == "." || name == "..") {
            target.path = RealPath(current);
            if (target.path.empty() || ::stat(target.path.c_str(), &info) != 0) {
                target.path = fs::absolute(given).string();
                target.folderMissing = true;
                target.folder = target.path;
                return target;
            }
            target.kind = KindOf(info.st_mode);
            return target;
        }
        const std::string folderGiven = given.has_parent_path() ? given.parent_path().string() : ".";
        const std::string folder = RealPath(folderGiven);
        if (folder.empty()) {
            std::error_code ignored;
            target.path = fs::absolute(given, ignored).string();
            target.folderMissing = true;
            target.folder = fs::absolute(folderGiven, ignored).string();
            return target;
        }
        target.path = Joined(folder, name);
        if (::lstat(target.path.c_str(), &info) != 0) return target;
        if (!S_ISLNK(info.st_mode)) {
            Describe(target, info);
            return target;
        }
        if (hop == kMostLinks) {
            target.kind = FileKind::LinkLoop;
            return target;
        }
        std::error_code error;
        const fs::path next = fs::read_symlink(target.path, error);
        if (error) {
            target.kind = FileKind::LinkLoop;
            return target;
        }
        // A relative link is read from the folder that holds it, as the kernel reads it.
        target.linked = true;
        current = next.is_absolute() ? next.string() : Joined(folder, next.string());
    }
}

std::string WhyNotReplaceable(const FileTarget& target)
{
    if (target.folderMissing) return "there is no folder " + target.folder;
    const std::string subject = target.linked ? "it leads to " + target.path + ", which" : "it";
    switch (target.kind) {
    case FileKind::Missing: return "";
    case FileKind::Regular:
        if (target.readOnly) return subject + " is read-only";
        return target.deniedToUser ? subject + " may not be written by this user" : "";
    case FileKind::Folder: return subject + " is a folder";
    case FileKind::Device: return subject + " is a device";
    case FileKind::Pipe: return subject + " is a pipe";
    case FileKind::Socket: return subject + " is a socket";
    case FileKind::LinkLoop: return "its symbolic links do not end at a file";
    case FileKind::Other: break;
    }
    return subject + " is not a regular file";
}

std::string ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                                const Replacement& replacement)
{
    IgnoreFileSizeSignal();
    const FileTarget target = FindFileTarget(path);
    if (std::string why = WhyNotReplaceable(target); !why.empty()) return why;
    struct stat old {};
    const bool replacing = target.kind == FileKind::Regular && ::stat(target.path.c_str(), &old) == 0;
    const std::string temporary = TemporaryBeside(target.path);
    // A process ended at once while the file is written or put in place removes it first.
    const UnfinishedFile unfinished(temporary);
    if (const int error = WriteTemporary(temporary, replacing ? &old : nullptr, bytes); error != 0)
        return SystemText(error);
    const PutInPlace put = [&]() -> std::string {
        if (std::rename(temporary.c_str(), target.path.c_str()) != 0) return SystemText(errno);
        SyncFolder(target.path);
        return {};
    };
    std::string why = replacement ? replacement(put) : put();
    if (!why.empty()) ::unlink(temporary.c_str());
    return why;
}
