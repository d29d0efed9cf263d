// The files a job writes, run as a user runs quillon-frame: each file is checked for what its save
// needs before anything is sent to the device (checked against the commands the device received),
// every name the file system takes is saved, a save after a failed step replaces the project only
// by a stream the DTM loads back, a held class registry is waited for as a held project is, and
// lock files a killed job of another user left keep no one out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/FileLock.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/SystemRights.h"

namespace filesafetytest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::InFolder;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;
using frametest::WriteFile;

// One job of the frame as the unprivileged user, from the folder, which all may write.
Outcome FrameAsNobody(const TempFolder& folder, const std::string& arguments)
{
    fs::permissions(folder.Path(), fs::perms::all);
    // The output files are the child's to make.
    fs::remove(folder.File("out.txt"));
    fs::remove(folder.File("errors.txt"));
    const std::string command = frametest::FrameCommand(folder, arguments);
    const pid_t child = ::fork();
    if (child == 0) {
        if (frametest::BecomeNobody()) ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

// Every file under the folder but the job's own output and registry, with what it holds.
std::vector<std::string> Files(const TempFolder& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        const std::string name = entry.path().string().substr(folder.Path().size() + 1);
        if (name == "out.txt" || name == "errors.txt" || name == "classes.reg") continue;
        std::string shape = name + " " + std::to_string(static_cast<int>(entry.symlink_status().type()));
        if (entry.is_regular_file() && !entry.is_symlink()) shape += ":" + FileText(entry.path());
        files.push_back(shape);
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool NoTemporary(const TempFolder& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
        if (entry.path().filename().string().ends_with(".tmp")) return false;
    return true;
}

// ---- Refused before the device is written ------------------------------------------------------

// Makes what the job meets and gives the options that name it; a reason instead when this system
// does not let the test make it, starting with "skip: ".
using Make = std::function<std::string(const TempFolder&)>;

struct RefusalRow {
    const char* name;
    bool asNobody;  // else root runs the job
    Make make;
    const char* refusal;  // in the error output; "{}" stands for the test's folder
    // The job fails before it has its device (the registry is written first of all): no fault can
    // be said unmet then.
    bool beforeTheDeviceIsMade = false;
};

// A folder of the given access, root's; the test's own folder is opened to all.
std::string Shared(const TempFolder& folder, mode_t mode)
{
    fs::permissions(folder.Path(), fs::perms::all);
    fs::create_directory(folder.File("shared"));
    ::chmod(folder.File("shared").c_str(), mode);
    return folder.File("shared");
}

std::string Marked(const TempFolder& folder, const std::string& name, frametest::Mark mark, const std::string& options)
{
    const std::string why = frametest::SetMark(folder.File(name), mark, true);
    return why.empty() ? options : "skip: " + why;
}

// Another user's link in a sticky folder all may write, to a folder only root may enter that
// holds a file only root may write; the options given back.
std::string PlantedFolderLink(const TempFolder& folder, const std::string& options)
{
    Shared(folder, 01777);
    fs::create_directory(folder.File("private"));
    ::chmod(folder.File("private").c_str(), 0700);
    WriteFile(folder.File("private/important.conf"), "root's only");
    ::chmod(folder.File("private/important.conf").c_str(), 0600);
    fs::create_directory_symlink("../private", folder.File("shared/d"));
    ::lchown(folder.File("shared/d").c_str(), frametest::kNobody, frametest::kNobody);
    return options;
}

const RefusalRow kRefusals[] = {
    // Another user's project in a sticky folder: the rename of the save would be refused.
    {"AnotherUsersProjectInAStickyFolder", true,
     [](const TempFolder& f) {
         Shared(f, 01777);
         EXPECT_EQ(Frame(f, "--project shared/p.qfp").exitCode, 0);
         ::chmod(f.File("shared/p.qfp").c_str(), 0666);
         ::chown(f.File("classes.reg").c_str(), frametest::kNobody, frametest::kNobody);
         return std::string("--project shared/p.qfp");
     },
     "it belongs to user root (uid 0) in {}/shared, a sticky folder: only the file's owner or the folder's owner may "
     "replace it"},
    // Not even the registry's lock is made beside a registry the job cannot write.
    {"AnotherUsersRegistryInAStickyFolder", true,
     [](const TempFolder& f) {
         Shared(f, 01777);
         EXPECT_EQ(Frame(f, "--until class --registry shared/classes.reg").exitCode, 0);
         ::chmod(f.File("shared/classes.reg").c_str(), 0666);
         return std::string("--registry shared/classes.reg");
     },
     "cannot write the class registry {}/shared/classes.reg: it belongs to user root (uid 0) in {}/shared, a sticky "
     "folder",
     true},
    {"AnAppendOnlyProject", false,
     [](const TempFolder& f) {
         EXPECT_EQ(Frame(f, "").exitCode, 0);
         return Marked(f, "quillon.qfp", frametest::Mark::AppendOnly, "");
     },
     "it is append-only: it may grow, but no one may replace it"},
    {"AnOutputThatIsAPipe", false,
     [](const TempFolder& f) {
         ::mkfifo(f.File("printout.xml").c_str(), 0644);
         return std::string("--documentation 3 --output printout.xml");
     },
     "cannot write printout.xml: it is a pipe"},
    {"AnImmutableOutput", false,
     [](const TempFolder& f) {
         WriteFile(f.File("printout.xml"), "kept");
         return Marked(f, "printout.xml", frametest::Mark::Immutable, "--documentation 3 --output printout.xml");
     },
     "cannot write printout.xml: it is immutable: no one may change or replace it"},
    // The link another user planted in a sticky folder all may write, to a file only root may write.
    {"AnOutputLinkAnotherUserPlantedInAStickyFolder", false,
     [](const TempFolder& f) {
         Shared(f, 01777);
         WriteFile(f.File("secret"), "root's only");
         ::chmod(f.File("secret").c_str(), 0600);
         fs::create_symlink("../secret", f.File("shared/doc.xml"));
         ::lchown(f.File("shared/doc.xml").c_str(), frametest::kNobody, frametest::kNobody);
         return std::string("--documentation 3 --output shared/doc.xml");
     },
     "cannot write shared/doc.xml: it is a symbolic link of user nobody (uid 65534) in {}/shared, a sticky folder "
     "that all may write"},
    // The link is to a folder only root may enter, and the path goes through it.
    {"AnOutputThroughAFolderLinkAnotherUserPlantedInAStickyFolder", false,
     [](const TempFolder& f) { return PlantedFolderLink(f, "--documentation 3 --output shared/d/important.conf"); },
     "cannot write shared/d/important.conf: the way to it goes through {}/shared/d, a symbolic link of user nobody "
     "(uid 65534) in {}/shared, a sticky folder that all may write"},
    {"AProjectThroughAFolderLinkAnotherUserPlantedInAStickyFolder", false,
     [](const TempFolder& f) { return PlantedFolderLink(f, "--project shared/d/important.conf"); },
     "shared/d/important.conf: the way to it goes through {}/shared/d, a symbolic link of user nobody (uid 65534) in "
     "{}/shared, a sticky folder that all may write"},
    {"ARegistryThroughAFolderLinkAnotherUserPlantedInAStickyFolder", false,
     [](const TempFolder& f) { return PlantedFolderLink(f, "--registry shared/d/important.conf"); },
     "the way to it goes through {}/shared/d, a symbolic link of user nobody (uid 65534) in {}/shared, a sticky "
     "folder that all may write",
     true},
};

void Unmark(const TempFolder& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        frametest::SetMark(entry.path(), frametest::Mark::Immutable, false);
        frametest::SetMark(entry.path(), frametest::Mark::AppendOnly, false);
    }
}

class BeforeTheDevice : public testing::TestWithParam<RefusalRow> {};

// The job asks for an upload, a change and a download; the device's first command (0) is given a
// fault that the account says it never met: the device received nothing.
TEST_P(BeforeTheDevice, AFileTheJobCannotSaveIsRefused)
{
    const RefusalRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string options = row.make(folder);
    if (options.starts_with("skip: ")) {
        Unmark(folder);
        GTEST_SKIP() << options.substr(6);
    }
    const std::vector<std::string> before = Files(folder);

    const std::string job = "--upload --set descriptor=GB --download --device-fault 0:16 " + options;
    const Outcome run = row.asNobody ? FrameAsNobody(folder, job) : Frame(folder, job);
    const std::vector<std::string> after = Files(folder);
    Unmark(folder);

    EXPECT_EQ(run.exitCode, 1) << run.out << run.errors;
    EXPECT_NE(run.errors.find(InFolder(row.refusal, folder)), std::string::npos) << run.errors;
    if (!row.beforeTheDeviceIsMade) {
        EXPECT_NE(run.errors.find("--device-fault 0:16 had no effect: the device received no command 0"),
                  std::string::npos)
            << run.errors;
    }
    EXPECT_EQ(after, before) << "nothing was written";
    EXPECT_TRUE(NoTemporary(folder));
}

INSTANTIATE_TEST_SUITE_P(Frame, BeforeTheDevice, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalRow>& info) { return std::string(info.param.name); });

// ---- Every name the file system takes ----------------------------------------------------------

class LongNames : public testing::TestWithParam<std::size_t> {};

TEST_P(LongNames, AreSavedUpToTheFileSystemsLimit)
{
    TempFolder folder;
    const std::string name = std::string(GetParam() - 4, 'p') + ".qfp";
    const Outcome job = Frame(folder, "--set descriptor=GB --project " + name);
    EXPECT_EQ(job.exitCode, 0) << job.errors;
    EXPECT_NE(job.out.find("project saved: " + folder.File(name)), std::string::npos) << job.out;
    const Outcome list = Frame(folder, "--list --project " + name);
    EXPECT_EQ(list.exitCode, 0) << list.errors;
    EXPECT_NE(list.out.find("descriptor (Descriptor) = GB"), std::string::npos) << list.out;
    std::vector<std::string> expected{"classes.reg", "errors.txt", "out.txt", name};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected) << "no temporary and no lock left beside it";
}

