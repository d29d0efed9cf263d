#include "platform/win32/HelperLibraries.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/PrintableText.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/win32/Descriptor.h"
#include "platform/win32/ElfNeeds.h"
#include "platform/win32/LibraryFile.h"
#include "platform/win32/OwnWay.h"
#include "platform/win32/PathWalk.h"

struct HelperLibraries::Helper {
    std::string needed;    // the name it is needed by
    std::string file;      // the kernel's name of the file judged
    std::string neededBy;  // the library that needs it, as shown
    std::unique_ptr<Descriptor> judged;
    dev_t device = 0;
    ino_t inode = 0;
    bool system = false;        // found in the system's own library folders: the loader finds it there
    bool byDescriptor = false;  // loaded ahead from its descriptor, the loader taking it for its name
};

struct HelperLibraries::Needer {
    const ElfNeeds* needs;
    std::string origin;  // its folder, for "$ORIGIN"
    std::string shown;
    const Needer* loader;  // the library that needed it; null for the library loaded
};

namespace {

#if defined(__x86_64__)
constexpr const char* kMultiarch = "x86_64-linux-gnu";
constexpr std::int32_t kCacheFlags = 0x0303;  // an ELF library of the C library 6, x86-64
#elif defined(__aarch64__)
constexpr const char* kMultiarch = "aarch64-linux-gnu";
constexpr std::int32_t kCacheFlags = 0x0a03;
#else
constexpr const char* kMultiarch = "";
constexpr std::int32_t kCacheFlags = -1;
#endif

std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = list.find(':', start);
        parts.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// "$ORIGIN" and "${ORIGIN}" as the folder; false for another of the loader's words ($LIB,
// $PLATFORM), whose folder the loader picks by the machine.
bool ExpandOrigin(std::string text, const std::string& origin, std::string& expanded)
{
    expanded.clear();
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != '$') {
            expanded += text[at++];
            continue;
        }
        if (text.compare(at, 7, "$ORIGIN") == 0 &&
            (at + 7 == text.size() ||
             !(std::isalnum(static_cast<unsigned char>(text[at + 7])) || text[at + 7] == '_'))) {
            expanded += origin;
            at += 7;
        } else if (text.compare(at, 9, "${ORIGIN}") == 0) {
            expanded += origin;
            at += 9;
        } else {
            return false;
        }
    }
    return true;
}

// LD_LIBRARY_PATH as the process was started with it, which is what the loader heeds; none for a
// process the system runs with more rights than its user's (the loader ignores it then).
const std::string& LibraryPathOfStart()
{
    static const std::string path = [] {
        const char* value = ::getauxval(AT_SECURE) ? nullptr : std::getenv("LD_LIBRARY_PATH");
        return std::string(value ? value : "");
    }();
    return path;
}

// The loader's cache of the system's libraries (/etc/ld.so.cache, which ldconfig writes): the file
// of each name for this machine, as the loader takes it.
class LoaderCache {
public:
    LoaderCache()
    {
        const Descriptor cache(::open("/etc/ld.so.cache", O_RDONLY | O_CLOEXEC));
        struct stat info {};
        if (cache.Get() < 0 || ::fstat(cache.Get(), &info) != 0 || info.st_size <= 0 || info.st_size > (64 << 20))
            return;
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::pread(cache.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
        Read(bytes);
    }
    // The file the cache gives for the name; empty when it has none.
    std::string Find(const std::string& name) const
    {
        const auto found = files_.find(name);
        return found == files_.end() ? std::string() : found->second;
    }

private:
    static constexpr char kMagic[] = "glibc-ld.so.cache1.1";
    static constexpr std::size_t kHeader = 48;  // magic and version, counts, flags, extension, unused
    static constexpr std::size_t kEntry = 24;   // flags, key, value, OS version, hardware capabilities

    template <typename T>
    static T At(const std::string& bytes, std::size_t offset)
    {
        T value{};
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }
    static std::string Text(const std::string& bytes, std::uint32_t offset)
    {
        if (offset >= bytes.size()) return {};
        const std::size_t end = bytes.find('\0', offset);
        return end == std::string::npos ? std::string() : bytes.substr(offset, end - offset);
    }
    void Read(const std::string& bytes)
    {
        // The format of the C library since 2.32; an older cache is not read, and the system's
        // folders are looked in instead.
        if (bytes.size() < kHeader || bytes.compare(0, sizeof kMagic - 1, kMagic) != 0) return;
        const auto count = At<std::uint32_t>(bytes, 20);
        if (count > (bytes.size() - kHeader) / kEntry) return;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t entry = kHeader + i * kEntry;
            // An entry for a machine's special capabilities is the loader's choice by the machine;
            // the plain one is the library.
            if (At<std::int32_t>(bytes, entry) != kCacheFlags || At<std::uint64_t>(bytes, entry + 16) != 0) continue;
            const std::string name = Text(bytes, At<std::uint32_t>(bytes, entry + 4));
            const std::string file = Text(bytes, At<std::uint32_t>(bytes, entry + 8));
            if (!name.empty() && !file.empty()) files_.emplace(name, file);
        }
    }
    std::map<std::string, std::string> files_;
};

