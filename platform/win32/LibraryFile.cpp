#include "platform/win32/LibraryFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/win32/Descriptor.h"
#include "platform/win32/ElfAudit.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/HeldLibraries.h"
#include "platform/win32/LoaderDryRun.h"
#include "platform/win32/LoaderPlaces.h"
#include "platform/win32/Mappings.h"
#include "platform/win32/OwnWay.h"
#include "platform/win32/PathWalk.h"
#include "platform/win32/WayStamp.h"

namespace {

// Why the walk's target is no file a loader may open; empty when it is a regular file.
std::string WhyNoLibrary(const FileTarget& target)
{
    if (target.kind == FileKind::Regular && target.unfollowedLink.empty() && target.lookError == 0 && target.handle)
        return {};
    if (target.kind == FileKind::Missing && !target.folderMissing && target.lookError == 0 && !target.endsInSlash)
        return target.linked ? "it leads to " + PrintableText(target.path) + ", which is not there"
                             : "there is no such file";
    const std::string why = WhyNotReplaceable(target);
    return why.empty() ? "it is not a regular file" : why;
}

// A name of the writer's unfinished files names no library: the sweep keeps a library so named,
// but what such a name holds is the writer's, not a library someone meant to register.
std::string TemporaryNameRefusal(const FileTarget& target)
{
    if (!IsTemporaryName(target.name)) return {};
    return (target.linked ? "it leads to " + PrintableText(target.path) + ", whose name" : std::string("its name")) +
           " has the form of the temporary files the frame writes beside a file it saves (.qf-, 16 hexadecimal "
           "digits, \"-\", 16 more, .tmp), a save's unfinished files, and no library is loaded by such a name (a "
           "save's sweep of its leftovers leaves a library so named where it is); rename the library";
}

struct Names {
    std::mutex lock;
    std::set<std::string> names;
};
Names& RealPathNames()
{
    static auto& names =
        quillon::ProcessLifetime<Names>("a library's static objects may still ask for its path at exit");
    return names;
}

// A page of the judged file mapped while it is loaded: the kernel names the file behind a mapping
// the same way, whatever file system holds it, so the loaded library's mapping is set against it.
class Probe {
public:
    explicit Probe(int fd) : page_(::mmap(nullptr, kLength, PROT_READ, MAP_PRIVATE, fd, 0)) {}
    ~Probe()
    {
        if (page_ != MAP_FAILED) ::munmap(page_, kLength);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    const void* Address() const { return page_ == MAP_FAILED ? nullptr : page_; }

private:
    static constexpr std::size_t kLength = 1;  // the system maps a whole page
    void* page_;
};

// A library of the loader's list, by its name and where its dynamic section lies: one freed by
// another thread and another mapped at its place are not taken for one.
struct Loaded {
    std::string name;
    std::uintptr_t dynamic;
    auto operator<=>(const Loaded&) const = default;
};

// The libraries the loader holds now: what is new after a load is that load's, or another thread's.
std::set<Loaded> LoadedNow()
{
    std::set<Loaded> loaded;
    for (LoadedObject& object : LoadedObjects()) loaded.insert({std::move(object.name), object.dynamic});
    return loaded;
}

// Whether the library of the loader's list `map` was in it already.
bool WasHeld(const std::set<Loaded>& before, const link_map* map)
{
    return map && before.contains({map->l_name ? map->l_name : "", reinterpret_cast<std::uintptr_t>(map->l_ld)});
}

// The loader's words (dlerror's, or its dry run's), with what they mean for the user before them.
// `helper` names a library the load needs by the loader's name of it ("the library libx.so that
// /a/lib.so needs, /a/libx.so"), as the dry run found it.
std::string LoaderReason(const std::string& words, const std::string& file,
                         const std::function<std::string(const std::string&)>& helper)
{
    if (words.empty()) return "the loader gives no reason";
    const std::string loader = " (the loader says: " + PrintableText(words) + ")";
    const std::string own = file + ": ";
    const bool ofItself = words.starts_with(own);
    const std::size_t colon = words.find(": ");
    const std::string named = colon == std::string::npos ? std::string() : words.substr(0, colon);
    const std::string needed = PrintableText(named);
    const std::string it = ofItself ? std::string("it") : helper(named);
    const auto says = [&](const char* text) { return words.find(text) != std::string::npos; };
    if (!ofItself && says(": cannot open shared object file: No such file or directory"))
        return "it needs the library " + needed +
               ", which is neither beside it where its run path looks ($ORIGIN) nor where the system keeps its "
               "libraries (LD_LIBRARY_PATH, the loader's cache, /lib, /usr/lib)" +
               loader;
    if (!ofItself && says(": cannot open shared object file: Permission denied"))
        return "it needs the library " + needed + ", which this user may not read" + loader;
    if (says("undefined symbol: "))
        return (ofItself ? std::string("it uses a function or variable") : it + " uses one") +
               " that none of the libraries loaded gives: it was built against other versions of them" + loader;
    if (says(": version `") && says("' not found (required by "))
        return "it needs a newer version of a library than this system has" + loader;
    if (says(": no version information available (required by "))
        return it + " says of no version of its own, and a library the load brings in needs one of it: it was " +
               "built against another version of it" + loader;
    if (says("ELF file's phentsize"))
        return it + " cannot be read as the loader would read it: its program headers are malformed" + loader;
    if (says("wrong ELF class") || says("ELF file data encoding not") || says("ELF file OS ABI invalid") ||
        says("ELF file version"))
        return it + " is built for another kind of system than this one" + loader;
    if (says("invalid ELF header") || says("file too short"))
        return it + " is no library (not a shared object of this system)" + loader;
    if (says("cannot dynamically load position-independent executable"))
        return "it is a program, not a library" + loader;
    return "the loader refuses it" + loader;
}

// Why the judged file `name` in the folder could not be opened to be loaded (`error`): the file
// judged is there yet and this user may not read it, with its owner and mode; or it is gone or
// another now.
std::string Unopened(int folder, const std::string& name, int error, dev_t device, ino_t inode)
{
    struct stat info {};
    const bool same = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == device &&
                      info.st_ino == inode;
    if (!same) return "it was replaced after it was judged";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    if (error == EACCES || error == EPERM)
        return std::string("this user may not read it (it belongs to ") + UserNameOf(info.st_uid) + ", mode " + mode +
               "), and the loader reads a library to load it";
    return "it cannot be opened (" + std::string(std::strerror(error)) + ")";
}

// Whether the loader would take the library of its list `object` for the name `need`: a name with a
// folder is its path; any other, the name it gives itself or its file's name.
bool Answers(const LoadedObject& object, const std::string& need)
{
    if (need.find('/') != std::string::npos) return object.name == need;
    const std::size_t slash = object.name.rfind('/');
    return object.soName == need || object.name.substr(slash == std::string::npos ? 0 : slash + 1) == need;
}

// The libraries of the loader's list the library at `library` brings in, and what they bring in:
// the tree of its load, read from the list itself, whatever the dry run looked for.
std::set<std::uintptr_t> TreeOf(std::uintptr_t library, const std::vector<LoadedObject>& objects)
{
    std::set<std::uintptr_t> tree{library};
    std::vector<std::uintptr_t> next{library};
    while (!next.empty()) {
        const std::uintptr_t at = next.back();
        next.pop_back();
        const auto object =
            std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.dynamic == at; });
        if (object == objects.end()) continue;
        for (const std::string& need : object->needs)
            for (const LoadedObject& other : objects)
                if (other.dynamic && Answers(other, need) && tree.insert(other.dynamic).second)
                    next.push_back(other.dynamic);
    }
    return tree;
}

