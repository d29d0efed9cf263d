#include "platform/win32/FileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/com/Guid.h"
#include "platform/win32/Descriptor.h"
#include "platform/win32/PathWalk.h"
#include "platform/win32/UnfinishedFiles.h"

namespace fs = std::filesystem;

namespace {


// The writer's temporary file: ".qf-<the file name's hash>-<unique>.tmp", as short for a name of
// 255 bytes as for one of 1, so that every name the file system takes can be written.
constexpr char kTemporaryPrefix[] = ".qf-";
constexpr std::size_t kHexDigits = 16;
constexpr std::size_t kTemporaryLength = sizeof kTemporaryPrefix - 1 + kHexDigits + 1 + kHexDigits + 4;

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

// A file's own marks, which hold for every user, root too.
struct Marks {
    bool immutable = false;
    bool appendOnly = false;
};

// The marks of `name` in the folder (of the folder itself when `name` is empty), never followed.
Marks MarksOf(int folder, const std::string& name)
{
    struct statx info {};
    const int flags = AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0);
    if (::statx(folder, name.c_str(), flags, STATX_BASIC_STATS, &info) != 0) return {};
    const auto marked = [&](std::uint64_t mark) {
        return (info.stx_attributes_mask & mark) != 0 && (info.stx_attributes & mark) != 0;
    };
    return {marked(STATX_ATTR_IMMUTABLE), marked(STATX_ATTR_APPEND)};
}

// Whether the process may act as the owner of any file (CAP_FOWNER), which lets it replace another
// user's file in a sticky folder.
bool ActsAsAnyOwner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// What is at the kernel's name of a file that is not a link.
void Describe(FileTarget& target, const struct stat& info)
{
    target.kind = KindOf(info.st_mode);
    if (target.kind != FileKind::Regular) return;
    const int folder = target.handle->Get();
    const Marks marks = MarksOf(folder, target.name);
    target.immutable = marks.immutable;
    target.appendOnly = marks.appendOnly;
    // The system answers for the process's own user (its rights, a read-only mount); a file no one
    // may write keeps that mark also for a user whom the system would let write anyway.
    const bool denied = ::faccessat(folder, target.name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
    target.readOnly = (info.st_mode & 0222) == 0 || (denied && errno == EROFS);
    target.deniedToUser = denied;
}

// What putting a file in place in the target's folder needs: a file made there, renamed over the
// old one. `file` is the old file, when there is one.
void DescribeFolder(FileTarget& target, const struct stat* file)
{
    const int handle = target.handle->Get();
    if (::faccessat(handle, ".", W_OK | X_OK, AT_EACCESS) != 0) target.folderDenied = errno;
    const Marks marks = MarksOf(handle, "");
    target.folderImmutable = marks.immutable;
    target.folderAppendOnly = marks.appendOnly;
    struct stat folder {};
    if (file && ::fstat(handle, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && file->st_uid != ::geteuid() &&
        folder.st_uid != ::geteuid() && !ActsAsAnyOwner()) {
        target.stickyRefusal = true;
        target.owner = file->st_uid;
    }
    const long limit = ::fpathconf(handle, _PC_NAME_MAX);
    target.nameLimit = limit > 0 ? limit : 0;
}

std::string FolderUnreachable(const std::string& folder, int error)
{
    const std::string cause = " (" + SystemText(error) + ")";
    switch (error) {
    case ENOENT: return "there is no folder " + PrintableText(folder);
    case EACCES: return "this user may not search the way to the folder " + PrintableText(folder) + cause;
    case ENOTDIR: return "there is a file, not a folder, at " + PrintableText(folder) + " or on the way to it" + cause;
    case ELOOP: return "the symbolic links on the way to the folder " + PrintableText(folder) + " do not end" + cause;
    default: return "the folder " + PrintableText(folder) + " cannot be reached" + cause;
    }
}

std::string NameUnreadable(const std::string& folder, int error)
{
    const std::string cause = " (" + SystemText(error) + ")";
    switch (error) {
    case EACCES: return "this user may not search the folder " + PrintableText(folder) + cause;
    case ENAMETOOLONG: return "its name is longer than the file system of " + PrintableText(folder) + " takes" + cause;
    default: return "it cannot be looked up in the folder " + PrintableText(folder) + cause;
    }
}

// What the file's own marks and rights refuse; empty when nothing.
std::string FileRefusal(const FileTarget& target, const std::string& subject)
{
    if (target.immutable) return subject + " is immutable: no one may change or replace it";
    if (target.appendOnly) return subject + " is append-only: it may grow, but no one may replace it";
    if (target.readOnly) return subject + " is read-only";
    if (target.deniedToUser) return subject + " may not be written by this user";
    return "";
}

// What the folder refuses to the file put in place; empty when nothing.
std::string FolderRefusal(const FileTarget& target, const std::string& subject)
{
    const std::string& folder = target.folder;
    if (target.folderImmutable)
        return "the folder " + PrintableText(folder) + " is immutable: no file in it may be made or replaced";
    if (target.folderAppendOnly)
        return "the folder " + PrintableText(folder) + " is append-only: no file in it may be replaced";
    if (target.folderDenied == EROFS) return "the folder " + PrintableText(folder) + " is on a read-only file system";
    if (target.folderDenied != 0)
        return "this user may not make files in the folder " + PrintableText(folder) + " (" +
               SystemText(target.folderDenied) + ")";
    if (target.stickyRefusal)
        return subject + " belongs to " + UserNameOf(target.owner) + " in " + PrintableText(folder) +
               ", a sticky folder: only the file's owner or the folder's owner may replace it";
    if (target.nameLimit != 0 && static_cast<std::size_t>(target.nameLimit) < kTemporaryLength)
        return "the file system of " + PrintableText(folder) + " takes names of at most " +
               std::to_string(target.nameLimit) + " bytes, too few for the file written beside it";
    return "";
}

std::string Hex(std::uint64_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(kHexDigits, '0');
    for (std::size_t i = kHexDigits; i-- > 0; value >>= 4) text[i] = kDigits[value & 0xF];
    return text;
}

// FNV-1a: the temporary files of one file are known by its name, without the name's length.
std::uint64_t NameHash(const std::string& name)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : name) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

}  // namespace

