#include "platform/win32/FileReplace.h"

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
#include "platform/base/Utf8.h"
#include "platform/com/Guid.h"
#include "platform/win32/UnfinishedFiles.h"

namespace fs = std::filesystem;

namespace {

// A link's target may be a link again; a loop ends at the system's own limit of hops.
constexpr int kMostLinks = 40;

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

// The kernel's own name of the folder the path names, as the kernel walks to it (its links, its
// "..", its protection of links where the system sets it); the error number when it cannot be
// reached, else 0.
int KernelFolder(const std::string& path, std::string& name)
{
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[PATH_MAX];
    const std::string handle = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(handle.c_str(), buffer, sizeof buffer);
    ::close(fd);
    if (n > 0 && buffer[0] == '/' && static_cast<std::size_t>(n) < sizeof buffer) {
        name.assign(buffer, static_cast<std::size_t>(n));
        return 0;
    }
    // Without /proc the C library walks the path the same way.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return errno;
    name = real;
    std::free(real);
    return 0;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A file's own marks, which hold for every user, root too.
struct Marks {
    bool immutable = false;
    bool appendOnly = false;
};

Marks MarksOf(const std::string& path)
{
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0) return {};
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

// Why the kernel's protection of links would not follow the link `info` in `folder` ("a symbolic
// link of ..., and the rule"); empty when it would. The rule holds here whatever the system's
// setting: in a sticky folder all may write, a link is followed only when it belongs to the user
// who follows it or to the folder's owner.
std::string UnfollowedLink(const std::string& folder, const struct stat& info)
{
    if (info.st_uid == ::geteuid()) return {};
    struct stat holder {};
    if (::stat(folder.c_str(), &holder) != 0) return {};
    if ((holder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return {};
    if (holder.st_uid == info.st_uid) return {};
    return "a symbolic link of " + UserNameOf(info.st_uid) + " in " + folder +
           ", a sticky folder that all may write; such a link is followed only when it belongs to this user or to "
           "the folder's owner (" +
           UserNameOf(holder.st_uid) + ")";
}

// A link on the way to a folder that the kernel's protection would not follow: the link and why.
struct RefusedLink {
    std::string link;
    std::string why;
};

// The path's parts after its root, in order ("a//./b/" gives "a", ".", "b").
void PushParts(std::deque<std::string>& left, const fs::path& path)
{
    std::vector<std::string> parts;
    for (const fs::path& part : path.relative_path())
        if (!part.empty()) parts.push_back(part.string());
    left.insert(left.begin(), parts.begin(), parts.end());
}

// Walks the way to `folder` as the kernel walks it (a link's target in its turn, ".." from where
// the walk is) and finds the first link on it, a link to a folder too, that the kernel's
// protection would not follow. Where the way meets what is no folder, cannot be looked at or has
// links without end, the walk stops: the kernel's own walk names that.
RefusedLink RefusedLinkOnTheWay(const std::string& folder)
{
    std::error_code error;
    std::string at = fs::path(folder).is_absolute() ? "/" : fs::current_path(error).string();
    if (error) return {};  // no working folder: the kernel's walk says so
    std::deque<std::string> left;
    PushParts(left, folder);
    for (int hops = 0; !left.empty();) {
        const std::string part = left.front();
        left.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            at = fs::path(at).parent_path().string();
            continue;
        }
        const std::string next = Joined(at, part);
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) return {};
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISDIR(info.st_mode)) return {};
            at = next;
            continue;
        }
        if (std::string why = UnfollowedLink(at, info); !why.empty()) return {next, std::move(why)};
        const fs::path target = fs::read_symlink(next, error);
        if (error || ++hops > kMostLinks) return {};
        if (target.is_absolute()) at = "/";
        PushParts(left, target);
    }
    return {};
}

// The refusal of a path whose way goes through a link the kernel's protection would not follow;
// false when there is none.
bool RefusedOnTheWay(FileTarget& target, const std::string& folder)
{
    const RefusedLink refused = RefusedLinkOnTheWay(folder);
    if (refused.link.empty()) return false;
    target.path = refused.link;
    target.folder = fs::path(refused.link).parent_path().string();
    target.kind = FileKind::Other;
    target.unfollowedLink = "the way to it goes through " + refused.link + ", " + refused.why;
    return true;
}

