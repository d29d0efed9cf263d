// A helper library whose code, once it runs, leaves a mark: a file named QUILLON_MARK in the folder
// $QUILLON_TEST_MARKS. Built as the swapper, it also renames $QUILLON_TEST_SWAP_FROM over
// $QUILLON_TEST_SWAP_TO when it runs: a file replaced while the library that needs both loads.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

__attribute__((constructor)) void LeaveMark()
{
    if (const char* folder = std::getenv("QUILLON_TEST_MARKS")) {
        if (std::FILE* mark = std::fopen((std::string(folder) + "/" QUILLON_MARK).c_str(), "w")) std::fclose(mark);
    }
#ifdef QUILLON_SWAP
    const char* from = std::getenv("QUILLON_TEST_SWAP_FROM");
    const char* to = std::getenv("QUILLON_TEST_SWAP_TO");
    if (from && to) std::rename(from, to);
#endif
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int QUILLON_FUNCTION() { return 1; }