std::string UserNameOf(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return "user " + PrintableText(std::string(found->pw_name)) + " (uid " + std::to_string(uid) + ")";
    return "uid " + std::to_string(uid);
}

std::string ShortNameOf(const std::string& fileName) { return kTemporaryPrefix + Hex(NameHash(fileName)); }

namespace {

std::string TemporaryName(const std::string& fileName)
{
    GUID unique{};
    CoCreateGuid(&unique);
    std::uint64_t bits = 0;
    std::memcpy(&bits, unique.Data4, sizeof bits);
    bits ^= static_cast<std::uint64_t>(unique.Data1) << 32 | std::uint64_t{unique.Data2} << 16 | unique.Data3;
    return ShortNameOf(fileName) + "-" + Hex(bits) + ".tmp";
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

// The replacement takes the old file's owner where the system lets this user give it.
void KeepOwner(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
    // Else at least the group, which a user may give to a file among the groups of its own.
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) return;
}

// The new name reaches the disk with the folder, not only the file's bytes.
void SyncFolder(int folder)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The file is in place already: a folder that cannot be synced (some file systems) leaves it so.
    ::fsync(fd);
    ::close(fd);
}

// The temporary file, made in the folder and recorded as unfinished in one step, with all of the
// bytes on the disk and the old file's access; the error number when it could not be made so.
int WriteTemporary(const UnfinishedFile& file, const struct stat* old, std::span<const std::uint8_t> bytes)
{
    if (file.Descriptor() < 0) return file.Error();
    const int fd = file.Descriptor();
    int error = 0;
    if (old) {
        KeepOwner(fd, *old);
        if (::fchmod(fd, old->st_mode & 07777) != 0) error = errno;
    }
    // A full disk may show only at the flush or the close: the file counts as written after both.
    if (error == 0 && (!WriteAll(fd, bytes, error) || ::fsync(fd) != 0) && error == 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// The temporary file until it is put in place: removed however the write ends, an exception of the
// caller's replacement too, and before it stops being an unfinished file of the process.
class Temporary {
public:
    Temporary(int folder, const UnfinishedFile& file, std::string name)
        : folder_(folder), name_(file.Descriptor() >= 0 ? std::move(name) : std::string())
    {
    }
    ~Temporary()
    {
        if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    void PutInPlace() { name_.clear(); }

private:
    int folder_;
    std::string name_;
};

// The system's refusal of the temporary file, in words that name the folder, never the temporary.
std::string TemporaryRefused(const std::string& folder, int error)
{
    if (error == ECANCELED) return "the process is ending: nothing more is written";
    if (error == EACCES || error == EPERM || error == EROFS)
        return "no file may be made in the folder " + PrintableText(folder) + " (" + SystemText(error) + ")";
    return SystemText(error);
}

// Why a file put in the judged file's place while it was written is left there (`now`, as the
// name was looked at, when it could be): a link the kernel's protection would not follow named as
// such, any other as another file.
std::string ReplacedMeanwhile(const FileTarget& target, const struct stat* now)
{
    if (now && S_ISLNK(now->st_mode))
        if (std::string why = UnfollowedLink(target.handle->Get(), *now); !why.empty()) return "it is now " + why;
    return "another file was put in its place while it was being written; nothing is written";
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

namespace {

// Which file the target is, and which folder holds it; `file` is the file's own status, when it is there.
void Identify(FileTarget& target, const struct stat* file)
{
    struct stat folder {};
    if (target.handle && ::fstat(target.handle->Get(), &folder) == 0) {
        target.folderDevice = folder.st_dev;
        target.folderInode = folder.st_ino;
    }
    if (!file) return;
    target.exists = true;
    target.device = file->st_dev;
    target.inode = file->st_ino;
}

// Looks at the target's name in its folder, never following it: a link's descriptor (its status in
// `info`) for the caller to judge and read, or -1 once what is there, or that nothing is, is described.
int LookAtName(FileTarget& target, struct stat& info)
{
    const int fd = ::openat(target.handle->Get(), target.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        if (error != ENOENT) {
            target.lookError = error;
            return -1;
        }
        Identify(target, nullptr);
        DescribeFolder(target, nullptr);
        return -1;
    }
    Identify(target, &info);
    if (S_ISLNK(info.st_mode)) return fd;
    ::close(fd);
    Describe(target, info);
    if (target.kind == FileKind::Regular) DescribeFolder(target, &info);
    return -1;
}

// The path as given, from where its walk began (a link's folder for a relative link's target).
fs::path GivenPath(const std::string& current, const std::string& from)
{
    std::error_code ignored;
    if (!from.empty() && current.front() != '/') return fs::path(from) / current;
    return fs::absolute(current, ignored);
}

// Where the walk stopped before the file's folder: a link not followed, a folder that is not there
// or may not be searched; or the folder the path names ("/", "a/", "a/..").
FileTarget Unreached(const PathWalk& walk, const fs::path& given)
{
    FileTarget target;
    if (!walk.link.empty()) {
        target.path = walk.link;
        target.folder = fs::path(walk.link).parent_path().string();
        target.kind = FileKind::Other;
        target.unfollowedLink = "the way to it goes through " + PrintableText(walk.link) + ", " + walk.why;
        return target;
    }
    if (walk.error == 0) {
        target.path = KernelNameOf(walk.folder->Get());
        struct stat info {};
        if (::fstat(walk.folder->Get(), &info) == 0) target.kind = KindOf(info.st_mode);
        target.folder = fs::path(target.path).parent_path().string();
        return target;
    }
    target.path = given.string();
    // "a/" when a is a file or is not there: the "/" asks for a folder, and no file is one.
    if (given.filename().empty() && (walk.error == ENOENT || walk.error == ENOTDIR)) {
        target.endsInSlash = true;
        return target;
    }
    target.folderMissing = true;
    target.folderError = walk.error;
    target.folder = given.has_parent_path() ? given.parent_path().string() : ".";
    return target;
}

}  // namespace

FileTarget FindFileTarget(const std::string& path, const SharedFolder& start)
{
    FileTarget target;
    std::string current = path.empty() ? "." : path;
    SharedFolder from = start;  // a relative link's target is walked from the link's folder
    if (start) target.folder = KernelNameOf(start->Get());
    for (int hop = 0;; ++hop) {
        const PathWalk walk = WalkPath(current, from ? from->Get() : AT_FDCWD);
        if (!walk.link.empty() || walk.error != 0 || walk.name.empty()) {
            const bool linked = target.linked;
            target = Unreached(walk, GivenPath(current, from ? target.folder : std::string()));
            target.linked = linked;
            return target;
        }
        std::string folder = KernelNameOf(walk.folder->Get());
        if (folder.empty()) folder = GivenPath(current, from ? target.folder : std::string()).parent_path().string();
        target.path = JoinPath(folder, walk.name);
        target.folder = folder;
        target.handle = walk.folder;
        target.name = walk.name;
        // The name is looked at once, without following it: the link judged is the link read.
        struct stat info {};
        const Descriptor file(LookAtName(target, info));
        if (file.Get() < 0) return target;
        if (const std::string why = UnfollowedLink(walk.folder->Get(), info); !why.empty()) {
            target.unfollowedLink =
                (target.linked ? "it leads to " + PrintableText(target.path) + ", and it is " : "it is ") + why;
            target.kind = FileKind::Other;
            return target;
        }
        std::string next;
        if (hop == kMostLinks || !ReadLinkOf(file.Get(), next)) {
            target.kind = FileKind::LinkLoop;
            return target;
        }
        target.linked = true;
        target.exists = false;
        current = next;
        from = walk.folder;
    }
}

FileTarget FileBeside(const FileTarget& target, const std::string& name)
{
    FileTarget beside;
    beside.folder = target.folder;
    beside.path = JoinPath(target.folder, name);
    beside.handle = target.handle;
    beside.name = name;
    if (!beside.handle) return beside;
    struct stat info {};
    // A link there is never followed: it is no file of the folder's to read, lock or replace.
    if (const Descriptor link(LookAtName(beside, info)); link.Get() >= 0) beside.kind = FileKind::Other;
    return beside;
}

FileTarget FileIn(const SharedFolder& folder, const std::string& name)
{
    FileTarget in;
    in.handle = folder;
    in.folder = KernelNameOf(folder->Get());
    return FileBeside(in, name);
}

bool SameFile(const FileTarget& a, const FileTarget& b)
{
    if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) return true;
    return a.handle && b.handle && a.folderDevice == b.folderDevice && a.folderInode == b.folderInode &&
           a.name == b.name;
}

FileTarget AsItIsNow(const FileTarget& target)
{
    // Where no folder was reached there is nothing to look at again.
    return target.handle ? FileBeside(target, target.name) : target;
}

std::string ReadWholeFile(const FileTarget& target, std::uint64_t limit, std::string& bytes)
{
    bytes.clear();
    if (!target.handle) return WhyNotReplaceable(target);
    // Never a link put in its place since, nor what would hold the reader (a pipe).
    const Descriptor file(
        ::openat(target.handle->Get(), target.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        return errno == ELOOP ? "a symbolic link was put in its place"
                              : "it cannot be opened (" + SystemText(errno) + ")";
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return "it is not a regular file";
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return "it cannot be read (" + SystemText(errno) + ")";
        if (n == 0) return {};
        if (bytes.size() + static_cast<std::size_t>(n) > limit)
            return "it is larger than " + std::to_string(limit) + " bytes";
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string WhyNotReplaceable(const FileTarget& target)
{
    if (target.endsInSlash) return "it ends in \"/\", which names a folder, not a file";
    if (target.folderMissing) return FolderUnreachable(target.folder, target.folderError);
    if (target.lookError != 0) return NameUnreadable(target.folder, target.lookError);
    if (!target.unfollowedLink.empty()) return target.unfollowedLink;
    const std::string subject = target.linked ? "it leads to " + PrintableText(target.path) + ", which" : "it";
    switch (target.kind) {
    case FileKind::Missing: return FolderRefusal(target, subject);
    case FileKind::Regular:
        if (std::string why = FileRefusal(target, subject); !why.empty()) return why;
        return FolderRefusal(target, subject);
    case FileKind::Folder: return subject + " is a folder";
    case FileKind::Device: return subject + " is a device";
    case FileKind::Pipe: return subject + " is a pipe";
    case FileKind::Socket: return subject + " is a socket";
    case FileKind::LinkLoop: return "its symbolic links do not end at a file";
    case FileKind::Other: break;
    }
    return subject + " is not a regular file";
}

bool IsTemporaryName(const std::string& name)
{
    constexpr std::size_t kPrefix = sizeof kTemporaryPrefix - 1;
    const auto hexAt = [&](std::size_t at) {
        return name.find_first_not_of("0123456789abcdef", at) == at + kHexDigits;
    };
    return name.size() == kTemporaryLength && name.starts_with(kTemporaryPrefix) && hexAt(kPrefix) &&
           name[kPrefix + kHexDigits] == '-' && hexAt(kPrefix + kHexDigits + 1) && name.ends_with(".tmp");
}

bool IsTemporaryOf(const std::string& name, const std::string& fileName)
{
    return IsTemporaryName(name) && name.starts_with(ShortNameOf(fileName) + "-");
}

namespace {
// Whether the file `name` in the open folder `folder` is a program or a library (an ELF object):
// the writer never writes one, so a file of the temporaries' form that is one is no leftover of a
// killed save but a library a class registry may name, kept.
bool IsProgramFile(int folder, const char* name)
{
    const Descriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    char start[4] = {};
    return file.Get() >= 0 && ::pread(file.Get(), start, sizeof start, 0) == sizeof start &&
           std::memcmp(start, "\177ELF", sizeof start) == 0;
}
}  // namespace

void RemoveStaleTemporaries(const std::string& path) { RemoveStaleTemporaries(FindFileTarget(path)); }

void RemoveStaleTemporaries(const FileTarget& target)
{
    if (!target.handle) return;
    const int fd = ::openat(target.handle->Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return;
    }
    while (const struct dirent* entry = ::readdir(folder)) {
        if (!IsTemporaryOf(entry->d_name, target.name)) continue;
        // Only what this user's writer leaves: a file of another user (in a folder all may write, a
        // sticky one too, where root could remove it) or one with a second name is no leftover of its.
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid() && info.st_nlink == 1 && !IsProgramFile(fd, entry->d_name))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(folder);
}

std::string ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                                const Replacement& replacement)
{
    return ReplaceFileContents(FindFileTarget(path), bytes, replacement);
}

std::string ReplaceFileContents(const FileTarget& target, std::span<const std::uint8_t> bytes,
                                const Replacement& replacement)
{
    if (std::string why = WhyNotReplaceable(target); !why.empty()) return why;
    if (!target.handle) return FolderUnreachable(target.folder, ENOENT);
    // The temporary file is made and renamed in the folder the walk found, whatever its path meets later.
    const int folder = target.handle->Get();
    struct stat old {};
    const bool replacing = target.kind == FileKind::Regular;
    // The file replaced is the file judged: another put in its place since (a link) keeps its place.
    if (replacing) {
        const bool looked = ::fstatat(folder, target.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (!looked || !S_ISREG(old.st_mode) || old.st_dev != target.device || old.st_ino != target.inode)
            return ReplacedMeanwhile(target, looked ? &old : nullptr);
    }
    const std::string& name = target.name;
    const std::string temporary = TemporaryName(name);
    // A process ended at once while the file is written or put in place removes it first; a
    // process that is ending makes none. A new file gets what the process's file mask leaves of the
    // usual access, as any file the user makes.
    const UnfinishedFile unfinished(target.handle, temporary, JoinPath(target.folder, temporary), [&] {
        return ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        replacing ? 0600 : 0666);
    });
    Temporary written(folder, unfinished, temporary);
    if (const int error = WriteTemporary(unfinished, replacing ? &old : nullptr, bytes); error != 0)
        return TemporaryRefused(target.folder, error);
    const PutInPlace put = [&]() -> std::string {
        if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
            return "it could not be put in place (" + SystemText(errno) + ")";
        written.PutInPlace();
        SyncFolder(folder);
        return {};
    };
    return replacement ? replacement(put) : put();
}
