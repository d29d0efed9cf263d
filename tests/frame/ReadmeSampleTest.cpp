// The README's sample of the main job is the program's own output: the day run as
// `scripts/setup.sh --run --day --set tag=TI-101` runs it, in a folder of the test's own, with the
// machine's paths written as the README's. The events the DTM's threads raise are compared as a
// set, the save requests by kind, the data-set lock's and the live gas reading not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::FileText;
using frametest::TempFolder;
namespace fs = std::filesystem;

const char kReadmeRun[] = "`scripts/setup.sh --run --day --set tag=TI-101`";

// The README's sample: the indented block after the line that names the command.
std::vector<std::string> ReadmeSample(const std::string& readme)
{
    std::istringstream in(readme);
    std::vector<std::string> sample;
    bool started = false;
    for (std::string line; std::getline(in, line);) {
        if (!started) {
            started = line.find(kReadmeRun) != std::string::npos;
            continue;
        }
        if (line.rfind("      ", 0) == 0) {
            sample.push_back(line.substr(6));
        } else if (!line.empty() && !sample.empty()) {
            break;
        }
    }
    return sample;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The output split for comparing: the frame's own lines in order, and the DTM's events (which
// the DTM's threads may raise in either order of two) sorted, without the data-set lock's (how
// often the DTM locks depends on when its worker publishes); the gas reading's digits hidden.
// The save requests are compared by kind only: the worker's publish asks again when it comes
// before the frame has saved what an earlier request asked for, and not when it comes after.
struct Compared {
    std::vector<std::string> own;
    std::vector<std::string> events;
    std::set<std::string> saveRequests;
    bool operator==(const Compared&) const = default;
};

Compared Split(const std::vector<std::string>& lines)
{
    static const std::regex event("^  (\\[|progress of |On[A-Z]|[^ ]+ is (online|offline)$)");
    static const std::regex lock("^  (LockDataSet|UnlockDataSet) ");
    static const std::regex saveRequest("^  SaveRequest ");
    static const std::regex reading("gas reading (as )?[0-9.]+");
    Compared split;
    for (const std::string& line : lines) {
        if (std::regex_search(line, lock)) continue;
        if (std::regex_search(line, saveRequest)) {
            split.saveRequests.insert(line);
            continue;
        }
        const std::string kept = std::regex_replace(line, reading, "gas reading #");
        (std::regex_search(kept, event) ? split.events : split.own).push_back(kept);
    }
    std::sort(split.events.begin(), split.events.end());
    return split;
}

void PrintTo(const Compared& compared, std::ostream* out)
{
    for (const std::string& line : compared.own) *out << "\n" << line;
    *out << "\nevents:";
    for (const std::string& line : compared.events) *out << "\n" << line;
    *out << "\nsave requests:";
    for (const std::string& line : compared.saveRequests) *out << "\n" << line;
}

TEST(Readme, TheMainJobsSampleIsTheProgramsOutput)
{
    const std::vector<std::string> sample = ReadmeSample(FileText(README_PATH));
    ASSERT_FALSE(sample.empty()) << "the README shows no sample after " << kReadmeRun;

    TempFolder folder;
    const fs::path build = fs::path(QUILLON_FRAME_PATH).parent_path().parent_path();
    const std::string work = folder.File("main-job");
    fs::create_directory(work);
    // As scripts/run-main.sh runs it.
    const std::string command = std::string(QUILLON_FRAME_PATH) + " --registry " + work + "/classes.reg --register " +
                                QUILLON_LIBRARY_PATH + " --project " + work + "/quillon.qfp --day --set tag=TI-101 >" +
                                folder.File("out.txt") + " 2>&1 </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << FileText(folder.File("out.txt"));
    std::string out = FileText(folder.File("out.txt"));
    out = Replaced(out, work, "/home/me/quillon/build/main-job");
    out = Replaced(out, build.string(), "/home/me/quillon/build");
    out = Replaced(out, fs::path(QUILLON_LIBRARY_PATH).string(), "/home/me/quillon/build/dtm/libQuillon.so");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    std::string shown;
    for (const std::string& line : lines) shown += "      " + line + "\n";
    EXPECT_EQ(Split(sample), Split(lines)) << "the README's sample is not the program's output; it is now:\n" << shown;
}

// The comparison leaves the data-set lock's lines out; what the sample shows of them is still a
// run's: every lock is given back before the next one is taken, and by the end.
TEST(Readme, TheMainJobsSampleUnlocksEveryDataSetItLocks)
{
    const std::vector<std::string> sample = ReadmeSample(FileText(README_PATH));
    ASSERT_FALSE(sample.empty()) << "the README shows no sample after " << kReadmeRun;
    bool held = false;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        if (sample[i].find("  LockDataSet ") == 0) {
            EXPECT_FALSE(held) << "line " << i + 1 << " locks a data set still locked: " << sample[i];
            held = true;
        } else if (sample[i].find("  UnlockDataSet ") == 0) {
            EXPECT_TRUE(held) << "line " << i + 1 << " unlocks a data set not locked: " << sample[i];
            held = false;
        }
    }
    EXPECT_FALSE(held) << "the sample ends with the data set locked";
}

}  // namespace
