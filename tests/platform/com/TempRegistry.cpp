/*
 * Each instance gets a fresh folder under /tmp and points QUILLON_CLASS_REGISTRY at a file in it;
 * destruction puts the variable back and then deletes the folder.
 */
#include "tests/platform/com/TempRegistry.h"

#include <cstdlib>
#include <filesystem>

TempRegistry::TempRegistry()
{
    char pattern[] = "/tmp/quillon-registry-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    if (const char* p = std::getenv("QUILLON_CLASS_REGISTRY")) {
        previous_ = p;
        // Tells a variable that was set but empty from one that was unset, since the destructor
        // treats the two differently.
        hadPrevious_ = true;
    }
    ::setenv("QUILLON_CLASS_REGISTRY", (folder_ + "/classes.reg").c_str(), 1);
}

TempRegistry::~TempRegistry()
{
    if (hadPrevious_)
        ::setenv("QUILLON_CLASS_REGISTRY", previous_.c_str(), 1);
    else
        ::unsetenv("QUILLON_CLASS_REGISTRY");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}
