// quillon-frame against the real Quillon DTM library and the simulated device, as the main job
// runs it: the DTM created through the class registry, taken through its lifecycle, saved into the
// project and loaded back from it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "frame/Project.h"
#include "platform/com/Bstr.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::TempFolder;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string errors;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Outcome Frame(const TempFolder& folder, const std::string& arguments)
{
    const std::string command = std::string(QUILLON_FRAME_PATH) + " --register " + QUILLON_LIBRARY_PATH +
                                " --registry " + folder.File("classes.reg") + " --project " +
                                folder.File("quillon.qfp") + " --timeout 10000 --job-timeout 60000 " + arguments +
                                " >" + folder.File("out.txt") + " 2>" + folder.File("errors.txt") + " </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

TEST(EndToEnd, TheMainJobTakesTheRealDtmThroughItsLifeAndItsProject)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    for (const char* step : {"registered the DTM library", "the class registry finds Quillon.DTMCore in /",
                             "created a Quillon.DTMCore DTM", "device type: Quillon 3 by Dorwick",
                             "OnPreparedToReleaseCommunication", "OnPreparedToRelease", "project saved",
                             "DTM reloaded from the project", "done"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    EXPECT_EQ(run.out.find("error from"), std::string::npos) << "the device model is built with its content\n"
                                                              << run.out;
    const frame::Project project = frame::Project::LoadFrom(Utf8ToWide(folder.File("quillon.qfp")));
    const frame::ProjectEntry* entry = project.Find(L"QUILLON-1");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->stream.empty());
}

TEST(EndToEnd, TheDtmReachesTheSimulatedDeviceOverTheHartChannel)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "--online");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    for (const char* step : {"QUILLON-1 is online", "QUILLON-1 is offline", "OnPreparedToReleaseCommunication", "done"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    // Connect, the identity command and disconnect, each once.
    EXPECT_NE(run.out.find("HART channel: 3 requests, 1 transactions, 0 communication errors"), std::string::npos)
        << run.out;
}

TEST(EndToEnd, EachStageEndsWithTheDtmReleased)
{
    for (const char* stage : {"class", "create", "environment", "device-type", "config", "communication"}) {
        TempFolder folder;
        const Outcome run = Frame(folder, std::string("--until ") + stage);
        EXPECT_EQ(run.exitCode, 0) << stage << "\n" << run.errors << run.out;
        EXPECT_NE(run.out.find("done"), std::string::npos) << stage << "\n" << run.out;
    }
}

}  // namespace
