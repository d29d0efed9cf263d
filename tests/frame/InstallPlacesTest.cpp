// A path is taken as the kernel resolves it, run as a user runs quillon-frame: a library is loaded
// and registered by the kernel's name of its file, and refused where the registry's text would name
// another file; the registry's own place is one of the user's alone; every path and text from a
// file reaches the terminal escaped; the pictures' folder is refused before anything happens.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/SystemRights.h"

namespace resolvetest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::Frame;
using frametest::InFolder;
using frametest::Outcome;
using frametest::TempFolder;
using frametest::WriteFile;

// The build's DTM library, copied to `to` (its folders made).
void CopyLibrary(const std::string& to)
{
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(QUILLON_LIBRARY_PATH, to);
}

// The shell's line run as the test's user or as the unprivileged one; what the job wrote to
// out.txt and errors.txt.
Outcome RunLine(const TempFolder& folder, const std::string& line, bool asNobody = false)
{
    fs::remove(folder.File("out.txt"));
    fs::remove(folder.File("errors.txt"));
    const pid_t child = ::fork();
    if (child == 0) {
        if (!asNobody || frametest::BecomeNobody()) ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

// The command run from the folder, its output in out.txt and errors.txt.
Outcome RunIn(const TempFolder& folder, const std::string& command)
{
    return RunLine(folder, "cd " + folder.Path() + " && " + command + " >" + folder.File("out.txt") + " 2>" +
                               folder.File("errors.txt") + " </dev/null");
}

using frametest::Said;

// ---- A library as the kernel names it --------------------------------------------------------------

// Through a link into a folder whose name is Latin-1: the registry's text would name the folder
// "caf\xEF\xBF\xBD" (U+FFFD), another one, which another user may have made with a library of its
// own. The library is neither loaded nor registered, and the reason is said.
TEST(LibraryResolved, ThroughALinkIntoALatin1FolderIsRefusedWithTheReason)
{
    TempFolder folder;
    CopyLibrary(folder.File("caf\xE9/libQuillon.so"));
    CopyLibrary(folder.File("caf\xEF\xBF\xBD/libQuillon.so"));
    fs::create_directory_symlink("caf\xE9", folder.File("lnk"));

    const Outcome run = Frame(folder, "--until class", "", "lnk/libQuillon.so");

    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find(InFolder("cannot register the library lnk/libQuillon.so: it is the file "
                                       "{}/caf\\xE9/libQuillon.so, whose byte ",
                                       folder)),
              std::string::npos)
        << Said(run);
    EXPECT_NE(run.errors.find("(0xE9) starts no character of UTF-8"), std::string::npos) << Said(run);
    EXPECT_FALSE(fs::exists(folder.File("classes.reg"))) << "nothing registered";
    EXPECT_EQ(run.out.find("registered"), std::string::npos) << Said(run);
}

// "lnk/.." is the folder above the link's target, as the kernel takes it, not the folder holding
// the link: that library is loaded, and the registry names it; the file a text reading would
// reach is none.
TEST(LibraryResolved, DotDotAfterALinkLoadsAndRegistersTheFileTheKernelNames)
{
    TempFolder folder;
    CopyLibrary(folder.File("real/libQuillon.so"));
    fs::create_directories(folder.File("real/sub"));
    fs::create_directory_symlink("real/sub", folder.File("lnk"));
    WriteFile(folder.File("libQuillon.so"), "no library\n");
    fs::copy(FRAME_SCHEMAS "/FDT1.2", folder.File("real/schemas"));
    fs::create_directory(folder.File("schemas"));

    const Outcome run = Frame(folder, "--until class --schemas lnk/../schemas", "", "lnk/../libQuillon.so");

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find(InFolder("registered the DTM library {}/real/libQuillon.so\n", folder)), std::string::npos)
        << Said(run);
    EXPECT_NE(run.out.find(InFolder("FDT schemas: {}/real/schemas/\n", folder)), std::string::npos) << Said(run);
    EXPECT_NE(run.out.find(InFolder("the class registry finds Quillon.DTMCore in {}/real/libQuillon.so\n", folder)),
              std::string::npos)
        << Said(run);
    const std::string registry = FileText(folder.File("classes.reg"));
    EXPECT_NE(registry.find(InFolder("@={}/real/libQuillon.so\n", folder)), std::string::npos) << registry;
    EXPECT_EQ(registry.find(InFolder("@={}/libQuillon.so\n", folder)), std::string::npos) << registry;
}

