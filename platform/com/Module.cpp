#include "platform/com/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "platform/com/Bstr.h"

std::wstring ModulePathOf(const void* addressInModule)
{
    Dl_info info{};
    if (!::dladdr(addressInModule, &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    const char* path = ::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    return Utf8ToWide(path);
}
