#include "platform/win32/WayStamp.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

// The folder of a path as the loader tried it: the working folder for a bare name.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's name of the folder, its links followed; empty where it is not there.
std::string KernelName(const std::string& folder)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

WayStamp::WayStamp(const std::vector<std::string>& places, const std::vector<std::string>& files)
{
    std::set<std::string> folders;
    for (const std::string& place : places) folders.insert(FolderOf(place));
    for (const std::string& file : files) folders.insert(FolderOf(file));
    for (const std::string& folder : folders) {
        Folder(folder);
        if (const std::string real = KernelName(folder); !real.empty() && real != folder) Folder(real);
    }
    for (const std::string& file : files) Stamp(file, true);
}

void WayStamp::Folder(const std::string& folder)
{
    // Every folder from the root (or the working folder) to it, as named, none followed.
    for (std::size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1))
        Stamp(folder.substr(0, end), false);
    Stamp(folder.front() == '/' ? "/" : ".", false);
    Stamp(folder, false);
}

void WayStamp::Stamp(const std::string& path, bool file)
{
    const std::string key = (file ? "file " : "way ") + path;
    if (entries_.contains(key)) return;
    Entry entry;
    struct stat info {};
    // A folder's way as named, a link on it as it is; a file as the loader opens it.
    if ((file ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) == 0) {
        entry.exists = true;
        entry.device = info.st_dev;
        entry.inode = info.st_ino;
        entry.mode = info.st_mode;
        entry.owner = info.st_uid;
        entry.group = info.st_gid;
        if (file) {
            entry.changed = info.st_ctim.tv_sec;
            entry.changedNanoseconds = info.st_ctim.tv_nsec;
        }
        if (!file && !S_ISLNK(info.st_mode)) {
            char access[4096];
            const ssize_t size = ::lgetxattr(path.c_str(), "system.posix_acl_access", access, sizeof access);
            if (size > 0) entry.access.assign(access, static_cast<std::size_t>(size));
        }
    }
    entries_.emplace(key, std::move(entry));
}