// What is at the kernel's name of a file that is not a link.
void Describe(FileTarget& target, const struct stat& info)
{
    target.kind = KindOf(info.st_mode);
    if (target.kind != FileKind::Regular) return;
    const Marks marks = MarksOf(target.path);
    target.immutable = marks.immutable;
    target.appendOnly = marks.appendOnly;
    // The system answers for the process's own user (its rights, a read-only mount); a file no one
    // may write keeps that mark also for a user whom the system would let write anyway.
    const bool denied = ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
    target.readOnly = (info.st_mode & 0222) == 0 || (denied && errno == EROFS);
    target.deniedToUser = denied;
}

// What putting a file in place in the target's folder needs: a file made there, renamed over the
// old one. `file` is the old file, when there is one.
void DescribeFolder(FileTarget& target, const struct stat* file)
{
    if (::faccessat(AT_FDCWD, target.folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) target.folderDenied = errno;
    const Marks marks = MarksOf(target.folder);
    target.folderImmutable = marks.immutable;
    target.folderAppendOnly = marks.appendOnly;
    struct stat folder {};
    if (file && ::stat(target.folder.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
        file->st_uid != ::geteuid() && folder.st_uid != ::geteuid() && !ActsAsAnyOwner()) {
        target.stickyRefusal = true;
        target.owner = file->st_uid;
    }
    const long limit = ::pathconf(target.folder.c_str(), _PC_NAME_MAX);
    target.nameLimit = limit > 0 ? limit : 0;
}

// A path that names a folder ("/", "a/", "a/.", "a/.."), wherever the kernel finds it.
FileTarget FolderNamed(const fs::path& given, const std::string& name)
{
    FileTarget target;
    if (RefusedOnTheWay(target, given.string())) return target;
    std::error_code ignored;
    std::string real;
    const int error = KernelFolder(given.string(), real);
    if (error == 0) {
        target.path = real;
        struct stat info {};
        if (::stat(real.c_str(), &info) == 0) target.kind = KindOf(info.st_mode);
        target.folder = fs::path(real).parent_path().string();
        return target;
    }
    target.path = fs::absolute(given, ignored).string();
    // "a/" when a is a file or is not there: the "/" asks for a folder, and no file is one.
    if (name.empty() && (error == ENOENT || error == ENOTDIR)) {
        target.endsInSlash = true;
        return target;
    }
    target.folderMissing = true;
    target.folderError = error;
    target.folder = fs::absolute(given.parent_path(), ignored).string();
    return target;
}

std::string FolderUnreachable(const std::string& folder, int error)
{
    const std::string cause = " (" + SystemText(error) + ")";
    switch (error) {
    case ENOENT: return "there is no folder " + folder;
    case EACCES: return "this user may not search the way to the folder " + folder + cause;
    case ENOTDIR: return "there is a file, not a folder, at " + folder + " or on the way to it" + cause;
    case ELOOP: return "the symbolic links on the way to the folder " + folder + " do not end" + cause;
    default: return "the folder " + folder + " cannot be reached" + cause;
    }
}

std::string NameUnreadable(const std::string& folder, int error)
{
    const std::string cause = " (" + SystemText(error) + ")";
    switch (error) {
    case EACCES: return "this user may not search the folder " + folder + cause;
    case ENAMETOOLONG: return "its name is longer than the file system of " + folder + " takes" + cause;
    default: return "it cannot be looked up in the folder " + folder + cause;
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
    if (target.folderImmutable) return "the folder " + folder + " is immutable: no file in it may be made or replaced";
    if (target.folderAppendOnly) return "the folder " + folder + " is append-only: no file in it may be replaced";
    if (target.folderDenied == EROFS) return "the folder " + folder + " is on a read-only file system";
    if (target.folderDenied != 0)
        return "this user may not make files in the folder " + folder + " (" + SystemText(target.folderDenied) + ")";
    if (target.stickyRefusal)
        return subject + " belongs to " + UserNameOf(target.owner) + " in " + folder +
               ", a sticky folder: only the file's owner or the folder's owner may replace it";
    if (target.nameLimit != 0 && static_cast<std::size_t>(target.nameLimit) < kTemporaryLength)
        return "the file system of " + folder + " takes names of at most " + std::to_string(target.nameLimit) +
               " bytes, too few for the file written beside it";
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
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// A descriptor closed however the write ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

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
        return "no file may be made in the folder " + folder + " (" + SystemText(error) + ")";
    return SystemText(error);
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
        if (name.empty() || name == "." || name == "..") {
            const bool linked = target.linked;
            target = FolderNamed(given, name);
            target.linked = linked;
            return target;
        }
        const std::string folderGiven = given.has_parent_path() ? given.parent_path().string() : ".";
        if (RefusedOnTheWay(target, folderGiven)) return target;
        std::string folder;
        if (const int error = KernelFolder(folderGiven, folder); error != 0) {
            std::error_code ignored;
            target.path = fs::absolute(given, ignored).string();
            target.folderMissing = true;
            target.folderError = error;
            target.folder = fs::absolute(folderGiven, ignored).string();
            return target;
        }
        target.path = Joined(folder, name);
        target.folder = folder;
        struct stat info {};
        if (::lstat(target.path.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                target.lookError = errno;
                return target;
            }
            DescribeFolder(target, nullptr);
            return target;
        }
        if (!S_ISLNK(info.st_mode)) {
            Describe(target, info);
            if (target.kind == FileKind::Regular) DescribeFolder(target, &info);
            return target;
        }
        if (const std::string why = UnfollowedLink(folder, info); !why.empty()) {
            target.unfollowedLink = (target.linked ? "it leads to " + target.path + ", and it is " : "it is ") + why;
            target.kind = FileKind::Other;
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
    if (target.endsInSlash) return "it ends in \"/\", which names a folder, not a file";
    if (target.folderMissing) return FolderUnreachable(target.folder, target.folderError);
    if (target.lookError != 0) return NameUnreadable(target.folder, target.lookError);
    if (!target.unfollowedLink.empty()) return target.unfollowedLink;
    const std::string subject = target.linked ? "it leads to " + target.path + ", which" : "it";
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

bool IsTemporaryOf(const std::string& name, const std::string& fileName)
{
    const std::string prefix = ShortNameOf(fileName) + "-";
    if (name.size() == kTemporaryLength && name.starts_with(prefix) && name.ends_with(".tmp"))
        return name.find_first_not_of("0123456789abcdef", prefix.size()) == kTemporaryLength - 4;
    // The form of earlier versions: "<file>.{GUID}.tmp".
    const std::string older = fileName + ".";
    if (name.size() <= older.size() + 4 || !name.starts_with(older) || !name.ends_with(".tmp")) return false;
    GUID unique{};
    return GuidFromString(Utf8ToWide(name.substr(older.size(), name.size() - older.size() - 4)), unique);
}

void RemoveStaleTemporaries(const std::string& path)
{
    const fs::path file(path);
    const std::string own = file.filename().string();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), error)) {
        if (!IsTemporaryOf(entry.path().filename().string(), own)) continue;
        std::error_code ignored;
        if (entry.is_symlink(ignored) || !entry.is_regular_file(ignored)) continue;
        fs::remove(entry.path(), ignored);
    }
}

std::string ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                                const Replacement& replacement)
{
    const FileTarget target = FindFileTarget(path);
    if (std::string why = WhyNotReplaceable(target); !why.empty()) return why;
    // The temporary file is made and renamed in the folder found, whatever its path meets later.
    const Descriptor folder(::open(target.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return FolderUnreachable(target.folder, errno);
    struct stat old {};
    const bool replacing = target.kind == FileKind::Regular && ::stat(target.path.c_str(), &old) == 0;
    const std::string name = fs::path(target.path).filename().string();
    const std::string temporary = TemporaryName(name);
    // A process ended at once while the file is written or put in place removes it first; a
    // process that is ending makes none. A new file gets what the process's file mask leaves of the
    // usual access, as any file the user makes.
    const UnfinishedFile unfinished((fs::path(target.folder) / temporary).string(), [&] {
        return ::openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        replacing ? 0600 : 0666);
    });
    Temporary written(folder.Get(), unfinished, temporary);
    if (const int error = WriteTemporary(unfinished, replacing ? &old : nullptr, bytes); error != 0)
        return TemporaryRefused(target.folder, error);
    const PutInPlace put = [&]() -> std::string {
        if (::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0)
            return "it could not be put in place (" + SystemText(errno) + ")";
        written.PutInPlace();
        SyncFolder(target.folder);
        return {};
    };
    return replacement ? replacement(put) : put();
}