INSTANTIATE_TEST_SUITE_P(Frame, LongNames, testing::Values(213, 250, 251, 255),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "Of" + std::to_string(info.param) + "Bytes";
                         });

// ---- The save after a failed step ---------------------------------------------------------------

// The project with a text the DTM keeps damaged: the bus address's element name gets a character
// no element of it has ("SlaveA\u3e64dress"), the checksum made right. The DTM loads it, and after
// the failed download saves a stream it cannot load again.
std::string Damaged(const std::string& project)
{
    const std::u16string element = u"<SlaveAddress";
    const std::string bytes(reinterpret_cast<const char*>(element.data()), element.size() * 2);
    std::string damaged = project;
    const std::size_t at = damaged.find(bytes);
    EXPECT_NE(at, std::string::npos) << "the project keeps the DTM's bus address";
    if (at == std::string::npos) return project;
    damaged[at + 2 * 7 + 1] = '\x3e';  // the high byte of the first 'd'
    return frametest::WithProjectChecksum(damaged);
}

class FailedStep : public testing::TestWithParam<bool> {};

TEST_P(FailedStep, SavesOnlyAProjectWhoseDtmLoadsBack)
{
    const bool damaged = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--upload").exitCode, 0);
    const std::string project = folder.File("quillon.qfp");
    if (damaged) WriteFile(project, Damaged(FileText(project)));
    const std::string before = FileText(project);
    ASSERT_EQ(Frame(folder, "--list").exitCode, 0) << "the DTM loads the project";

    const Outcome job = Frame(folder, "--upload --set descriptor=GB --download --device-fault 17:16");

    EXPECT_EQ(job.exitCode, 1) << job.out << job.errors;
    EXPECT_NE(job.errors.find("quillon-frame: download of the data set: "), std::string::npos)
        << "the failure is said with its own step\n"
        << job.errors;
    EXPECT_TRUE(NoTemporary(folder));
    const Outcome list = Frame(folder, "--list");
    EXPECT_EQ(list.exitCode, 0) << "the next job loads the project\n" << list.errors;
    if (!damaged) {
        EXPECT_NE(
            job.out.find("project saved: " + project + " (it keeps what the device confirmed before the failure)"),
            std::string::npos)
            << job.out;
        EXPECT_NE(list.out.find("descriptor (Descriptor) = GB"), std::string::npos) << list.out;
        return;
    }
    EXPECT_NE(job.out.find("the project could not be saved after the failed step: reloading the DTM: the DTM could not "
                           "load its data"),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.errors.find("the project " + project + " was not saved and keeps what it held before"),
              std::string::npos)
        << job.errors;
    EXPECT_EQ(FileText(project), before);
}