// Why a file this load mapped besides the library is not one the loader's dry run mapped and that
// was judged; empty when every one is. What is new in the loader's list since `before`, is no
// library this load looks for and stands outside its tree (another thread's load) is not this
// load's to judge.
std::string UnjudgedMaps(const LoaderPlaces& places, const std::set<Loaded>& before, std::uintptr_t library,
                         const Mappings& mappings)
{
    dev_t loadedDevice = 0;
    ino_t loadedInode = 0;
    const std::vector<LoadedObject> objects = LoadedObjects();
    const std::set<std::uintptr_t> tree = TreeOf(library, objects);
    for (const LoadedObject& each : objects) {
        if (!each.dynamic || each.dynamic == library || before.contains({each.name, each.dynamic})) continue;
        if (!places.OfTheLoad(each.name, each.soName) && !tree.contains(each.dynamic)) continue;
        if (!mappings.FileAt(reinterpret_cast<const void*>(each.dynamic), loadedDevice, loadedInode)) continue;
        if (places.Judged(loadedDevice, loadedInode)) continue;
        dev_t judgedDevice = 0;
        ino_t judgedInode = 0;
        if (places.JudgedAs(each.name, judgedDevice, judgedInode))
            return "the library " + PrintableText(each.name) +
                   " it needs was loaded, but it is not the file judged: it was replaced after it was judged";
        return "the loader loaded " + PrintableText(each.name) +
               ", which its dry run did not map: what lies where it looks changed after it was judged";
    }
    return {};
}

