// scripts/setup.sh --bench runs the bench_* programs of <build>/bench: every benchmark program
// that bench/ declares must be built there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The programs the folder's CMakeLists.txt declares with quillon_bench.
std::vector<std::string> DeclaredPrograms(const std::filesystem::path& folder)
{
    std::ifstream in(folder / "CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    // The matches found below point into this string, so it must be a named local that outlives
    // the loop.
    const std::string content = text.str();
    // The parenthesis must directly follow the macro's name, so "quillon_bench( bench_xml x.cpp)"
    // yields "bench_xml", while "function(quillon_bench name)" yields nothing.
    const std::regex declaration(R"(quillon_bench\(\s*([A-Za-z0-9_]+))");
    std::vector<std::string> names;
    for (std::sregex_iterator it(content.begin(), content.end(), declaration), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

TEST(BenchPrograms, EveryDeclaredProgramIsBuiltWhereTheSetUpScriptRunsThem)
{
    std::size_t declared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUILLON_BENCH_SOURCES)) {
        // Only direct subfolders count; declarations in the top folder's own CMakeLists.txt or
        // deeper down are not read.
        if (!entry.is_directory() || !std::filesystem::exists(entry.path() / "CMakeLists.txt")) continue;
        for (const std::string& name : DeclaredPrograms(entry.path())) {
            ++declared;
            const std::filesystem::path program = std::filesystem::path(QUILLON_BENCH_PROGRAMS) / name;
            // EXPECT rather than ASSERT, so one run reports every missing program.
            EXPECT_TRUE(std::filesystem::is_regular_file(program)) << program << " (declared in " << entry.path() << ")";
        }
    }
    // Without this floor, a pattern that matched nothing would let the test pass with no program
    // checked.
    EXPECT_GE(declared, 6u) << "the dtm, logger, params, persistence, threads and xml benchmarks";
}

}  // namespace
