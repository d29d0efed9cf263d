// The project file and the job's account of it: the file is replaced only by a project whose DTM
// loads back from what it keeps, and the put in place and its record are one step, so that the
// account of a job stopped from outside never denies a save nor claims one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frame/JobAccount.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/UnfinishedFiles.h"
#include "tests/frame/TempFolder.h"

namespace filewritestest {
namespace {

namespace fs = std::filesystem;
using frame::ChangeFate;
using frame::JobAccount;
using frametest::TempFolder;
using frametest::Bytes;
using frametest::FileText;
using frametest::WriteFile;

std::string Text(const JobAccount& account)
{
    std::string text;
    for (const std::string& line : account.Lines()) text += line + "\n";
    return text;
}

bool NoTemporary(const TempFolder& folder)
{
    for (const std::string& name : folder.Names())
        if (name.ends_with(".tmp")) return false;
    return true;
}

// ---- The save and its record ------------------------------------------------------------------

// A job that wrote to the device, its project about to be saved.
struct SavingJob {
    TempFolder folder;
    std::string project = folder.File("p.qfp");
    JobAccount account{project};
    SavingJob()
    {
        WriteFile(project, "what it held");
        account.Ask("descriptor", "GB");
        account.Change("descriptor", ChangeFate::Held, "GB");
    }
    // The save as the job makes it: the writer's put in place inside the account's record.
    std::string Save()
    {
        return ReplaceFileContents(project, Bytes("the job's project"),
                                   [this](const PutInPlace& put) { return account.SaveProject(put); });
    }
};

constexpr char kSaved[] = "the project %s keeps descriptor = GB";
constexpr char kUnsaved[] = "the project %s was not saved and keeps what it held before";

std::string Line(const char* pattern, const std::string& project)
{
    std::string line = pattern;
    return line.replace(line.find("%s"), 2, project);
}

TEST(SaveRecord, AJobStoppedBeforeTheSavePutsNothingInPlaceAndSaysSo)
{
    SavingJob job;
    job.account.Stopped();
    EXPECT_NE(job.Save(), "");
    EXPECT_EQ(FileText(job.project), "what it held");
    EXPECT_TRUE(NoTemporary(job.folder));
    EXPECT_NE(Text(job.account).find(Line(kUnsaved, job.project)), std::string::npos) << Text(job.account);
}

TEST(SaveRecord, AJobStoppedAfterTheSaveSaysTheSave)
{
    SavingJob job;
    EXPECT_EQ(job.Save(), "");
    job.account.Stopped();
    EXPECT_EQ(FileText(job.project), "the job's project");
    EXPECT_NE(Text(job.account).find(Line(kSaved, job.project)), std::string::npos) << Text(job.account);
}

// The watchdog wakes while the file is being put in place: it waits for nothing, removes the
// temporary file first and says the project was not saved; the rename then has nothing to put in
// place.
TEST(SaveRecord, AStopWhileTheFileIsPutInPlaceKeepsItFromItsPlace)
{
    SavingJob job;
    std::string said;
    const std::string why = ReplaceFileContents(job.project, Bytes("the job's project"), [&](const PutInPlace& put) {
        return job.account.SaveProject([&] {
            std::thread watchdog([&] {
                job.account.Stopped();
                if (!RemoveUnfinishedFiles(std::chrono::seconds(10)).empty()) job.account.SaveWithdrawn();
                said = Text(job.account);
            });
            watchdog.join();
            return put();
        });
    });
    EXPECT_NE(why, "");
    EXPECT_EQ(FileText(job.project), "what it held");
    EXPECT_TRUE(NoTemporary(job.folder));
    EXPECT_NE(said.find(Line(kUnsaved, job.project)), std::string::npos) << said;
    EXPECT_EQ(said.find("keeps descriptor"), std::string::npos) << said;
}

// A put in place that fails (the folder went away) is no save.
TEST(SaveRecord, AFailedPutInPlaceIsNoSave)
{
    SavingJob job;
    EXPECT_NE(job.account.SaveProject([] { return std::string("No such file or directory"); }), "");
    job.account.Stopped();
    EXPECT_NE(Text(job.account).find(Line(kUnsaved, job.project)), std::string::npos) << Text(job.account);
}

// ---- The project's DTM loads back before the file is replaced ----------------------------------

struct JobRun {
    int exitCode = -1;
    std::string out;
    std::string errors;
};

// One job of the tests' DTM on the folder's project.
JobRun Frame(const TempFolder& folder, const std::string& options, const std::string& environment = "")
{
    const std::string command = "cd " + folder.Path() + " && env " + environment + " " QUILLON_FRAME_PATH +
                                " --register " TEST_DTM_PATH
                                " --registry classes.reg --progid QuillonFrame.TestDtm"
                                " --answer buttonYes --project p.qfp --tag T1 " +
                                options + " >out.txt 2>errors.txt </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

struct ReloadRow {
    const char* name;
    const char* environment;  // of the second job
    const char* options;      // of the second job
    const char* said;         // in its error output
};

const ReloadRow kReloads[] = {
    // The DTM loads its stored data but saves what it cannot load again.
    {"ADtmThatSavesWhatItCannotLoad", "QUILLON_FRAME_TEST_DTM_SAVES_UNLOADABLE=1", "",
     "reloading the DTM: the DTM could not load its data"},
    // The watchdog stops the job while the reloaded DTM is stuck in its save, before the file is
    // put in place.
    {"AJobStoppedWhileItsDtmReloads", "QUILLON_FRAME_TEST_DTM_HANGS_IN_SAVE=2", "--job-timeout 3000",
     "the job did not finish within 3000 ms"},
};

class ReloadBeforeTheSave : public testing::TestWithParam<ReloadRow> {};

TEST_P(ReloadBeforeTheSave, LeavesTheProjectAsItWas)
{
    const ReloadRow& row = GetParam();
    TempFolder folder;
    const JobRun first = Frame(folder, "");
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    const std::string before = FileText(folder.File("p.qfp"));

    const JobRun second = Frame(folder, row.options, row.environment);

    EXPECT_EQ(second.exitCode, 1) << second.out << second.errors;
    EXPECT_NE(second.errors.find(row.said), std::string::npos) << second.errors;
    EXPECT_EQ(second.out.find("project saved"), std::string::npos) << second.out;
    EXPECT_EQ(FileText(folder.File("p.qfp")), before) << "the project keeps what it held";
    EXPECT_TRUE(NoTemporary(folder));
    // The next job finds the project it left.
    const JobRun third = Frame(folder, "");
    EXPECT_EQ(third.exitCode, 0) << third.errors;
}

INSTANTIATE_TEST_SUITE_P(Project, ReloadBeforeTheSave, testing::ValuesIn(kReloads),
                         [](const testing::TestParamInfo<ReloadRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace filewritestest
