#include "platform/com/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/ProcessLifetime.h"
#include "platform/base/Utf8.h"
#include "platform/com/Bstr.h"
#include "platform/win32/LibraryFile.h"

namespace {

// A path as wide text only when the text gives its bytes back: a byte of no character would become
// U+FFFD, which names another file (one another user may have made).
std::wstring TextOf(std::string_view path)
{
    return FirstUntextualByte(path) == std::string_view::npos ? Utf8ToWide(path) : std::wstring();
}

// The loader's name of a module free of links. A library loaded by its real path is named so by
// the loader already: a second walk of that name could only meet what was put there since, never
// the file loaded.
std::string RealNameOf(const char* name)
{
    if (LibraryFile::LoadedByRealPath(name)) return name;
    char real[PATH_MAX];
    return ::realpath(name, real) ? std::string(real) : std::string(name);
}

}  // namespace

std::wstring ModulePathOf(const void* addressInModule)
{
    if (!addressInModule) {
        char program[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
        return n > 0 ? TextOf(std::string_view(program, static_cast<std::size_t>(n))) : std::wstring();
    }
    Dl_info info{};
    if (!::dladdr(addressInModule, &info) || !info.dli_fname) return {};
    // A loaded module stays where it was loaded from: its path is resolved once per module (a
    // resolution reads every link of the path) rather than at every question, as each new DTM
    // asks it.
    struct ResolvedPaths {
        std::mutex lock;
        std::map<std::pair<const void*, std::string>, std::wstring> paths;
    };
    static auto& resolved =
        quillon::ProcessLifetime<ResolvedPaths>("a library's static objects may ask for its folder at exit");
    std::pair<const void*, std::string> key(info.dli_fbase, info.dli_fname);
    {
        std::lock_guard<std::mutex> guard(resolved.lock);
        if (auto found = resolved.paths.find(key); found != resolved.paths.end()) return found->second;
    }
    std::wstring path = TextOf(RealNameOf(info.dli_fname));
    std::lock_guard<std::mutex> guard(resolved.lock);
    resolved.paths.emplace(std::move(key), path);
    return path;
}
