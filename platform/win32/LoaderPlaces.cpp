#include "platform/win32/LoaderPlaces.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/base/PrintableText.h"
#include "platform/win32/LibraryFile.h"
#include "platform/win32/LoaderDryRun.h"
#include "platform/win32/OwnWay.h"
#include "platform/win32/PathWalk.h"

namespace {

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

// The folder of a path as the loader tried it: the working folder for a bare name.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

LoaderPlaces::LoaderPlaces(const LoaderDryRun& run, const std::string& library)
{
    shown_[library] = library;
    // Files first: where the file the loader takes and the places before it fail alike (its folder),
    // the file is what is named.
    struct Unfound {
        const LoaderLook* look;
        SharedFolder folder;
        bool unreachable;
    };
    std::vector<Unfound> absent;
    for (const std::vector<LoaderLook>* looks : {&run.looks, &run.mapped})
        for (const LoaderLook& look : *looks) {
            paths_.insert(look.path);
            names_.insert(look.needed);
            if (byName_.contains(look.path) || shown_.contains(look.path)) continue;
            needs_[look.path] =
                "the library " + PrintableText(look.needed) + " that " + Shown(look.neededBy) + " needs";
            // Most places hold nothing: each folder is walked once, and each name looked at in it.
            if (SharedFolder reached; Absent(look.path, reached)) {
                absent.push_back({&look, reached, false});
                continue;
            }
            const JudgedFile judged = JudgeLibraryFile(look.path, &ways_);
            if (judged.missing) {
                absent.push_back({&look, judged.folder, false});
                continue;
            }
            // What this user may not look at now, the owner of the folder that keeps it out may open
            // at will: that folder is judged as the place.
            if (judged.unreachable) {
                absent.push_back({&look, nullptr, true});
                continue;
            }
            shown_[look.path] = judged.shown;
            const std::string what = "the library " + PrintableText(look.needed) + " that " + Shown(look.neededBy) +
                                     " needs, " + judged.shown + ", is refused";
            if (!judged.causes.empty())
                Fail(what, judged.causes, true);
            else if (!judged.why.empty())
                Fail(what, {judged.why}, false);
            else {
                judged_.insert({judged.device, judged.inode});
                byName_[look.path] = {judged.device, judged.inode};
            }
        }
    for (const Unfound& place : absent) {
        const std::vector<std::string> causes = place.unreachable
                                                    ? ClosedCauses(FolderOf(place.look->path))
                                                    : AbsenceCauses(place.folder, FolderOf(place.look->path));
        Fail("the loader looks for the library " + PrintableText(place.look->needed) + " that " +
                 Shown(place.look->neededBy) + " needs at " + PrintableText(place.look->path) +
                 (place.unreachable ? ", where this user may not look now," : ", where nothing is yet,") + " and",
             causes, true);
    }
    if (!items_.empty()) why_ = Joined(items_) + (anotherUsers_ ? std::string("; ") + kAnotherUsersLibrary : "");
}

bool LoaderPlaces::Absent(const std::string& path, SharedFolder& reached)
{
    const FolderWalk& walk = Walked(FolderOf(path));
    // A folder that is not there holds nothing; one that cannot be reached is judged whole.
    if (!walk.folder) return walk.error == ENOENT;
    struct stat info {};
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (::fstatat(walk.folder->Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return false;
    reached = walk.folder;
    return true;
}

const FolderWalk& LoaderPlaces::Walked(const std::string& folder)
{
    if (const auto walked = walks_.find(folder); walked != walks_.end()) return walked->second;
    // The folder above, walked once for every folder in it; the last name walked from there, as
    // the whole walk would walk it (a link judged, ".." the folder above the one reached).
    const std::size_t slash = folder.rfind('/');
    FolderWalk walk;
    if (slash == std::string::npos || folder == "/") {
        walk = WalkToFolder(folder);
    } else {
        const FolderWalk& above = Walked(slash == 0 ? "/" : folder.substr(0, slash));
        if (above.folder)
            walk = WalkToFolder(folder.substr(slash + 1), above.folder->Get());
        else
            walk = above;
    }
    return walks_.emplace(folder, std::move(walk)).first->second;
}

std::vector<std::string> LoaderPlaces::ClosedCauses(const std::string& folder)
{
    // The folder that keeps this user out is the last one on the way this user reaches.
    std::string way = folder;
    while (!Walked(way).folder) {
        if (way == "/" || way == ".") return {};
        way = FolderOf(way);
    }
    const SharedFolder closed = Walked(way).folder;
    const std::string shown = PrintableText(KernelNameOf(closed->Get()));
    const std::string key = "closed " + shown;
    if (const auto found = absences_.find(key); found != absences_.end()) return found->second;
    std::vector<std::string> causes;
    struct stat info {};
    if (::fstat(closed->Get(), &info) != 0)
        causes.push_back(shown + " cannot be looked at (" + std::string(std::strerror(errno)) + ")");
    else if (std::string why = NotOwn({closed->Get(), {}}, info, shown, false); !why.empty())
        causes.push_back(std::move(why));
    // Its own way is judged from the folder above, which this user may look in.
    if (way != "/" && way != ".")
        if (const SharedFolder above = Walked(FolderOf(way)).folder)
            for (const std::string& cause : ways_.Causes(above, true)) causes.push_back(cause);
    return absences_[key] = causes;
}

bool LoaderPlaces::OfTheLoad(const std::string& name, const std::string& soName) const
{
    const std::size_t slash = name.rfind('/');
    return paths_.contains(name) || names_.contains(name.substr(slash == std::string::npos ? 0 : slash + 1)) ||
           (!soName.empty() && names_.contains(soName));
}

bool LoaderPlaces::JudgedAs(const std::string& name, dev_t& device, ino_t& inode) const
{
    const auto found = byName_.find(name);
    if (found == byName_.end()) return false;
    device = found->second.first;
    inode = found->second.second;
    return true;
}

std::string LoaderPlaces::Named(const std::string& name) const
{
    const auto found = needs_.find(name);
    if (found == needs_.end()) return "the library " + PrintableText(name) + " it needs";
    return found->second + ", " + Shown(name) + ",";
}

std::string LoaderPlaces::Shown(const std::string& loaderName) const
{
    const auto found = shown_.find(loaderName);
    return found == shown_.end() ? PrintableText(loaderName) : found->second;
}

std::vector<std::string> LoaderPlaces::AbsenceCauses(const SharedFolder& reached, const std::string& folder)
{
    const std::string key = reached ? KernelNameOf(reached->Get()) : folder;
    if (const auto found = absences_.find(key); found != absences_.end()) return found->second;
    if (reached) return absences_[key] = ways_.Causes(reached, false);
    std::vector<std::string> causes;
    // A folder that is not there is one another user may make where they may write the one above.
    for (std::string way = folder;;) {
        const FolderWalk& walk = Walked(way);
        if (walk.folder) {
            causes = ways_.Causes(walk.folder, false);
            break;
        }
        // A link the walk does not follow (another user's, in a sticky folder) the loader follows.
        if (walk.error == ELOOP) {
            causes = {PrintableText(way) + ": " + walk.why};
            break;
        }
        // A folder this user may not look in now is its owner's to open: the one that keeps it out
        // is judged.
        if (walk.error == EACCES) {
            causes = ClosedCauses(way);
            break;
        }
        if (walk.error != ENOENT) break;
        const std::size_t slash = way.find_last_of('/');
        if (way == "/" || way == ".") break;
        way = slash == std::string::npos ? "." : slash == 0 ? "/" : way.substr(0, slash);
    }
    absences_.emplace(key, causes);
    return causes;
}

void LoaderPlaces::Fail(const std::string& what, std::vector<std::string> causes, bool anotherUsers)
{
    std::vector<std::string> left;
    for (std::string& cause : causes)
        if (named_.insert(cause).second) left.push_back(std::move(cause));
    if (left.empty()) return;
    items_.push_back(what + (what.ends_with(", and") ? " " : ": ") + Joined(left));
    anotherUsers_ = anotherUsers_ || anotherUsers;
}