const LoaderCache& TheLoaderCache()
{
    static auto& cache = quillon::ProcessLifetime<LoaderCache>("a library's static objects may still load a library");
    return cache;
}

// The system's library folders the loader looks in last.
std::vector<std::string> SystemFolders()
{
    std::vector<std::string> folders;
    if (*kMultiarch) folders = {std::string("/lib/") + kMultiarch, std::string("/usr/lib/") + kMultiarch};
    folders.insert(folders.end(), {"/lib64", "/usr/lib64", "/lib", "/usr/lib"});
    return folders;
}

// The names the loader takes as loaded: each loaded library's path and the name it gives itself.
std::set<std::string> LoadedNames()
{
    std::set<std::string> names;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& found = *static_cast<std::set<std::string>*>(data);
            if (info->dlpi_name && *info->dlpi_name) found.insert(info->dlpi_name);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
                const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                ElfW(Addr) strings = 0;
                ElfW(Xword) soName = 0;
                bool named = false;
                for (; entry->d_tag != DT_NULL; ++entry) {
                    if (entry->d_tag == DT_STRTAB) strings = entry->d_un.d_ptr;
                    if (entry->d_tag == DT_SONAME) soName = entry->d_un.d_val, named = true;
                }
                // The loader moves the table's address by the library's own where it may write it.
                if (strings != 0 && strings < info->dlpi_addr) strings += info->dlpi_addr;
                if (named && strings != 0) found.insert(reinterpret_cast<const char*>(strings + soName));
            }
            return 0;
        },
        &names);
    return names;
}

// The descriptors of the helpers loaded ahead: the loader knows each by the name of its descriptor,
// which must name that file for as long as the loader may hold a library of that name, that is
// while the process lives. One for each file, however often it is loaded again.
struct KeptFile {
    std::unique_ptr<Descriptor> descriptor;
    dev_t device;
    ino_t inode;
};
struct Kept {
    std::mutex lock;
    std::vector<KeptFile> files;
};
Kept& TheKept()
{
    static auto& kept = quillon::ProcessLifetime<Kept>("the loader names a loaded helper by its descriptor");
    return kept;
}

// The descriptor kept for the file: the one kept already for it, else this one, kept from now on.
int KeptDescriptor(std::unique_ptr<Descriptor>& judged, dev_t device, ino_t inode)
{
    Kept& kept = TheKept();
    const std::lock_guard<std::mutex> guard(kept.lock);
    for (const KeptFile& file : kept.files)
        if (file.device == device && file.inode == inode) return file.descriptor->Get();
    kept.files.push_back({std::move(judged), device, inode});
    return kept.files.back().descriptor->Get();
}

std::string ThroughThisProcess(int fd)
{
    // The process's number, not "self": a debugger reads the loader's names in its own process.
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
}

}  // namespace

