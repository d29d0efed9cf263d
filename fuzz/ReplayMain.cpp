// The replay driver: a fuzz target without libFuzzer, run once on every input file of the
// folders (or files) given, in name order so that a failure repeats. The plain and sanitizer
// builds replay the seed corpora and every input that once failed this way, in seconds. A
// folder that does not exist holds no inputs (a target without regressions yet), but a replay
// that finds no input at all fails: its path is wrong. The slowest input and its wall time end
// the output, so a long fuzz run's grown corpus can be checked for inputs near a hang.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzCheck.h"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> Inputs(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        std::error_code error;
        if (fs::is_regular_file(given, error)) inputs.push_back(given);
        if (!fs::is_directory(given, error)) continue;
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(given, error))
            if (entry.is_regular_file(error)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    return inputs;
}

std::vector<std::uint8_t> Contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::filesystem::path> inputs = Inputs(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "no input in the folders given\n");
        return 1;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::chrono::steady_clock::duration slowest{};
    std::filesystem::path slowestInput;
    for (const std::filesystem::path& input : inputs) {
        std::fprintf(stderr, "%s\n", input.string().c_str());
        const std::vector<std::uint8_t> bytes = Contents(input);
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        if (const auto took = std::chrono::steady_clock::now() - start; took > slowest) {
            slowest = took;
            slowestInput = input;
        }
    }
    const auto slowestMs = std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count();
    std::fprintf(stderr, "replayed %zu inputs; the slowest took %lld ms: %s\n", inputs.size(),
                 static_cast<long long>(slowestMs), slowestInput.string().c_str());
    return 0;
}
