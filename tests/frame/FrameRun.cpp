/*
 * Runs the frame program through the shell in a test's own folder and hands back its exit code and
 * captured text for checks. The command sends both streams to files in that folder, which are read
 * once the program has ended, so each run replaces the texts of the one before. The row check
 * chains up to three such runs, which share nothing but the folder's registry and project file.
 */
#include "tests/frame/FrameRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>

namespace frametest {

// The environment text is joined straight to the program path, so a non-empty one must end with a
// space.
std::string FrameCommand(const TempFolder& folder, const std::string& arguments, const std::string& environment,
                         const std::string& library)
{
    // From the folder, so that the relative paths a row names are the folder's.
    // The DTM speaks the language of the environment's locale: English unless a row asks otherwise.
    return "cd " + folder.Path() + " && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 " + environment +
           QUILLON_FRAME_PATH + " --register " + library + " --registry " + folder.File("classes.reg") + " --project " +
           folder.File("quillon.qfp") + " --timeout 10000 --job-timeout 60000 " + arguments + " >" +
           folder.File("out.txt") + " 2>" + folder.File("errors.txt") + " </dev/null";
}

std::string WithProjectChecksum(std::string project)
{
    // The project must hold at least four bytes, the old checksum that is cut off here.
    project.resize(project.size() - 4);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : project) {
        crc ^= static_cast<unsigned char>(c);
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // Lowest byte first: a checksum of 0x11223344 is appended as 44 33 22 11.
    for (int i = 0; i < 4; ++i) project.push_back(static_cast<char>(crc >> (8 * i)));
    return project;
}

Outcome Frame(const TempFolder& folder, const std::string& arguments, const std::string& environment,
              const std::string& library)
{
    const std::string command = FrameCommand(folder, arguments, environment, library);
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which no real exit code equals.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

void PrintTo(const SetRow& row, std::ostream* out) { *out << row.name; }

void CheckSetRow(const SetRow& row)
{
    TempFolder folder;
    const Outcome first = Frame(folder, "--day");
    ASSERT_EQ(first.exitCode, 0) << first.errors << first.out;
    const std::string before = FileText(folder.File("quillon.qfp"));

    const Outcome day = Frame(folder, "--day --set " + std::string(row.change));
    EXPECT_EQ(day.exitCode, row.exitCode) << day.errors << day.out;
    ExpectInOrder(day, row.shown);
    // A failed ASSERT in the helper leaves only the helper, so the row has to stop here itself.
    if (testing::Test::HasFatalFailure()) return;
    if (row.error) {
        EXPECT_NE(day.errors.find(row.error), std::string::npos) << row.error << "\n" << day.errors;
    }
    for (const char* part : row.unsaid)
        EXPECT_EQ((day.out + day.errors).find(part), std::string::npos) << part << "\n" << day.out << day.errors;
    if (!row.listed) {
        EXPECT_EQ(FileText(folder.File("quillon.qfp")), before) << "a refused change leaves the project as it was";
        if (row.shown.empty()) {
            EXPECT_EQ(day.out.find("OnDownloadFinished"), std::string::npos)
                << "a value the DTM refuses stops the day before the download\n"
                << day.out;
        }
        return;
    }
    const Outcome list = Frame(folder, "--list");
    ASSERT_EQ(list.exitCode, 0) << list.errors << list.out;
    EXPECT_NE(list.out.find(std::string("  ") + row.listed), std::string::npos)
        << "the project keeps the value and the DTM's image of the device agrees with it\n"
        << list.out;
}

void ExpectInOrder(const Outcome& run, const std::vector<const char*>& steps)
{
    std::size_t at = 0;
    for (const char* step : steps) {
        const std::size_t found = run.out.find(step, at);
        // The first missing step ends the search, as later ones would have no position to start
        // from.
        ASSERT_NE(found, std::string::npos) << "in order: " << step << "\n" << run.out;
        at = found;
    }
}

}  // namespace frametest
