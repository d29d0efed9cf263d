#include "platform/win32/OwnWay.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/PathWalk.h"

namespace {

std::string NameOfGroup(gid_t group)
{
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(4096);
    while (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1 << 24))
        buffer.resize(buffer.size() * 2);
    if (!found) return "gid " + std::to_string(group);
    return PrintableText(found->gr_name) + " (gid " + std::to_string(group) + ")";
}

// The group's listed members, and the users whose own group it is, but `owner` and root.
std::vector<std::string> OtherMembers(gid_t group, uid_t owner)
{
    std::vector<std::string> others;
    std::string ownerName;
    {
        struct passwd entry {};
        struct passwd* found = nullptr;
        std::vector<char> buffer(4096);
        if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 && found) ownerName = found->pw_name;
    }
    const auto add = [&](const std::string& name) {
        if (name != ownerName && name != "root" && std::find(others.begin(), others.end(), name) == others.end())
            others.push_back(name);
    };
    {
        struct group entry {};
        struct group* found = nullptr;
        std::vector<char> buffer(4096);
        while (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
               buffer.size() < (1 << 24))
            buffer.resize(buffer.size() * 2);
        for (char** member = found ? found->gr_mem : nullptr; member && *member; ++member) add(*member);
    }
    // The user database is read one entry after another: one reader at a time.
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    ::setpwent();
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    while (::getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found)
        if (found->pw_gid == group && found->pw_uid != owner && found->pw_uid != 0) add(found->pw_name);
    ::endpwent();
    return others;
}

}  // namespace

std::string OthersInGroup(gid_t group, uid_t owner)
{
    // Who a group holds is the system administrator's to change: asked once for each group and owner.
    struct Known {
        std::mutex lock;
        std::map<std::pair<gid_t, uid_t>, std::string> others;
    };
    static auto& known = quillon::ProcessLifetime<Known>("a library's static objects may still judge a file at exit");
    {
        const std::lock_guard<std::mutex> guard(known.lock);
        if (const auto found = known.others.find({group, owner}); found != known.others.end()) return found->second;
    }
    const std::vector<std::string> members = OtherMembers(group, owner);
    std::string text;
    constexpr std::size_t kNamed = 3;
    for (std::size_t i = 0; i < members.size() && i < kNamed; ++i)
        text += (i == 0 ? "" : i + 1 == members.size() ? " and " : ", ") + PrintableText(members[i]);
    if (members.size() > kNamed) text += " and " + std::to_string(members.size() - kNamed) + " more";
    const std::lock_guard<std::mutex> guard(known.lock);
    known.others.emplace(std::make_pair(group, owner), text);
    return text;
}

std::string NotOwn(const struct stat& info, const std::string& shown, bool inSticky, const std::string& path)
{
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return shown + " belongs to " + UserNameOf(info.st_uid) + ", not to this user";
    if (inSticky && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0) return {};
    if ((info.st_mode & S_IWOTH) != 0) return shown + " may be written by every user";
    if ((info.st_mode & S_IWGRP) == 0) return {};
    const std::string others = OthersInGroup(info.st_gid, info.st_uid);
    if (!others.empty())
        return shown + " may be written by its group " + NameOfGroup(info.st_gid) + ", which holds " +
               (others.find(' ') == std::string::npos ? "the user " : "the users ") + others + " too (chmod g-w " +
               (path.empty() ? shown : path) + " stops that)";
    return {};
}

std::string NotOwnWay(const SharedFolder& folder, bool stickyHolds)
{
    struct stat info {};
    if (::fstat(folder->Get(), &info) != 0)
        return "its folder cannot be looked at (" + std::string(std::strerror(errno)) + ")";
    if (std::string why = NotOwn(info, PrintableText(KernelNameOf(folder->Get())), stickyHolds); !why.empty())
        return why;
    for (SharedFolder below = folder;;) {
        const int fd = ::openat(below->Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return "the folder above " + PrintableText(KernelNameOf(below->Get())) + " cannot be opened";
        const auto above = std::make_shared<const FolderHandle>(fd);
        struct stat up {};
        if (::fstat(fd, &up) != 0)
            return "the folder above " + PrintableText(KernelNameOf(below->Get())) + " cannot be looked at";
        // The root is its own parent.
        if (up.st_dev == info.st_dev && up.st_ino == info.st_ino) return {};
        const std::string name = PrintableText(KernelNameOf(fd));
        if (std::string why = NotOwn(up, name + ", a folder on the way to it,", true, name); !why.empty())
            return why;
        info = up;
        below = above;
    }
}
