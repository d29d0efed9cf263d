// Each of the job's files is resolved once and has one role, run as a user runs quillon-frame: the
// project, the class registry and the lock of each are four distinct files, and a path naming one
// in another's role (by any spelling, through a second mount, or as the lock another would have)
// is refused before anything is read, locked or written; another user swapping its own folder and
// a link to root's private folder under the name root writes through never leads a write there;
// the process's own descriptor folders are no output.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/NameSwapper.h"
#include "tests/frame/SystemRights.h"

namespace resolvetest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::Frame;
using frametest::InFolder;
using frametest::NameSwapper;
using frametest::Outcome;
using frametest::TempFolder;

// Every file under the folder but the job's output, with its kind and what it holds.
std::vector<std::string> Files(const TempFolder& folder) { return folder.Shapes({"out.txt", "errors.txt"}); }

// ---- Four files, four roles ---------------------------------------------------------------------

// The registry is {}/classes.reg and the project {}/quillon.qfp unless a row names another; each
// row names one of the four in another's role.
struct RoleRow {
    const char* name;
    std::function<void(const TempFolder&)> make;
    const char* options;  // "{}" stands for the test's folder
    const char* refusal;
};

const RoleRow kRoles[] = {
    {"TheProjectIsTheRegistry",
     {},
     "--project classes.reg",
     "--project classes.reg cannot be used: it is the job's class registry {}/classes.reg"},
    {"TheProjectIsTheRegistrysLock",
     {},
     "--project classes.reg.lock",
     "--project classes.reg.lock cannot be used: it is the lock file of the job's class registry {}/classes.reg.lock"},
    {"TheRegistryIsTheProject",
     {},
     "--registry {}/quillon.qfp",
     "--project {}/quillon.qfp cannot be used: it is the job's class registry {}/quillon.qfp"},
    {"TheRegistryIsTheProjectsLock",
     {},
     "--registry {}/quillon.qfp.lock",
     "--project {}/quillon.qfp cannot be used: its lock file {}/quillon.qfp.lock would be the job's class "
     "registry {}/quillon.qfp.lock"},
    {"TheProjectIsTheRegistrysLockByALink",
     [](const TempFolder& f) { fs::create_symlink("classes.reg.lock", f.File("p.qfp")); }, "--project p.qfp",
     "--project p.qfp cannot be used: it is the lock file of the job's class registry {}/classes.reg.lock"},
    {"TheProjectIsTheRegistryByDotDot", [](const TempFolder& f) { fs::create_directory(f.File("sub")); },
     "--project sub/../classes.reg",
     "--project sub/../classes.reg cannot be used: it is the job's class registry {}/classes.reg"},
    {"TheProjectIsTheRegistryByASecondHardLink",
     [](const TempFolder& f) { fs::create_hard_link(f.File("classes.reg"), f.File("p.qfp")); }, "--project p.qfp",
     "--project p.qfp cannot be used: it is the job's class registry {}/classes.reg"},
    {"TheRegistryIsTheProjectsLockByALinkedFolder",
     [](const TempFolder& f) { fs::create_directory_symlink(".", f.File("here")); },
     "--registry {}/here/quillon.qfp.lock",
     "--project {}/quillon.qfp cannot be used: its lock file {}/quillon.qfp.lock would be the job's class "
     "registry {}/quillon.qfp.lock"},
};

class OneRole : public testing::TestWithParam<RoleRow> {};