INSTANTIATE_TEST_SUITE_P(Frame, FailedStep, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "ADamagedStoredText" : "ASoundProject");
});

// ---- Locks ------------------------------------------------------------------------------------

// Another job holds the class registry: this one waits as for a held project, names the holder,
// gives up, and its account names no project it never opened.
TEST(HeldRegistry, IsWaitedForAsAHeldProject)
{
    TempFolder folder;
    FileLock held;
    ASSERT_EQ(held.Acquire(folder.File("classes.reg.lock"), "quillon-frame process 99 (tag HOLDER)",
                           std::chrono::milliseconds(0)),
              FileLock::Result::Taken);

    const Outcome job = Frame(folder, "--set descriptor=GB --project-wait 200");

    EXPECT_EQ(job.exitCode, 1);
    EXPECT_NE(
        job.out.find("the class registry is in use by quillon-frame process 99 (tag HOLDER); waiting up to 200 ms"),
        std::string::npos)
        << job.out;
    EXPECT_NE(job.errors.find("the class registry " + folder.File("classes.reg") +
                              " is in use by quillon-frame process 99 (tag HOLDER); gave up after waiting 200 ms"),
              std::string::npos)
        << job.errors;
    EXPECT_NE(job.errors.find("the job's account:\n  not set: descriptor = GB (the job ended before it set them)\n"
                              "  the job opened no project\n"),
              std::string::npos)
        << job.errors;
    EXPECT_EQ((job.out + job.errors).find("quillon.qfp"), std::string::npos) << job.out << job.errors;
    EXPECT_FALSE(fs::exists(folder.File("quillon.qfp")));
}

pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

struct StaleRow {
    const char* name;
    mode_t folderMode;
    bool removed;  // the other user may remove root's files, so its own locks go with its job
};

const StaleRow kStale[] = {
    {"InAFolderAllMayWrite", 0777, true},
    {"InAStickyFolder", 01777, false},
};

class AnotherUsersStaleLocks : public testing::TestWithParam<StaleRow> {};

// A root job killed while it held the project and the registry left both lock files (0644, with
// its note). Another user who may write both files works on, told whose stale locks it took over.
TEST_P(AnotherUsersStaleLocks, KeepNoOneOutWhoMayWriteTheFiles)
{
    const StaleRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    Shared(folder, row.folderMode);
    const std::string files = "--registry shared/classes.reg --project shared/p.qfp";
    ASSERT_EQ(FrameAsNobody(folder, files).exitCode, 0);
    const pid_t ended = EndedProcess();
    const std::string note = "quillon-frame process " + std::to_string(ended) + " (tag ROOT)";
    const std::string written = note + "\npid " + std::to_string(ended) + "\n";
    for (const char* lock : {"shared/p.qfp.lock", "shared/classes.reg.lock"}) {
        WriteFile(folder.File(lock), written);
        ::chmod(folder.File(lock).c_str(), 0644);
    }

    const Outcome job = FrameAsNobody(folder, files + " --set descriptor=GB");

    EXPECT_EQ(job.exitCode, 0) << job.errors;
    EXPECT_NE(job.out.find("the project's lock was left by " + note +
                           ", which ended without letting go: a stale lock, taken over"),
              std::string::npos)
        << job.out;
    const std::string registry =
        "the class registry's lock was left by " + note + ", which ended without letting go: a stale lock, taken over";
    EXPECT_NE(job.out.find(registry), std::string::npos) << job.out;
    EXPECT_EQ(job.out.find(registry), job.out.rfind(registry)) << "said once";
    EXPECT_NE(job.out.find("the project " + folder.File("shared/p.qfp") + " keeps descriptor = GB"), std::string::npos)
        << job.out;
    for (const char* lock : {"shared/p.qfp.lock", "shared/classes.reg.lock"}) {
        if (row.removed) {
            EXPECT_FALSE(fs::exists(folder.File(lock))) << lock;
        } else {
            EXPECT_EQ(FileText(folder.File(lock)), written) << lock << ": root's file, as the folder keeps it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, AnotherUsersStaleLocks, testing::ValuesIn(kStale),
                         [](const testing::TestParamInfo<StaleRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace filesafetytest