// ---- The registry's own place ----------------------------------------------------------------------

// Makes the row's homes in the folder; the environment of the job (HOME, XDG_CONFIG_HOME), or
// "skip: " and why.
using MakeHome = std::function<std::string(const TempFolder&)>;

struct HomeRow {
    const char* name;
    MakeHome make;
    const char* said;      // in the error output, or in the output where the job works
    const char* registry;  // where the registry is made ("{}" the folder); null: none is made
};

// A folder of root's own that only root may write.
void OwnFolder(const std::string& path)
{
    fs::create_directories(path);
    ::chmod(path.c_str(), 0700);
}

const HomeRow kHomes[] = {
    {"AConfigurationFolderAllMayWrite",
     [](const TempFolder& f) {
         fs::create_directory(f.File("shared"));
         ::chmod(f.File("shared").c_str(), 01777);
         return InFolder("XDG_CONFIG_HOME={}/shared HOME={}/home", f);
     },
     "the class registry's own place {}/shared/quillon/classes.reg is refused: {}/shared is a sticky folder all "
     "may write, where any user may put a file of their own (a folder of this user's own stops that); another user "
     "could put a registry there that names the libraries this user's jobs load (--registry FILE names one)",
     nullptr},
    {"AnotherUsersQuillonFolderAllMayWrite",
     [](const TempFolder& f) {
         if (::geteuid() != 0) return std::string("skip: giving a folder to another user needs root");
         OwnFolder(f.File("home/.config"));
         fs::create_directory(f.File("home/.config/quillon"));
         ::chmod(f.File("home/.config/quillon").c_str(), 0777);
         ::chown(f.File("home/.config/quillon").c_str(), frametest::kNobody, frametest::kNobody);
         return InFolder("HOME={}/home", f);
     },
     "the class registry's own place {}/home/.config/quillon/classes.reg is refused: {}/home/.config/quillon "
     "belongs to user nobody (uid 65534), not to this user",
     nullptr},
    // Its group holds other users (the unprivileged user's group is several users' own).
    {"ARegistryItsGroupMayWrite",
     [](const TempFolder& f) {
         if (::geteuid() != 0) return std::string("skip: giving a file to another group needs root");
         OwnFolder(f.File("home/.config/quillon"));
         WriteFile(f.File("home/.config/quillon/classes.reg"), "");
         ::chmod(f.File("home/.config/quillon/classes.reg").c_str(), 0664);
         ::chown(f.File("home/.config/quillon/classes.reg").c_str(), 0, frametest::kNobody);
         return InFolder("HOME={}/home", f);
     },
     "{}/home/.config/quillon/classes.reg may be written by its group", nullptr},
    {"TheRootFolderAsTheConfigurationFolder",
     [](const TempFolder& f) { return InFolder("XDG_CONFIG_HOME=/ HOME={}/home", f); },
     "the class registry's own place /quillon/classes.reg is refused: the root folder is no user's own "
     "configuration folder",
     nullptr},
    // A relative XDG_CONFIG_HOME names no folder of the user's: HOME's .config is the place.
    {"ARelativeConfigurationFolderIsIgnored",
     [](const TempFolder& f) {
         OwnFolder(f.File("home"));
         OwnFolder(f.File("cfg"));
         return InFolder("XDG_CONFIG_HOME=cfg HOME={}/home", f);
     },
     "class registry: {}/home/.config/quillon/classes.reg\n", "{}/home/.config/quillon/classes.reg"},
    // The configuration folder XDG_CONFIG_HOME names is made, as the XDG convention has it: the user's alone.
    {"AMissingConfigurationFolderIsMade", [](const TempFolder& f) { return InFolder("XDG_CONFIG_HOME={}/config", f); },
     "class registry: {}/config/quillon/classes.reg\n", "{}/config/quillon/classes.reg"},
    {"AnEmptyConfigurationFolderIsIgnored",
     [](const TempFolder& f) {
         OwnFolder(f.File("home"));
         return InFolder("XDG_CONFIG_HOME= HOME={}/home", f);
     },
     "class registry: {}/home/.config/quillon/classes.reg\n", "{}/home/.config/quillon/classes.reg"},
};

