/*
 * Judges whether anyone but the process's effective user and root could change a file or folder or
 * the folders above it, and words each finding as text that also says what would stop it.
 * NotOwnWayCauses climbs from a folder to the root and puts each step to NotOwn, which looks at
 * owner, mode bits and access list in that order and asks OthersInGroup whom a writing group
 * really holds. An empty text or list means that nothing was found. Group answers are kept for the
 * whole process under a mutex, folder judgements in the WayJudgements object.
 */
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
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/win32/AccessList.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/PathWalk.h"

namespace {

// The group's name; empty where the system has none for it.
std::string GroupNameOf(gid_t group)
{
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(4096);
    // ERANGE means the buffer was too small for the entry; it doubles from 4096 bytes up to 16
    // MiB. If the lookup still fails, found stays null and the group counts as nameless.
    while (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1 << 24))
        buffer.resize(buffer.size() * 2);
    return found ? PrintableText(found->gr_name) : std::string();
}

std::string NameOfGroup(gid_t group)
{
    const std::string name = GroupNameOf(group);
    const std::string number = std::to_string(group);
    // Gives "staff (gid 50)", or "gid 50" for a group without a name.
    return name.empty() ? "gid " + number : name + " (gid " + number + ")";
}

// Returns the name as the database has it, not made printable, because OtherMembers compares it
// with other raw names. Empty when the lookup finds nothing.
std::string LoginOf(uid_t user)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return {};
}

// The group's listed members, and the users whose own group it is, but `owner`, this user and root.
std::vector<std::string> OtherMembers(gid_t group, uid_t owner)
{
    std::vector<std::string> others;
    const std::string ownerName = LoginOf(owner);
    const std::string userName = LoginOf(::geteuid());
    // Compares names, since a group lists its members by name only. Someone who is both a listed
    // member and has the group as primary group is added once.
    const auto add = [&](const std::string& name) {
        if (name != ownerName && name != userName && name != "root" &&
            std::find(others.begin(), others.end(), name) == others.end())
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
    // A group's member list usually leaves out users who have it as their primary group, so pw_gid
    // is compared as well.
    while (::getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found)
        if (found->pw_gid == group && found->pw_uid != owner && found->pw_uid != ::geteuid() && found->pw_uid != 0)
            add(found->pw_name);
    ::endpwent();
    return others;
}

// "the user ann" or "the users ann, bob and 2 more".
std::string TheUsers(const std::string& others)
{
    // A single name has no space, while two or more are joined with ", " or " and ", so a space
    // tells the plural.
    return (others.find(' ') == std::string::npos ? "the user " : "the users ") + others;
}

// What the entry's access list lets another user write besides its owning group, with the command
// that takes it away; empty when nothing.
std::string ListedWriters(const AccessList& list, const struct stat& info, const std::string& shown,
                          const std::string& fix)
{
    // Stops at the first writer that counts, users before groups, so an entry yields one finding
    // at a time.
    for (const uid_t user : list.writingUsers) {
        if (user == info.st_uid || user == ::geteuid() || user == 0) continue;
        const std::string login = LoginOf(user);
        return shown + " may be written by " + UserNameOf(user) + ", whom its access list names (setfacl -x u:" +
               (login.empty() ? std::to_string(user) : PrintableText(login)) + " " + fix + " stops that)";
    }
    for (const gid_t group : list.writingGroups) {
        const std::string others = OthersInGroup(group, info.st_uid);
        // A group that holds nobody else gives no one new access and is passed over.
        if (others.empty()) continue;
        return shown + " may be written by the group " + NameOfGroup(group) +
               ", which its access list names and which holds " + TheUsers(others) +
               " too (setfacl -x g:" + (GroupNameOf(group).empty() ? std::to_string(group) : GroupNameOf(group)) + " " +
               fix + " stops that)";
    }
    return {};
}

}  // namespace

std::string OthersInGroup(gid_t group, uid_t owner)
{
    // Who a group holds is the system administrator's to change: asked once for each group, owner
    // and user of the process.
    struct Known {
        std::mutex lock;
        std::map<std::tuple<gid_t, uid_t, uid_t>, std::string> others;
    };
    static auto& known = quillon::ProcessLifetime<Known>("a library's static objects may still judge a file at exit");
    // The effective user is part of the key because the answer leaves that user out; a process
    // that changes it gets a fresh answer.
    const auto key = std::make_tuple(group, owner, ::geteuid());
    {
        const std::lock_guard<std::mutex> guard(known.lock);
        if (const auto found = known.others.find(key); found != known.others.end()) return found->second;
    }
    // Worked out without the cache's lock, so a slow user database does not block readers of known
    // answers. Two threads may do the same work; emplace then keeps the first entry.
    const std::vector<std::string> members = OtherMembers(group, owner);
    std::string text;
    constexpr std::size_t kNamed = 3;
    // Two members give "ann and bob", three "ann, bob and cy", five "ann, bob, cy and 2 more".
    for (std::size_t i = 0; i < members.size() && i < kNamed; ++i)
        text += (i == 0 ? "" : i + 1 == members.size() ? " and " : ", ") + PrintableText(members[i]);
    if (members.size() > kNamed) text += " and " + std::to_string(members.size() - kNamed) + " more";
    const std::lock_guard<std::mutex> guard(known.lock);
    known.others.emplace(key, text);
    return text;
}

