#include "platform/win32/PathWalk.h"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/win32/FileReplace.h"

namespace {

// The folder /proc itself: its links (self, thread-self, mounts) name folders and files as any link
// does; every other link of the process file system is one the kernel keeps to an open file.
constexpr ino_t kProcessRootInode = 1;

std::deque<std::string> PartsOf(const std::string& path)
{
    std::deque<std::string> parts;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Whether the path's last name names a folder: it ends in "/", ".", ".." (or it is empty).
bool NamesFolder(const std::string& path, const std::deque<std::string>& parts)
{
    return parts.empty() || path.back() == '/' || parts.back() == "." || parts.back() == "..";
}

SharedFolder Opened(int fd) { return fd < 0 ? nullptr : std::make_shared<const FolderHandle>(fd); }

SharedFolder StartOf(const std::string& path, int start)
{
    if (!path.empty() && path.front() == '/') return Opened(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (start == AT_FDCWD) return Opened(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return Opened(::fcntl(start, F_DUPFD_CLOEXEC, 0));
}

// A link the kernel keeps to what a process has open: why it is not followed; empty when it is none.
std::string ProcessLinkRefusal(int folder)
{
    struct statfs system {};
    struct stat info {};
    if (::fstatfs(folder, &system) != 0 || system.f_type != PROC_SUPER_MAGIC) return {};
    if (::fstat(folder, &info) != 0 || info.st_ino == kProcessRootInode) return {};
    return "a link the kernel keeps to what a process has open (as those in /proc/self/fd, /proc/thread-self/fd "
           "and /dev/fd): it leads to whatever is open there at that moment, not to a file a name names, so no "
           "file is written or read through it";
}

// One name of the way, opened from the folder reached without following it: the next folder, a
// link's target pushed onto the way, or the reason the walk stops.
class Walker {
public:
    Walker(PathWalk& walk, std::deque<std::string>& left, const LinkJudge& judge)
        : walk_(walk), left_(left), judge_(judge)
    {
    }
    bool Step(const std::string& part)
    {
        if (part == ".") return true;
        const int fd =
            ::openat(walk_.folder->Get(), part.c_str(), (part == ".." ? O_DIRECTORY : O_NOFOLLOW) | O_PATH | O_CLOEXEC);
        if (fd < 0) return Stop(errno);
        SharedFolder next = Opened(fd);
        struct stat info {};
        if (::fstat(fd, &info) != 0) return Stop(errno);
        if (S_ISDIR(info.st_mode)) {
            walk_.folder = std::move(next);
            return true;
        }
        if (!S_ISLNK(info.st_mode)) return Stop(ENOTDIR);
        std::string why = UnfollowedLink(walk_.folder->Get(), info);
        if (why.empty() && judge_) why = judge_(walk_.folder->Get(), info);
        if (!why.empty()) {
            walk_.link = JoinPath(KernelNameOf(walk_.folder->Get()), part);
            walk_.why = std::move(why);
            return false;
        }
        std::string target;
        if (++hops_ > kMostLinks) return Stop(ELOOP);
        if (!ReadLinkOf(fd, target)) return Stop(errno != 0 ? errno : ENOENT);
        const std::deque<std::string> parts = PartsOf(target);
        left_.insert(left_.begin(), parts.begin(), parts.end());
        if (target.front() == '/') walk_.folder = StartOf(target, AT_FDCWD);
        return walk_.folder != nullptr || Stop(errno);
    }

private:
    bool Stop(int error)
    {
        walk_.error = error;
        return false;
    }
    PathWalk& walk_;
    std::deque<std::string>& left_;
    const LinkJudge& judge_;
    int hops_ = 0;
};

}  // namespace

std::string ThroughDescriptor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string ThroughKeptDescriptor(const SharedFolder& folder)
{
    struct KeptFolder {
        SharedFolder folder;
        dev_t device;
        ino_t inode;
    };
    struct Kept {
        std::mutex lock;
        std::vector<KeptFolder> folders;
    };
    static auto& kept = quillon::ProcessLifetime<Kept>("a library may still read through a kept folder at exit");
    struct stat info {};
    const bool known = ::fstat(folder->Get(), &info) == 0;
    const std::lock_guard<std::mutex> guard(kept.lock);
    // A folder kept already is handed on through the descriptor kept for it: one per folder, however
    // often it is walked.
    for (const KeptFolder& each : kept.folders)
        if (known && each.device == info.st_dev && each.inode == info.st_ino)
            return ThroughDescriptor(each.folder->Get());
    // One whose identity the system does not give is kept as it is, never matched.
    kept.folders.push_back({folder, known ? info.st_dev : dev_t{}, known ? info.st_ino : ino_t{}});
    return ThroughDescriptor(folder->Get());
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string KernelNameOf(int fd)
{
    char buffer[PATH_MAX];
    const std::string handle = ThroughDescriptor(fd);
    const ssize_t n = ::readlink(handle.c_str(), buffer, sizeof buffer);
    if (n <= 0 || buffer[0] != '/' || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

bool ReadLinkOf(int link, std::string& target)
{
    char buffer[PATH_MAX];
    errno = 0;
    const ssize_t n = ::readlinkat(link, "", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return false;
    target.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string UnfollowedLink(int folder, const struct stat& link)
{
    if (std::string why = ProcessLinkRefusal(folder); !why.empty()) return why;
    if (link.st_uid == ::geteuid()) return {};
    struct stat holder {};
    if (::fstat(folder, &holder) != 0) return {};
    if ((holder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return {};
    if (holder.st_uid == link.st_uid) return {};
    return "a symbolic link of " + UserNameOf(link.st_uid) + " in " + PrintableText(KernelNameOf(folder)) +
           ", a sticky folder that all may write; such a link is followed only when it belongs to this user or to "
           "the folder's owner (" +
           UserNameOf(holder.st_uid) + ")";
}

PathWalk WalkPath(const std::string& path, int start, const LinkJudge& judge)
{
    PathWalk walk;
    std::deque<std::string> left = PartsOf(path);
    const bool folderOnly = NamesFolder(path, left);
    walk.folder = StartOf(path, start);
    if (!walk.folder) {
        walk.error = errno;
        return walk;
    }
    Walker walker(walk, left, judge);
    while (!left.empty()) {
        std::string part = std::move(left.front());
        left.pop_front();
        // The last name is the file's own: its folder is where the walk ends.
        if (left.empty() && !folderOnly) {
            walk.name = std::move(part);
            break;
        }
        if (!walker.Step(part)) break;
    }
    return walk;
}

FolderWalk WalkToFolder(const std::string& path, int start, const LinkJudge& judge)
{
    FolderWalk found;
    // A last "/" makes the walk take the last name as a folder of the way, a link to it judged.
    const PathWalk walk = WalkPath(path.empty() ? "./" : path + "/", start, judge);
    if (!walk.link.empty()) {
        found.error = ELOOP;
        found.why = "the way to it goes through " + PrintableText(walk.link) + ", " + walk.why;
        return found;
    }
    if (walk.error == 0 && walk.folder) {
        found.folder = walk.folder;
        return found;
    }
    found.error = walk.error != 0 ? walk.error : ENOENT;
    found.why = found.error == ENOENT    ? "there is no such folder"
                : found.error == ENOTDIR ? "it, or a name on the way to it, is no folder"
                                         : "it cannot be reached (" + std::string(std::strerror(found.error)) + ")";
    return found;
}

SharedFolder MakeFolderIn(const SharedFolder& folder, const std::string& name, std::string& why, mode_t mode)
{
    if (::mkdirat(folder->Get(), name.c_str(), mode) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        return nullptr;
    }
    const int fd = ::openat(folder->Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return Opened(fd);
    why = errno == ELOOP || errno == ENOTDIR ? "something that is no folder was put in its place"
                                             : std::string(std::strerror(errno));
    return nullptr;
}