class RegistryHome : public testing::TestWithParam<HomeRow> {};

TEST_P(RegistryHome, IsTakenOnlyWhereNoOtherUserMayWrite)
{
    const HomeRow& row = GetParam();
    TempFolder folder;
    const std::string environment = row.make(folder);
    if (environment.starts_with("skip: ")) GTEST_SKIP() << environment.substr(6);

    const Outcome run = RunIn(folder, "env -u QUILLON_CLASS_REGISTRY LANG=C.UTF-8 " + environment + " " +
                                        QUILLON_FRAME_PATH " --register " QUILLON_LIBRARY_PATH
                                        " --project p.qfp --until class");

    const std::string said = InFolder(row.said, folder);
    if (row.registry) {
        EXPECT_EQ(run.exitCode, 0) << Said(run);
        EXPECT_NE(run.out.find(said), std::string::npos) << Said(run);
        EXPECT_TRUE(fs::is_regular_file(InFolder(row.registry, folder))) << Said(run);
        EXPECT_FALSE(fs::exists(folder.File("cfg/quillon"))) << "no folder of a relative name is made";
        const fs::path registry = InFolder(row.registry, folder);
        EXPECT_EQ(fs::status(registry).permissions() & fs::perms::group_write, fs::perms::none);
        EXPECT_EQ(fs::status(registry.parent_path()).permissions(), fs::perms::owner_all) << "made for the user alone";
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find(said), std::string::npos) << Said(run);
    EXPECT_NE(run.errors.find("(--registry FILE names one)"), std::string::npos) << Said(run);
    EXPECT_EQ(run.out.find("registered"), std::string::npos) << Said(run);
    EXPECT_FALSE(fs::exists(folder.File("shared/quillon"))) << "nothing made where all may write";
    EXPECT_FALSE(fs::exists(folder.File("home/.config/quillon/classes.reg.lock")));
}

INSTANTIATE_TEST_SUITE_P(Resolve, RegistryHome, testing::ValuesIn(kHomes),
                         [](const testing::TestParamInfo<HomeRow>& info) { return std::string(info.param.name); });