// Why the library loaded by its path (the handle, its loader's entry then in `map`) is not the file
// judged (the probe's), or a file this load mapped besides it is not one judged; empty when all are.
std::string Unjudged(void* handle, const void* probe, const LoaderPlaces* places, const std::set<Loaded>& before,
                     const link_map*& map)
{
    const Mappings mappings;
    dev_t device = 0;
    ino_t inode = 0;
    if (!probe || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !mappings.FileAt(probe, device, inode))
        return "the system does not say which file was loaded";
    dev_t loadedDevice = 0;
    ino_t loadedInode = 0;
    if (!mappings.FileAt(map->l_ld, loadedDevice, loadedInode) || loadedDevice != device || loadedInode != inode)
        return "the file loaded by its path is not the file judged: it was replaced after it was judged";
    return places ? UnjudgedMaps(*places, before, reinterpret_cast<std::uintptr_t>(map->l_ld), mappings)
                  : std::string();
}

// A library file's judgement, kept for the process: which file by which path, as it was then, and the
// names the process held (what the loader looks for depends on them); used while the ways it
// judged are as they were (its stamp).
struct JudgementKey {
    std::string file;
    dev_t device;
    ino_t inode;
    time_t changed;
    long changedNanoseconds;
    std::set<std::string> held;
    auto operator<=>(const JudgementKey&) const = default;
};
struct Judgement {
    std::shared_ptr<const LoaderPlaces> places;
    std::string why;
    std::vector<std::string> looked;  // every place the loader looked at, and the library
    std::vector<std::string> mapped;  // every file it maps, and the library
    WayStamp stamp;
};
struct Judgements {
    std::mutex lock;
    std::map<JudgementKey, Judgement> kept;
};
Judgements& TheJudgements()
{
    static auto& judgements =
        quillon::ProcessLifetime<Judgements>("a library's static objects may still load a library at exit");
    return judgements;
}

}  // namespace

const char* const kAnotherUsersLibrary =
    "another user could put a library there, whose code would run in this user's jobs";