HelperLibraries::HelperLibraries(const ElfNeeds& needs, const std::string& origin, const std::string& shown)
    : loadedNames_(LoadedNames())
{
    const Needer root{&needs, origin, shown, nullptr};
    for (const std::string& needed : needs.needed) {
        Need(root, needed);
        if (!why_.empty()) return;
    }
}

HelperLibraries::~HelperLibraries() { Release(); }

void HelperLibraries::Release()
{
    // The library loaded holds its helpers itself; freed, it takes them with it.
    for (auto each = preloaded_.rbegin(); each != preloaded_.rend(); ++each) ::dlclose(*each);
    preloaded_.clear();
}

void HelperLibraries::Need(const Needer& needer, const std::string& needed)
{
    // The loader takes a name loaded already, or found once, for what it names.
    if (loadedNames_.contains(needed) || !seen_.insert(needed).second) return;
    std::string file;
    bool system = false;
    if (why_ = Find(needer, needed, file, system); !why_.empty() || file.empty()) return;
    const JudgedFile judged = JudgeLibraryFile(file);
    if (!judged.why.empty()) {
        why_ = "the library " + PrintableText(needed) + " that " + needer.shown + " needs, " + PrintableText(file) +
               ", is refused: " + judged.why;
        return;
    }
    auto helper = std::make_unique<Helper>();
    helper->needed = needed;
    helper->file = judged.file;
    helper->neededBy = needer.shown;
    helper->system = system;
    helper->device = judged.device;
    helper->inode = judged.inode;
    helper->judged = std::make_unique<Descriptor>(
        ::openat(judged.folder->Get(), judged.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    const std::string shown = PrintableText(judged.file);
    const std::string its = "the library " + PrintableText(needed) + " that " + needer.shown + " needs, " + shown;
    if (helper->judged->Get() < 0 || ::fstat(helper->judged->Get(), &info) != 0 || info.st_dev != judged.device ||
        info.st_ino != judged.inode) {
        why_ = its + ", was replaced while it was judged";
        return;
    }
    const ElfNeeds needs = ReadElfNeeds(helper->judged->Get());
    if (!needs.why.empty()) {
        why_ = its + ", cannot be read as the loader would read it: " + needs.why;
        return;
    }
    judged_.insert({judged.device, judged.inode});
    const Needer next{&needs, KernelNameOf(judged.folder->Get()), shown, &needer};
    bool childrenByDescriptor = true;
    for (const std::string& each : needs.needed) {
        const std::size_t before = helpers_.size();
        Need(next, each);
        if (!why_.empty()) return;
        for (std::size_t i = before; i < helpers_.size(); ++i)
            if (!helpers_[i]->system && !helpers_[i]->byDescriptor) childrenByDescriptor = false;
    }
    // Loaded from its descriptor, its "$ORIGIN" is the descriptors' folder: its own helpers must be
    // loaded already and taken by their names.
    helper->byDescriptor = !system && needs.hasSoName && needs.soName == needed && childrenByDescriptor;
    helpers_.push_back(std::move(helper));
}

std::string HelperLibraries::Find(const Needer& needer, const std::string& name, std::string& file, bool& system)
{
    const auto refused = [&](const std::string& candidate, const std::string& why) {
        return "the library " + PrintableText(name) + " that " + needer.shown + " needs, " + PrintableText(candidate) +
               ", is refused: " + why;
    };
    // Where the loader looks, in its order, and whether each place is one of the system's own.
    std::vector<std::pair<std::string, bool>> places;
    std::string expanded;
    if (!ExpandOrigin(name, needer.origin, expanded))
        return refused(name, "it is named with a word of the loader other than $ORIGIN, which is not followed");
    if (expanded.find('/') != std::string::npos) {
        places.emplace_back(expanded, false);
    } else {
        const auto add = [&](const std::string& list, const std::string& origin, bool expand) {
            for (const std::string& folder : Split(list)) {
                std::string place;
                if (!expand)
                    place = folder;
                else if (!ExpandOrigin(folder, origin, place))
                    return false;
                // An empty folder of the list is the working folder, as the loader takes it.
                places.emplace_back(JoinPath(place.empty() ? "." : place, name), false);
            }
            return true;
        };
        bool followed = true;
        if (!needer.needs->hasRunPath)
            for (const Needer* each = &needer; each; each = each->loader)
                if (!each->needs->hasRunPath && each->needs->hasRPath)
                    followed = followed && add(each->needs->rPath, each->origin, true);
        if (!LibraryPathOfStart().empty()) add(LibraryPathOfStart(), {}, false);
        if (needer.needs->hasRunPath) followed = followed && add(needer.needs->runPath, needer.origin, true);
        if (!followed)
            return refused(needer.shown,
                           "its run path names a word of the loader other than $ORIGIN ($LIB, "
                           "$PLATFORM), whose folder is not followed");
        if (const std::string cached = TheLoaderCache().Find(name); !cached.empty()) places.emplace_back(cached, true);
        for (const std::string& folder : SystemFolders()) places.emplace_back(JoinPath(folder, name), true);
    }
    for (const auto& [candidate, ofSystem] : places) {
        const JudgedFile judged = JudgeLibraryFile(candidate);
        if (judged.missing) {
            // The loader looks on: no other user may put a file there before it looks.
            const std::size_t slash = candidate.rfind('/');
            const std::string folder = slash == std::string::npos ? "." : candidate.substr(0, slash == 0 ? 1 : slash);
            if (const std::string why = JudgedAbsence(folder); !why.empty())
                return "the loader looks for the library " + PrintableText(name) + " that " + needer.shown +
                       " needs in " + PrintableText(folder) + " first, and " + why + "; " + kAnotherUsersLibrary;
            continue;
        }
        if (!judged.why.empty()) return refused(candidate, judged.why);
        // A file of another kind is passed over, as the loader passes it over.
        const Descriptor opened(
            ::openat(judged.folder->Get(), judged.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (opened.Get() >= 0 && ReadElfNeeds(opened.Get()).foreign) continue;
        file = candidate;
        system = ofSystem;
        return {};
    }
    // The loader looks for it in vain and says so, in its own words.
    return {};
}

std::string HelperLibraries::JudgedAbsence(const std::string& folder)
{
    for (const auto& [judged, why] : absences_)
        if (judged == folder) return why;
    std::string why;
    // A folder that is not there is one another user may make where they may write the one above.
    for (std::string way = folder;;) {
        const FolderWalk walk = WalkToFolder(way);
        if (walk.folder) {
            why = NotOwnWay(walk.folder, false);
            break;
        }
        if (walk.error != ENOENT) break;  // the loader cannot look there either
        const std::size_t slash = way.find_last_of('/');
        if (slash == std::string::npos || way == "/") break;
        way = slash == 0 ? "/" : way.substr(0, slash);
    }
    absences_.emplace_back(folder, why);
    return why;
}

bool HelperLibraries::Preload(std::string& why)
{
    for (const std::unique_ptr<Helper>& helper : helpers_) {
        if (helper->system) continue;
        const std::string shown = "the library " + PrintableText(helper->needed) + " that " + helper->neededBy +
                                  " needs, " + PrintableText(helper->file);
        ::dlerror();
        if (helper->byDescriptor) {
            // A file kept already is the one judged now too: its device and inode are the same.
            const std::string through =
                ThroughThisProcess(KeptDescriptor(helper->judged, helper->device, helper->inode));
            void* handle = ::dlopen(through.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* said = ::dlerror();
                why = shown + ", does not load (the loader says: " + PrintableText(said ? said : "") + ")";
                return false;
            }
            preloaded_.push_back(handle);
            continue;
        }
        // By its path, the loader then takes it for its name where another library needs it; the
        // library's load confirms that the file mapped is the one judged.
        void* handle = ::dlopen(helper->file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* said = ::dlerror();
            why = shown + ", does not load (the loader says: " + PrintableText(said ? said : "") + ")";
            return false;
        }
        preloaded_.push_back(handle);
    }
    return true;
}