std::string NotOwn(const EntryAt& at, const struct stat& info, const std::string& shown, bool inSticky,
                   const std::string& path)
{
    // The text shown may carry extra words, as it does for folders on the way; path then supplies
    // the bare name for the command.
    const std::string fix = path.empty() ? shown : path;
    // Comes before every look at the mode, because an owner can change the mode at will. This
    // holds for sticky folders too.
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return shown + " belongs to " + UserNameOf(info.st_uid) +
               ", not to this user (a place of this user's own, or root's chown, stops that)";
    const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
    // In a sticky folder only an entry's owner, the folder's owner or root may remove or rename
    // the entry. Where the caller accepts that, a root-owned folder of mode 1777 passes here and
    // its write bits are not looked at.
    if (inSticky && sticky) return {};
    // Taking away what all may write from a sticky folder (as /tmp is) would take it from its users.
    if (sticky && (info.st_mode & S_IWOTH) != 0)
        return shown +
               " is a sticky folder all may write, where any user may put a file of their own (a folder of "
               "this user's own stops that)";
    if ((info.st_mode & S_IWOTH) != 0)
        return shown + " may be written by every user (chmod o-w " + fix + " stops that)";
    // With an access list the mode's group bits are its mask: the list says who may write.
    const std::string through =
        at.name.empty() ? ThroughDescriptor(at.folder) : JoinPath(ThroughDescriptor(at.folder), at.name);
    // An empty name means that the open folder itself is judged, not an entry in it.
    const AccessList list = ReadAccessList(through, at.name.empty());
    // A reason given here is itself the finding; the list's other fields are then not used.
    if (!list.why.empty()) return shown + ": " + list.why;
    const bool groupWrites = list.present ? list.groupWrites : (info.st_mode & S_IWGRP) != 0;
    if (groupWrites) {
        // Group write access counts only if the group holds someone else: without an access list,
        // mode 0775 passes for a user's private group.
        if (const std::string others = OthersInGroup(info.st_gid, info.st_uid); !others.empty())
            return shown + " may be written by its group " + NameOfGroup(info.st_gid) + ", which holds " +
                   TheUsers(others) + " too (chmod g-w " + fix + " stops that)";
    }
    return list.present ? ListedWriters(list, info, shown, fix) : std::string();
}

// Lists the causes from the folder upwards. A folder that cannot be opened or looked at is a cause
// too, so a climb that was cut short never returns an empty list.
std::vector<std::string> NotOwnWayCauses(const SharedFolder& folder, bool stickyHolds)
{
    std::vector<std::string> causes;
    struct stat info {};
    if (::fstat(folder->Get(), &info) != 0)
        return {"its folder cannot be looked at (" + std::string(std::strerror(errno)) + ")"};
    if (std::string why = NotOwn({folder->Get(), {}}, info, PrintableText(KernelNameOf(folder->Get())), stickyHolds);
        !why.empty())
        causes.push_back(std::move(why));
    // Every folder up to the root, so that one refusal names all that stands in the way.
    for (SharedFolder below = folder;;) {
        // Climbs through the open descriptor instead of cutting up a path, so each step reaches
        // the actual parent even if names change meanwhile. O_PATH needs no read permission on
        // that parent.
        const int fd = ::openat(below->Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            causes.push_back("the folder above " + PrintableText(KernelNameOf(below->Get())) + " cannot be opened");
            return causes;
        }
        const auto above = std::make_shared<const FolderHandle>(fd);
        struct stat up {};
        if (::fstat(fd, &up) != 0) {
            causes.push_back("the folder above " + PrintableText(KernelNameOf(below->Get())) + " cannot be looked at");
            return causes;
        }
        // The root is its own parent.
        if (up.st_dev == info.st_dev && up.st_ino == info.st_ino) return causes;
        const std::string name = PrintableText(KernelNameOf(fd));
        // Folders above are judged with sticky accepted, whatever stickyHolds says; that flag
        // concerns the starting folder only.
        if (std::string why = NotOwn({fd, {}}, up, name + ", a folder on the way to it,", true, name); !why.empty())
            causes.push_back(std::move(why));
        // Both move up together, as the test for the root compares a folder with its parent. From
        // /srv/data the climb judges /srv and /, then finds / above itself and ends.
        info = up;
        below = above;
    }
}

std::string NotOwnWay(const SharedFolder& folder, bool stickyHolds)
{
    std::string joined;
    for (const std::string& cause : NotOwnWayCauses(folder, stickyHolds))
        joined += (joined.empty() ? "" : "; ") + cause;
    return joined;
}

// Keeps the causes by device, inode and stickyHolds, as the same folder can be judged differently
// under each setting. The result refers to the kept entry, and a known folder is answered as it
// was first judged.
const std::vector<std::string>& WayJudgements::Causes(const SharedFolder& folder, bool stickyHolds)
{
    struct stat info {};
    if (::fstat(folder->Get(), &info) != 0) {
        // Not known by its identity: judged anew, kept under none.
        return known_[{0, 0, stickyHolds}] = NotOwnWayCauses(folder, stickyHolds);
    }
    const auto key = std::make_tuple(info.st_dev, info.st_ino, stickyHolds);
    if (const auto found = known_.find(key); found != known_.end()) return found->second;
    return known_[key] = NotOwnWayCauses(folder, stickyHolds);
}