JudgedFile JudgeLibraryFile(const std::string& path, WayJudgements* ways)
{
    JudgedFile judged;
    const FileTarget target = FindFileTarget(path);
    judged.shown = PrintableText(target.handle ? JoinPath(KernelNameOf(target.handle->Get()), target.name) : path);
    if (judged.why = WhyNoLibrary(target); !judged.why.empty()) {
        judged.missing = (target.kind == FileKind::Missing && !target.folderMissing && target.lookError == 0 &&
                          target.unfollowedLink.empty() && !target.endsInSlash) ||
                         (target.folderMissing && target.folderError == ENOENT && target.unfollowedLink.empty());
        judged.unreachable = target.unfollowedLink.empty() &&
                             (target.lookError == EACCES || (target.folderMissing && target.folderError == EACCES));
        // Where the file would be: the folder its links lead to.
        if (judged.missing) judged.folder = target.handle;
        return judged;
    }
    if (judged.why = TemporaryNameRefusal(target); !judged.why.empty()) return judged;
    struct stat info {};
    // Looked at in the folder the walk reached, never following a link put there since.
    if (::fstatat(target.handle->Get(), target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
        judged.why = "what was put in its place is not a regular file";
        return judged;
    }
    const std::string folder = KernelNameOf(target.handle->Get());
    if (folder.empty()) {
        judged.why = "the system does not say which file it is";
        return judged;
    }
    const std::string file = JoinPath(folder, target.name);
    // The loader opens the file by its name: no other user may be able to put another there. All
    // that fails is named at once.
    if (std::string why = NotOwn({target.handle->Get(), target.name}, info, PrintableText(file), false); !why.empty())
        judged.causes.push_back(std::move(why));
    for (const std::string& why : ways ? ways->Causes(target.handle, true) : NotOwnWayCauses(target.handle, true))
        judged.causes.push_back(why);
    if (!judged.causes.empty()) {
        for (const std::string& cause : judged.causes) judged.why += cause + "; ";
        judged.why += kAnotherUsersLibrary;
        return judged;
    }
    judged.file = file;
    judged.folder = target.handle;
    judged.name = target.name;
    judged.device = info.st_dev;
    judged.inode = info.st_ino;
    return judged;
}

LibraryFile::LibraryFile(const std::string& path)
{
    if (path.find('/') == std::string::npos) {
        // A name without a folder is the loader's to look for, as it looks for it here.
        byName_ = true;
        file_ = path;
        return;
    }
    JudgedFile judged = JudgeLibraryFile(path);
    why_ = std::move(judged.why);
    missing_ = judged.missing;
    if (!why_.empty()) return;
    file_ = std::move(judged.file);
    folder_ = std::move(judged.folder);
    name_ = std::move(judged.name);
    device_ = judged.device;
    inode_ = judged.inode;
}

LibraryFile::~LibraryFile() = default;
LibraryFile::LibraryFile(LibraryFile&&) noexcept = default;

void* LibraryFile::LoadedAlready() const
{
    // The loader takes a library loaded by this name for it: its helpers are loaded with it, and
    // the load confirms that it is the file judged. The reference keeps it loaded until then.
    return ::dlopen(file_.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

void LibraryFile::Judge(const HeldLibraries& held)
{
    if (!why_.empty() || places_) return;
    if (byName_)
        JudgeSearch(AskLoader(file_, held));
    else
        JudgeLoad(held);
}

void LibraryFile::JudgeLoad(const HeldLibraries& held)
{
    const Descriptor judged(::openat(folder_->Get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (judged.Get() < 0) {
        // Most often a file this user may not read: said as the load would say it.
        why_ = Unopened(folder_->Get(), name_, errno, device_, inode_);
        return;
    }
    struct stat info {};
    if (::fstat(judged.Get(), &info) != 0 || info.st_dev != device_ || info.st_ino != inode_) {
        why_ = "it was replaced while it was judged";
        return;
    }
    // The loader's dry run takes the library as its program, whose audit libraries it runs.
    const ElfAudit audit = ReadElfAudit(judged.Get());
    if (!audit.why.empty()) {
        why_ = "the loader could not read it as it is: " + audit.why;
        return;
    }
    if (!audit.audit.empty()) {
        why_ = "it names audit libraries of the loader (" + PrintableText(audit.audit) +
               "), whose code the loader runs before anything else of a program; such a library is not loaded";
        return;
    }
    // Every name it needs is held (by a reference, until the load ends), and it asks for no other:
    // the loader looks for nothing, and there is nothing to ask it.
    if (audit.needsRead && !audit.filters &&
        std::ranges::all_of(audit.needed, [&](const std::string& name) { return held.Names().contains(name); })) {
        places_ = std::make_shared<const LoaderPlaces>(audit.needed);
        return;
    }
    // The same file met again by the same path, unchanged, with the same libraries held, is judged
    // as it was while every way it judged is as it was: the places judged are ones only the user or
    // root can change, and its load is confirmed anyway. A way changed since is judged again.
    const JudgementKey key{file_, info.st_dev, info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec, held.Names()};
    Judgements& judgements = TheJudgements();
    {
        const std::lock_guard<std::mutex> guard(judgements.lock);
        if (const auto kept = judgements.kept.find(key); kept != judgements.kept.end()) {
            if (kept->second.stamp == WayStamp(kept->second.looked, kept->second.mapped)) {
                places_ = kept->second.places;
                why_ = kept->second.why;
                return;
            }
            judgements.kept.erase(kept);
        }
    }
    const LoaderDryRun run = AskLoader(file_, held, folder_->Get());
    Judgement judgement;
    judgement.looked = judgement.mapped = {file_};
    for (const LoaderLook& look : run.looks) judgement.looked.push_back(look.path);
    for (const LoaderLook& look : run.mapped)
        judgement.looked.push_back(look.path), judgement.mapped.push_back(look.path);
    // Taken before the places are judged: what changes while they are, is judged again next time.
    judgement.stamp = WayStamp(judgement.looked, judgement.mapped);
    if (!JudgeSearch(run)) return;
    judgement.places = places_;
    judgement.why = why_;
    const std::lock_guard<std::mutex> guard(judgements.lock);
    judgements.kept.insert_or_assign(key, std::move(judgement));
}

bool LibraryFile::JudgeSearch(const LoaderDryRun& run)
{
    places_ = std::make_shared<const LoaderPlaces>(run, file_);
    // A place refused, or one that held the loader, is an answer; a loader that could not be asked
    // (no process to start, say) may be asked again later.
    const bool answered = run.why.empty() || run.stalled || !places_->Why().empty();
    if (why_ = places_->Why(); !why_.empty()) return answered;
    if (!run.why.empty()) {
        why_ = "the system's loader could not be asked which files it would map with it: " + run.why;
        return answered;
    }
    // What the loader refuses to load by a name it looks for it refuses again, in its own words.
    if (!run.refusal.empty() && !byName_)
        why_ = LoaderReason(run.refusal, file_, [&](const std::string& name) { return places_->Named(name); });
    return true;
}

void* LibraryFile::Load(std::string& why)
{
    if (!why_.empty()) {
        why = why_;
        return nullptr;
    }
    // A library loaded already by its path is held by the reference of that check until its load
    // has counted it again: its helpers are loaded with it, and the loader looks for nothing.
    if (!byName_ && !places_)
        if (void* loaded = LoadedAlready()) {
            bool heldBefore = false;
            void* handle = LoadByPath(why, heldBefore);
            ::dlclose(loaded);
            return handle;
        }
    // What the judgement takes as held stays held until the load and its check end: no other
    // thread's dlclose makes the loader look for what was not judged.
    const HeldLibraries held;
    // A name the process's loader takes for a library held is not looked for: held by a reference.
    // What the loader would map with it is asked only for a load: a library that is there and
    // judged may be registered already, and not loaded by this job.
    if (!(byName_ && !places_ && held.Names().contains(file_))) Judge(held);
    if (!why_.empty()) {
        why = why_;
        return nullptr;
    }
    bool heldBefore = false;
    void* handle = byName_ ? LoadByName(why, heldBefore) : LoadByPath(why, heldBefore);
    // Taken for a library held by its name, it was held by a reference: the load counted it again.
    // (One the loader no longer held for all that is judged before it is loaded again.)
    if (!handle || places_ || heldBefore) return handle;
    ::dlclose(handle);
    Judge(held);
    if (!why_.empty()) {
        why = why_;
        return nullptr;
    }
    return byName_ ? LoadByName(why, heldBefore) : LoadByPath(why, heldBefore);
}

void* LibraryFile::LoadByPath(std::string& why, bool& heldBefore)
{
    // The file judged, opened from its folder (a pipe put there would hold the open) and mapped.
    const Descriptor judged(::openat(folder_->Get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (judged.Get() < 0) {
        why = Unopened(folder_->Get(), name_, errno, device_, inode_);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(judged.Get(), &info) != 0 || info.st_dev != device_ || info.st_ino != inode_) {
        why = "it was replaced after it was judged";
        return nullptr;
    }
    const Probe probe(judged.Get());
    const std::set<Loaded> before = LoadedNow();
    {
        // Named before the load: the library's own static objects may ask for their path.
        Names& names = RealPathNames();
        const std::lock_guard<std::mutex> guard(names.lock);
        names.names.insert(file_);
    }
    ::dlerror();
    void* handle = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* said = ::dlerror();
        why = LoaderReason(said ? said : "", file_, [&](const std::string& name) {
            return places_ ? places_->Named(name) : "the library " + PrintableText(name) + " it needs";
        });
        return nullptr;
    }
    const link_map* map = nullptr;
    why = Unjudged(handle, probe.Address(), places_.get(), before, map);
    if (!why.empty()) {
        ::dlclose(handle);
        return nullptr;
    }
    heldBefore = WasHeld(before, map);
    return handle;
}

void* LibraryFile::LoadByName(std::string& why, bool& heldBefore)
{
    const std::set<Loaded> before = LoadedNow();
    ::dlerror();
    void* handle = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* said = ::dlerror();
        why = said ? said : "";
        return nullptr;
    }
    if (places_) why = UnjudgedMaps(*places_, before, 0, Mappings());
    if (!why.empty()) {
        ::dlclose(handle);
        return nullptr;
    }
    const link_map* map = nullptr;
    heldBefore = ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && WasHeld(before, map);
    return handle;
}

bool LibraryFile::LoadedByRealPath(const std::string& name)
{
    Names& names = RealPathNames();
    const std::lock_guard<std::mutex> guard(names.lock);
    return names.names.contains(name);
}