// Without an absolute HOME, a user the user database names no home for has no place: a relative
// HOME names no home of the user's.
TEST(RelativeHome, IsNoHome)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can become a user the system does not know";
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    OwnFolder(folder.File("home"));
    const std::string command = "env -u XDG_CONFIG_HOME -u QUILLON_CLASS_REGISTRY LANG=C.UTF-8 HOME=home " +
                                std::string(QUILLON_FRAME_PATH) + " --until class";
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string line = "cd " + folder.Path() + " && " + command + " >" + folder.File("out.txt") + " 2>" +
                                 folder.File("errors.txt") + " </dev/null";
        // A user number no user database of a test machine names.
        if (::setgid(54321) == 0 && ::setuid(54321) == 0) ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string errors = FileText(folder.File("errors.txt"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << errors;
    EXPECT_NE(errors.find("the class registry has no place of the user's own"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(folder.File("home/.config"))) << "nothing made under a relative HOME";
}

// ---- What reaches the terminal ---------------------------------------------------------------------

// A link's target with an escape sequence, a bell and a line break, in the project's name and in
// the library's folder: each line names them escaped, whole on its line.
TEST(TerminalText, ALinksTargetWithEscapeCodesAndALineBreakIsShownEscaped)
{
    TempFolder folder;
    const std::string odd = "t\x1B]0;x\x07\nq";
    const std::string shown = "t\\x1B]0;x\\x07\\nq";
    CopyLibrary(folder.File(odd + "/libQuillon.so"));
    fs::create_directory_symlink(odd, folder.File("lib"));
    fs::create_symlink(odd + ".qfp", folder.File("p.qfp"));

    // The library's path as the registry keeps it, read back from the registry.
    const Outcome registered = Frame(folder, "--until class", "", "lib/libQuillon.so");
    // The project through the link, with the build's library.
    const Outcome job = Frame(folder, "--project p.qfp");

    EXPECT_EQ(registered.exitCode, 0) << Said(registered);
    EXPECT_EQ(job.exitCode, 0) << Said(job);
    for (const std::string& line : {"registered the DTM library {}/" + shown + "/libQuillon.so\n",
                                    "the class registry finds Quillon.DTMCore in {}/" + shown + "/libQuillon.so\n"})
        EXPECT_NE(registered.out.find(InFolder(line, folder)), std::string::npos) << line << "\n" << Said(registered);
    for (const std::string& line : {"project: {}/" + shown + ".qfp (new)\n", "project saved: {}/" + shown + ".qfp ("})
        EXPECT_NE(job.out.find(InFolder(line, folder)), std::string::npos) << line << "\n" << Said(job);
    for (const Outcome* run : {&registered, &job}) {
        EXPECT_EQ((run->out + run->errors).find('\x1B'), std::string::npos) << Said(*run);
        EXPECT_EQ((run->out + run->errors).find('\x07'), std::string::npos) << Said(*run);
    }
    EXPECT_TRUE(fs::is_regular_file(folder.File(odd + ".qfp"))) << "the project is the link's target";
}

// ---- The pictures' folder --------------------------------------------------------------------------

struct PictureRow {
    const char* name;
    std::function<std::string(const TempFolder&)> make;  // the folder named; "skip: " and why
    bool asNobody;
    int exitCode;
    const char* refusal;  // in the error output ("{}" the folder)
};

std::string LongName() { return std::string(256, 'n'); }

const PictureRow kPictures[] = {
    {"ANameLongerThanTheFileSystemTakes", [](const TempFolder&) { return LongName(); }, false, 1,
     "screenshot folder: cannot make the folder nnnnnnnn"},
    {"AParentTheUserMayNotWrite",
     [](const TempFolder& f) {
         fs::create_directory(f.File("closed"));
         ::chmod(f.File("closed").c_str(), 0555);
         return std::string("closed/shots");
     },
     true, 1, "screenshot folder: cannot make the folder closed/shots: this user may not make files in the folder "
              "{}/closed"},
    {"AParentTheUserMayNotSearch",
     [](const TempFolder& f) {
         fs::create_directory(f.File("hidden"));
         ::chmod(f.File("hidden").c_str(), 0700);
         return std::string("hidden/shots");
     },
     true, 1, "screenshot folder: cannot make the folder hidden/shots: this user may not search the folder "
              "{}/hidden"},
    // The whole path is too long, not one of its names.
    {"APathOf4096Bytes",
     [](const TempFolder&) {
         std::string path;
         while (path.size() < 4096) {
             path.append(200, 'd');
             path.push_back('/');
         }
         path.resize(4096);
         return path;
     },
     false, 2, "... is too long: the path is 4096 bytes, and the system takes paths of at most 4095 bytes"},
    {"ASurrogate", [](const TempFolder&) { return std::string("shots\xED\xA0\x80"); }, false, 2,
     "--screenshot shots\\xED\\xA0\\x80: byte 6 (0xED) starts the surrogate U+D800"},
};

class PictureFolder : public testing::TestWithParam<PictureRow> {};

// Refused before the registry is written, the project locked or read, or the device reached.
TEST_P(PictureFolder, IsRefusedBeforeAnythingHappens)
{
    const PictureRow& row = GetParam();
    if (row.asNobody && !frametest::WhyNoOtherUser().empty()) GTEST_SKIP() << frametest::WhyNoOtherUser();
    TempFolder folder;
    const std::string shots = row.make(folder);
    if (row.asNobody) fs::permissions(folder.Path(), fs::perms::all);

    const Outcome run = RunLine(folder, frametest::FrameCommand(folder, "--gui --screenshot " + shots), row.asNobody);

    EXPECT_EQ(run.exitCode, row.exitCode) << Said(run);
    EXPECT_NE(run.errors.find(InFolder(row.refusal, folder)), std::string::npos) << Said(run);
    EXPECT_EQ(run.out.find("registered"), std::string::npos) << Said(run);
    EXPECT_FALSE(fs::exists(folder.File("classes.reg"))) << "nothing registered";
    EXPECT_FALSE(fs::exists(folder.File("quillon.qfp")));
    EXPECT_FALSE(fs::exists(folder.File("quillon.qfp.lock")));
}

INSTANTIATE_TEST_SUITE_P(Resolve, PictureFolder, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace resolvetest