TEST_P(OneRole, IsRefusedBeforeAnythingIsReadLockedOrWritten)
{
    const RoleRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--set descriptor=GB").exitCode, 0);
    if (row.make) row.make(folder);
    const std::vector<std::string> before = Files(folder);

    const Outcome run = Frame(folder, InFolder(row.options, folder) + " --upload");

    EXPECT_EQ(run.exitCode, 1) << run.out << run.errors;
    EXPECT_NE(run.errors.find(InFolder(row.refusal, folder) + ", which the job holds while it runs; nothing was "
                                                              "read, locked or written"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.out.find("registered the DTM library"), std::string::npos) << run.out;
    EXPECT_EQ(Files(folder), before) << "every file is as it was";
    const Outcome listed = Frame(folder, "--list");
    EXPECT_NE(listed.out.find("descriptor (Descriptor) = GB"), std::string::npos) << listed.out << listed.errors;
}

INSTANTIATE_TEST_SUITE_P(Frame, OneRole, testing::ValuesIn(kRoles),
                         [](const testing::TestParamInfo<RoleRow>& info) { return std::string(info.param.name); });

// The window's job holds the same four files: the registry's lock as its project is refused before
// the registry is written or the window opens.
TEST(OneRoleInTheWindow, IsRefusedBeforeAnythingIsReadLockedOrWritten)
{
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--set descriptor=GB").exitCode, 0);
    const std::vector<std::string> before = Files(folder);

    const Outcome run = Frame(folder, "--gui --project classes.reg.lock", "QT_QPA_PLATFORM=offscreen ");

    EXPECT_EQ(run.exitCode, 1) << run.out << run.errors;
    EXPECT_NE(run.errors.find("--project classes.reg.lock cannot be used: it is the lock file of the job's class "
                              "registry " +
                              folder.File("classes.reg.lock")),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(Files(folder), before) << "every file is as it was";
}

// A second mount of the job's folder names the registry's lock, not there yet, as the first does:
// no output over it.
TEST(SecondMount, NamesTheJobsOwnFilesAsTheFirstDoes)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--set descriptor=GB").exitCode, 0);
    TempFolder second;
    if (::mount(folder.Path().c_str(), second.Path().c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "this system lets the test make no bind mount: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } const unmount{second.Path()};
    const std::vector<std::string> before = Files(folder);

    const std::vector<std::string> outputs = {second.File("classes.reg.lock"), second.File("quillon.qfp.lock"),
                                              second.File("classes.reg")};
    for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        const Outcome run = Frame(folder, "--upload --documentation 3 --output " + output);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.errors;
        EXPECT_NE(run.errors.find("--output " + output + " cannot be written: it is "), std::string::npos)
            << run.errors;
        EXPECT_EQ(Files(folder), before);
    }
    const Outcome project = Frame(folder, "--project " + second.File("classes.reg.lock") + " --upload");
    EXPECT_EQ(project.exitCode, 1) << project.out << project.errors;
    EXPECT_NE(project.errors.find("it is the lock file of the job's class registry"), std::string::npos)
        << project.errors;
    EXPECT_EQ(Files(folder), before);
}

// ---- The process's own descriptor folders --------------------------------------------------------

// The job's output through a folder of its own descriptors would replace whatever it has open
// there at that moment (its output, a file of the toolkit's): refused before the device.
TEST(DescriptorFolders, AreNoOutput)
{
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "--set descriptor=GB").exitCode, 0);
    const std::vector<std::string> before = Files(folder);
    for (const char* output : {"/proc/self/fd/1", "/dev/fd/1", "/proc/thread-self/fd/2", "/dev/stdout"}) {
        SCOPED_TRACE(output);
        const Outcome run = Frame(folder, std::string("--upload --documentation 3 --output ") + output);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.errors;
        EXPECT_NE(run.errors.find("a link the kernel keeps to what a process has open"), std::string::npos)
            << run.errors;
        EXPECT_EQ(run.out.find("written to"), std::string::npos) << run.out;
        EXPECT_EQ(Files(folder), before);
    }
}

// ---- Another user's swap race ---------------------------------------------------------------------

// How many jobs write through the swapped name for each option: few, as each is a whole job; the
// platform's own test races its writes a thousand times more.
constexpr int kJobs = 4;

struct SwapRow {
    const char* name;
    const char* options;  // "{}" stands for the shared folder
};

const SwapRow kSwaps[] = {
    {"TheOutput", "--upload --documentation 3 --output {}/d/doc.xml"},
    {"TheProject", "--project {}/d/p.qfp --upload"},
    {"TheRegistry", "--registry {}/d/classes.reg --until class"},
};

class SwappedFolder : public testing::TestWithParam<SwapRow> {};

TEST_P(SwappedFolder, NeverLeadsTheJobIntoRootsPrivateFolder)
{
    const SwapRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const std::string shared = folder.File("shared");
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory(folder.File("private"));
    fs::permissions(folder.File("private"), fs::perms::owner_all);
    NameSwapper swapper(shared, NameSwapper::Swapped::Folder, "../private");
    ASSERT_TRUE(swapper.Ready());

    std::string options = row.options;
    for (std::size_t at; (at = options.find("{}")) != std::string::npos;) options.replace(at, 2, shared);
    for (int i = 0; i < kJobs; ++i) {
        const Outcome run = Frame(folder, options);
        if (run.exitCode == 0) continue;
        EXPECT_NE(run.errors.find("a symbolic link of user nobody (uid 65534) in " + shared +
                                  ", a sticky folder that all may write; such a link is followed only when it "
                                  "belongs to this user or to the folder's owner (user root (uid 0))"),
                  std::string::npos)
            << run.out << run.errors;
    }
    EXPECT_TRUE(swapper.Stop());
    EXPECT_TRUE(fs::is_empty(folder.File("private"))) << "nothing landed in the private folder";
}

INSTANTIATE_TEST_SUITE_P(Frame, SwappedFolder, testing::ValuesIn(kSwaps),
                         [](const testing::TestParamInfo<SwapRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace resolvetest
