// A library whose loading leaves a mark: its code runs as the loader maps it, before any function
// of it is asked for, so a test that finds no mark knows that none of its code ran.
#include <cstdlib>
#include <fstream>

namespace {

[[maybe_unused]] const bool kMarked = [] {
    if (const char* mark = std::getenv("QUILLON_TEST_MARK")) std::ofstream(mark, std::ios::app) << "loaded\n";
    return true;
}();

}  // namespace
