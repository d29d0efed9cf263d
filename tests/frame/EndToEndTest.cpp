// quillon-frame against the real Quillon DTM library and the simulated device, as the main job
// runs it. The job goes as far as the DTM has grown; the stage below moves on with it, up to
// "project" (the DTM saved into the project and loaded back from it).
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

// The furthest stage of the main job that the DTM library supports today.
const std::string kReached = "class";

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

TEST(EndToEnd, TheMainJobRunsTheRealDtmAsFarAsItGoes)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "--until " + kReached);
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    EXPECT_NE(run.out.find("registered the DTM library"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("the class registry finds Quillon.DTMCore in /"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("done"), std::string::npos) << run.out;
    if (kReached != "project") return;
    EXPECT_NE(run.out.find("DTM reloaded from the project"), std::string::npos) << run.out;
    const frame::Project project = frame::Project::LoadFrom(Utf8ToWide(folder.File("quillon.qfp")));
    const frame::ProjectEntry* entry = project.Find(L"QUILLON-1");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->stream.empty());
}

TEST(EndToEnd, TheWholeJobEndsCleanlyWhereverTheDtmStops)
{
    // Beyond what the DTM supports, the job must still end: done, or a failed step named.
    TempFolder folder;
    const Outcome run = Frame(folder, "");
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "exit " << run.exitCode << "\n" << run.errors;
    if (run.exitCode == 1) {
        // The DTM's own error messages to the frame may come before the step that failed.
        EXPECT_TRUE(run.errors.rfind("quillon-frame: ", 0) == 0 || run.errors.find("\nquillon-frame: ") != std::string::npos)
            << run.errors;
    }
}

}  // namespace
