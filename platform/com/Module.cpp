#include "platform/com/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/com/Bstr.h"

std::wstring ModulePathOf(const void* addressInModule)
{
    if (!addressInModule) {
        char program[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
        return n > 0 ? Utf8ToWide(std::string_view(program, static_cast<std::size_t>(n))) : std::wstring();
    }
    Dl_info info{};
    if (!::dladdr(addressInModule, &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    const char* path = ::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    return Utf8ToWide(path);
}
