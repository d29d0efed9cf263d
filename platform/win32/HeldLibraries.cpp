#include "platform/win32/HeldLibraries.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/base/ProcessLifetime.h"
#include "platform/win32/Descriptor.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/LoaderDryRun.h"
#include "platform/win32/Mappings.h"

namespace {

// A held library's file, confirmed once and kept open while the library stays loaded: its
// descriptor's name (/proc/self/fd/N) is the name a reference is taken by, which the loader matches
// by the file's device and inode and never by what lies at the library's path now. The loader keeps
// that name among the library's own, so the descriptor is never closed while the library may hold
// it: only once it is gone from the loader's list.
struct Confirmed {
    std::shared_ptr<Descriptor> file;
};
struct Files {
    std::mutex lock;
    std::map<std::pair<std::string, std::uintptr_t>, Confirmed> known;
    // Files whose name a library still loaded may hold though it was not the one expected there.
    std::vector<std::shared_ptr<Descriptor>> retired;
};
Files& TheFiles()
{
    static auto& files = quillon::ProcessLifetime<Files>("a library's static objects may still load a library at exit");
    return files;
}

// The file at the library's path, opened without blocking and without following another user's
// link, when it is a regular file with the device and inode the process maps at its dynamic
// section; null otherwise.
std::shared_ptr<Descriptor> OpenMapped(const LoadedObject& object, std::optional<Mappings>& mappings)
{
    const FileTarget target = FindFileTarget(object.name);
    if (target.kind != FileKind::Regular || !target.unfollowedLink.empty() || !target.handle) return nullptr;
    auto file = std::make_shared<Descriptor>(
        ::openat(target.handle->Get(), target.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file->Get() < 0 || ::fstat(file->Get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    if (!mappings) mappings.emplace();
    dev_t device = 0;
    ino_t inode = 0;
    if (!mappings->FileAt(reinterpret_cast<const void*>(object.dynamic), device, inode) || device != info.st_dev ||
        inode != info.st_ino)
        return nullptr;
    return file;
}

// A reference on the library loaded from the file, when it is the one at `dynamic`; null otherwise,
// `another` where it is another library.
void* Reference(int file, std::uintptr_t dynamic, bool& another)
{
    void* handle = ::dlopen(("/proc/self/fd/" + std::to_string(file)).c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return nullptr;
    // The loader's own entry of the library that holds the dynamic section, asked of the loader
    // (its fields are the loader's, written under its lock): the handle is that entry.
    Dl_info info{};
    void* entry = nullptr;
    if (::dladdr1(reinterpret_cast<const void*>(dynamic), &info, &entry, RTLD_DL_LINKMAP) != 0 && entry == handle)
        return handle;
    another = true;
    ::dlclose(handle);
    return nullptr;
}

}  // namespace

HeldLibraries::HeldLibraries()
{
    const std::vector<LoadedObject> objects = LoadedObjects();
    const std::uintptr_t loaderBase = ::getauxval(AT_BASE);
    Files& files = TheFiles();
    using Key = std::pair<std::string, std::uintptr_t>;
    // The files confirmed before, taken under the lock; the loader is asked without it (a library's
    // constructor, run under the loader's lock, may load a library in turn).
    std::map<Key, std::shared_ptr<Descriptor>> known;
    {
        const std::lock_guard<std::mutex> guard(files.lock);
        for (const LoadedObject& object : objects)
            if (const auto found = files.known.find({object.name, object.dynamic}); found != files.known.end())
                known.emplace(found->first, found->second.file);
    }
    std::optional<Mappings> mappings;
    std::map<Key, std::shared_ptr<Descriptor>> confirmed;
    std::vector<std::shared_ptr<Descriptor>> retired;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const LoadedObject& object = objects[i];
        const auto named = [&] {
            if (!object.name.empty()) names_.insert(object.name);
            if (!object.soName.empty()) names_.insert(object.soName);
        };
        // The program, its loader and the system's page of code are never freed.
        if (i == 0 || object.name.find('/') == std::string::npos || (loaderBase != 0 && object.base == loaderBase)) {
            named();
            continue;
        }
        const Key key{object.name, object.dynamic};
        std::shared_ptr<Descriptor> file = known.contains(key) ? known[key] : OpenMapped(object, mappings);
        if (!file) continue;
        bool another = false;
        void* reference = Reference(file->Get(), object.dynamic, another);
        // Another library at its place: the loader may have taken the descriptor's name for one
        // loaded still, and it stays open.
        if (another) {
            retired.push_back(std::move(file));
            continue;
        }
        confirmed.emplace(key, file);
        // Freed meanwhile (its place leaves the list), or loaded where this process's own loads are
        // not (an audit module's): no held library of theirs.
        if (!reference) continue;
        references_.push_back(reference);
        libraries_.push_back({object.name, file->Get()});
        files_.push_back(std::move(file));
        named();
    }
    const std::lock_guard<std::mutex> guard(files.lock);
    for (auto& [key, file] : confirmed) {
        const auto [at, added] = files.known.emplace(key, Confirmed{file});
        // Confirmed by another thread meanwhile: the loader may know this one's name too.
        if (!added && at->second.file != file) files.retired.push_back(file);
    }
    for (auto& file : retired) files.retired.push_back(std::move(file));
    for (const auto& [key, file] : known)
        if (!confirmed.contains(key)) files.known.erase(key);
    // A library gone from the list took the names the loader kept for it along. (The list is read
    // under the loader's lock of its list, which it never holds while a library's code runs.)
    std::set<Key> present;
    for (const LoadedObject& object : LoadedObjects()) present.insert({object.name, object.dynamic});
    std::erase_if(files.known, [&](const auto& each) { return !present.contains(each.first); });
}

HeldLibraries::~HeldLibraries()
{
    for (void* reference : references_) ::dlclose(reference);
}
