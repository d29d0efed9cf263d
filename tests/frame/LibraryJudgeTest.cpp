// Every library a job's library makes the loader map is judged before any of them runs, as a user
// meets it: quillon-frame registers a library whose helpers (each leaves a mark when its code runs)
// are found by its run path ($ORIGIN, $ORIGIN/../lib, an absolute folder; DT_RPATH; a helper's
// own), and a helper another user owns, or every user may write, refuses the library naming the
// helper before anything of it runs; a system library passes; a helper replaced while the library
// loads is never the file loaded. A folder its group may write is the owner's alone where the group
// holds no other user: a user with the file mask 002 runs the main job, an installation whose lib/
// is root:staff 2775 runs, and a group with another member is refused with the command that mends
// it, never as a library the installation lacks.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/JudgeFixtures.h"
#include "tests/frame/SystemRights.h"

namespace libjudgetest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::Frame;
using frametest::InFolder;
using frametest::Job;
using frametest::Marks;
using frametest::MemberlessGroup;
using frametest::Outcome;
using frametest::Place;
using frametest::TempFolder;
using frametest::WhyNoSharedGroup;
using frametest::WriteFile;

using frametest::Said;

// ---- Where a helper is found -----------------------------------------------------------------------

enum class Fault { None, AnotherUsersFile, AnotherUsersFolder, FileAllMayWrite, FolderAllMayWrite };

struct PlaceRow {
    const char* name;
    const char* carrier;  // the library registered, placed at {}/app/libcarrier.so
    const char* runPath;  // the carrier's
    const char* helper;   // where its helper goes
    bool chain;           // the helper is the middle one, whose own helper (the marking one) is beside it
    Fault fault;          // of the marking helper (or its folder)
    const char* shown;    // the marking helper as the refusal names it
};

const PlaceRow kPlaces[] = {
    {"BesideItByOrigin", JUDGE_CARRIER, "$ORIGIN", "app", false, Fault::None, nullptr},
    {"BesideItAnotherUsers", JUDGE_CARRIER, "$ORIGIN", "app", false, Fault::AnotherUsersFile, "{}/app"},
    {"BesideItAllMayWrite", JUDGE_CARRIER, "${ORIGIN}", "app", false, Fault::FileAllMayWrite, "{}/app"},
    {"InOriginsLibAllMayWrite", JUDGE_CARRIER, "$ORIGIN/../lib", "lib", false, Fault::FileAllMayWrite, "{}/lib"},
    {"InOriginsLibAnotherUsersFolder", JUDGE_CARRIER, "$ORIGIN/../lib", "lib", false, Fault::AnotherUsersFolder,
     "{}/lib"},
    {"InAnAbsoluteRunPathAnotherUsers", JUDGE_CARRIER, "{}/shared", "shared", false, Fault::AnotherUsersFile,
     "{}/shared"},
    {"InAnAbsoluteRunPathFolderAllMayWrite", JUDGE_CARRIER, "{}/shared", "shared", false, Fault::FolderAllMayWrite,
     "{}/shared"},
    {"InAnRPathAllMayWrite", JUDGE_CARRIER_RPATH, "$ORIGIN/../lib", "lib", false, Fault::FileAllMayWrite, "{}/lib"},
    {"InAnRPathAnotherUsers", JUDGE_CARRIER_RPATH, "{}/shared", "shared", false, Fault::AnotherUsersFile, "{}/shared"},
    {"InAnRPathOwn", JUDGE_CARRIER_RPATH, "{}/shared", "shared", false, Fault::None, nullptr},
    {"AHelpersHelperOwn", JUDGE_CARRIER_CHAIN, "$ORIGIN/../lib", "lib", true, Fault::None, nullptr},
    {"AHelpersHelperAnotherUsers", JUDGE_CARRIER_CHAIN, "$ORIGIN/../lib", "lib", true, Fault::AnotherUsersFile,
     "{}/lib"},
    {"AHelpersHelperAllMayWrite", JUDGE_CARRIER_CHAIN, "$ORIGIN/../lib", "lib", true, Fault::FileAllMayWrite, "{}/lib"},
};

void PrintTo(const PlaceRow& row, std::ostream* out) { *out << row.name; }

class HelperPlaces : public testing::TestWithParam<PlaceRow> {};

// The helper another user could have written refuses the library, naming it, before any of their
// code runs; one of the user's own is loaded and runs.
TEST_P(HelperPlaces, AreJudgedBeforeAnyOfThemRuns)
{
    const PlaceRow& row = GetParam();
    if (row.fault == Fault::AnotherUsersFile || row.fault == Fault::AnotherUsersFolder)
        if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, row.carrier, carrier, row.runPath);
    const std::string helpers = folder.File(row.helper);
    const std::string mark = helpers + "/libquillon_judge_mark.so";
    if (row.chain) Place(folder, JUDGE_MIDDLE, helpers + "/libquillon_judge_middle.so", "$ORIGIN");
    Place(folder, JUDGE_MARK, mark);
    if (row.fault == Fault::AnotherUsersFile) ::chown(mark.c_str(), frametest::kNobody, frametest::kNobody);
    if (row.fault == Fault::AnotherUsersFolder) ::chown(helpers.c_str(), frametest::kNobody, frametest::kNobody);
    if (row.fault == Fault::FileAllMayWrite) ::chmod(mark.c_str(), 0777);
    if (row.fault == Fault::FolderAllMayWrite) ::chmod(helpers.c_str(), 0777);

    const Outcome run = Job(folder, carrier);

    if (!row.shown) {
        EXPECT_EQ(run.exitCode, 0) << Said(run);
        EXPECT_NE(run.out.find("registered the DTM library " + carrier + "\n"), std::string::npos) << Said(run);
        EXPECT_EQ(Marks(folder), std::vector<std::string>{"helper"});
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    const std::string needer = row.chain ? helpers + "/libquillon_judge_middle.so" : carrier;
    EXPECT_NE(run.errors.find("cannot load the library " + carrier + ": the library libquillon_judge_mark.so that " +
                              needer + " needs, "),
              std::string::npos)
        << Said(run);
    EXPECT_NE(run.errors.find(InFolder(row.shown, folder)), std::string::npos) << Said(run);
    EXPECT_NE(run.errors.find("another user could put a library there, whose code would run in this user's jobs"),
              std::string::npos)
        << Said(run);
    EXPECT_TRUE(Marks(folder).empty()) << "no helper's code ran: " << Marks(folder).front();
    EXPECT_EQ(run.out.find("registered the DTM library " + carrier), std::string::npos) << Said(run);
}

INSTANTIATE_TEST_SUITE_P(Frame, HelperPlaces, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<PlaceRow>& info) { return std::string(info.param.name); });

// A helper from the system's own folders (root's, which no one else may write) passes as it is
// found there, beside one of the user's own.
TEST(SystemHelper, PassesAsItIsFound)
{
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, JUDGE_CARRIER_SYSTEM, carrier, "$ORIGIN");
    Place(folder, JUDGE_MARK, folder.File("app/libquillon_judge_mark.so"));

    const Outcome run = Job(folder, carrier);

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find("registered the DTM library " + carrier + "\n"), std::string::npos) << Said(run);
    EXPECT_EQ(Marks(folder), std::vector<std::string>{"helper"});
}

// A helper whose tables the loader could not read as they are (a program header size of 0) refuses
// the library with the reason, before anything of it runs.
TEST(MalformedHelper, IsRefusedWithTheReason)
{
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, JUDGE_CARRIER, carrier, "$ORIGIN");
    std::string bytes = FileText(JUDGE_MARK);
    constexpr std::size_t kProgramHeaderSize = 54;  // e_phentsize of a 64-bit ELF header
    bytes[kProgramHeaderSize] = bytes[kProgramHeaderSize + 1] = '\0';
    WriteFile(folder.File("app/libquillon_judge_mark.so"), bytes);

    const Outcome run = Job(folder, carrier);

    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find("cannot load the library " + carrier + ": the library libquillon_judge_mark.so that " +
                              carrier + " needs, " + folder.File("app/libquillon_judge_mark.so") +
                              ", cannot be read as the loader would read it: its program headers are malformed"),
              std::string::npos)
        << Said(run);
    EXPECT_TRUE(Marks(folder).empty());
}

// A helper replaced after it was judged, while the library loads (the helper loaded before it
// renames another file over it), is not the file loaded: the one judged is.
TEST(HelperSwap, DuringTheLoadLeadsToNoUnjudgedFile)
{
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, JUDGE_CARRIER_SWAP, carrier, "$ORIGIN");
    Place(folder, JUDGE_SWAPPER, folder.File("app/libquillon_judge_swapper.so"));
    Place(folder, JUDGE_MARK, folder.File("app/libquillon_judge_mark.so"));
    Place(folder, JUDGE_MARK_SWAPPED, folder.File("app/swapped.so"));

    const Outcome run = Job(folder, carrier,
                            "QUILLON_TEST_SWAP_FROM=" + folder.File("app/swapped.so") +
                                " QUILLON_TEST_SWAP_TO=" + folder.File("app/libquillon_judge_mark.so"));

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find("registered the DTM library " + carrier + "\n"), std::string::npos) << Said(run);
    EXPECT_FALSE(fs::exists(folder.File("app/swapped.so"))) << "the swap happened during the load";
    EXPECT_EQ(Marks(folder), (std::vector<std::string>{"helper", "swapper"})) << "the judged helper ran, no other";
}

// ---- Folders a group may write ---------------------------------------------------------------------

struct GroupRow {
    const char* name;
    int group;  // -1: the memberless group; -2: the shared one; else the gid (0: root's own)
    const char* refusal;
};

const GroupRow kGroups[] = {
    {"TheOwnersOwnGroup", 0, nullptr},
    {"AGroupWithNoMember", -1, nullptr},
    {"AGroupAnotherUserHolds", -2,
     "cannot load the library {}/lib/libQuillon.so: {}/lib may be written by its group nogroup (gid 65534), which "
     "holds "},
};

void PrintTo(const GroupRow& row, std::ostream* out) { *out << row.name; }

class GroupWritable : public testing::TestWithParam<GroupRow> {};

// The DTM library in a folder its group may write: the owner's alone where the group holds no one
// else; else refused with the command that mends it.
TEST_P(GroupWritable, IsTheOwnersWhereTheGroupHoldsNoOtherUser)
{
    const GroupRow& row = GetParam();
    std::string why;
    gid_t gid = static_cast<gid_t>(row.group);
    if (row.group == -1) gid = MemberlessGroup(why);
    if (row.group == -2) {
        why = WhyNoSharedGroup();
        gid = frametest::kNobody;
    }
    if (why.empty()) why = frametest::WhyNoOtherUser();
    if (!why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::create_directories(folder.File("lib"));
    fs::copy_file(QUILLON_LIBRARY_PATH, folder.File("lib/libQuillon.so"));
    ::chown(folder.File("lib").c_str(), 0, gid);
    ::chmod(folder.File("lib").c_str(), 02775);

    const Outcome run = Frame(folder, "--until class", "", folder.File("lib/libQuillon.so"));

    if (!row.refusal) {
        EXPECT_EQ(run.exitCode, 0) << Said(run);
        EXPECT_NE(run.out.find("registered the DTM library " + folder.File("lib/libQuillon.so")), std::string::npos)
            << Said(run);
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find(InFolder(row.refusal, folder)), std::string::npos) << Said(run);
    EXPECT_NE(
        run.errors.find(InFolder(" too (chmod g-w {}/lib stops that); another user could put a library there", folder)),
        std::string::npos)
        << Said(run);
}

INSTANTIATE_TEST_SUITE_P(Frame, GroupWritable, testing::ValuesIn(kGroups),
                         [](const testing::TestParamInfo<GroupRow>& info) { return std::string(info.param.name); });

int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command run as the user and group with the file mask given; its exit code.
int RunAs(uid_t user, gid_t group, mode_t mask, const std::string& command)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::umask(mask);
        if (::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0)
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The installed program's main job (the user's day) run from the folder with a class registry of
// the folder's.
std::string InstalledDay(const TempFolder& folder, const std::string& prefix)
{
    return "cd " + folder.File("home") +
           " && env -u QUILLON_CLASS_REGISTRY -u LD_LIBRARY_PATH -u LANGUAGE -u LC_ALL "
           "LANG=C.UTF-8 HOME=" +
           folder.File("home") + " XDG_CONFIG_HOME=" + folder.File("home/config") + " " + prefix +
           "/bin/quillon-frame --timeout 10000 --day --project plant.qfp >" + folder.File("home/out.txt") + " 2>" +
           folder.File("home/errors.txt") + " </dev/null";
}

Outcome Read(const TempFolder& folder, int exitCode)
{
    return {exitCode, FileText(folder.File("home/out.txt")), FileText(folder.File("home/errors.txt"))};
}

// A user whose file mask is 002 (their own group, or one of no other member) installs the frame
// into a prefix of their own, every folder of it 0775, and runs the main job.
TEST(GroupWritableInstallation, AUserWithTheFileMask002RunsTheMainJob)
{
    std::string why;
    const gid_t staff = MemberlessGroup(why);
    if (why.empty()) why = frametest::WhyNoOtherUser();
    if (!why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    ::chmod(folder.Path().c_str(), 0755);
    fs::create_directory(folder.File("home"));
    ::chown(folder.File("home").c_str(), frametest::kNobody, staff);
    const std::string prefix = folder.File("home/prefix");
    // Installed with the mask (the build folder takes the installation's list, which only its owner
    // may write), then given to the user, as the user's own installation would be.
    ASSERT_EQ(Shell("umask 002 && cmake --install " QUILLON_BUILD_DIR " --prefix " + prefix + " >" +
                    folder.File("install.txt") + " 2>&1 && chown -R " + std::to_string(frametest::kNobody) + ":" +
                    std::to_string(staff) + " " + prefix),
              0)
        << FileText(folder.File("install.txt"));
    struct stat info {};
    ASSERT_EQ(::stat((prefix + "/lib").c_str(), &info), 0);
    ASSERT_EQ(info.st_mode & 07777, 0775u) << "the file mask 002 makes folders its group may write";

    const Outcome day = Read(folder, RunAs(frametest::kNobody, staff, 002, InstalledDay(folder, prefix)));

    EXPECT_EQ(day.exitCode, 0) << Said(day);
    EXPECT_NE(day.out.find("registered the installed library " + prefix + "/" QUILLON_INSTALL_DTM_DIR "/libQuillon.so"),
              std::string::npos)
        << Said(day);
    EXPECT_NE(day.out.find("\ndone\n"), std::string::npos) << Said(day);
}

struct PrefixRow {
    const char* name;
    bool shared;  // lib/'s group holds another user (else: none at all)
};

const PrefixRow kPrefixes[] = {{"AGroupWithNoMemberRuns", false}, {"AGroupAnotherUserHoldsIsRefused", true}};

void PrintTo(const PrefixRow& row, std::ostream* out) { *out << row.name; }

class GroupWritablePrefix : public testing::TestWithParam<PrefixRow> {};

// An installation whose lib/ is root:GROUP 2775, as Debian long gave /usr/local: it runs where the
// group holds no one; else the refusal names what is wrong and the command that mends it, and
// calls no library that is there one the installation lacks.
TEST_P(GroupWritablePrefix, RunsOrSaysTheFix)
{
    const PrefixRow& row = GetParam();
    std::string why;
    const gid_t gid = row.shared ? frametest::kNobody : MemberlessGroup(why);
    if (row.shared) why = WhyNoSharedGroup();
    if (why.empty()) why = frametest::WhyNoOtherUser();
    if (!why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::create_directory(folder.File("home"));
    const std::string prefix = folder.File("home/prefix");
    ASSERT_EQ(Shell("cmake --install " QUILLON_BUILD_DIR " --prefix " + prefix + " >" +
                    folder.File("home/install.txt") + " 2>&1"),
              0)
        << FileText(folder.File("home/install.txt"));
    ::chown((prefix + "/lib").c_str(), 0, gid);
    ::chmod((prefix + "/lib").c_str(), 02775);

    const Outcome day = Read(folder, Shell(InstalledDay(folder, prefix)));

    if (!row.shared) {
        EXPECT_EQ(day.exitCode, 0) << Said(day);
        EXPECT_NE(day.out.find("\ndone\n"), std::string::npos) << Said(day);
        return;
    }
    EXPECT_EQ(day.exitCode, 1) << Said(day);
    EXPECT_EQ(day.errors.find("lacks"), std::string::npos) << Said(day);
    EXPECT_NE(day.errors.find("cannot load the installed library "), std::string::npos) << Said(day);
    EXPECT_NE(day.errors.find(prefix + "/lib, a folder on the way to it, may be written by its group nogroup (gid "
                                       "65534), which holds "),
              std::string::npos)
        << Said(day);
    EXPECT_NE(day.errors.find("(chmod g-w " + prefix + "/lib stops that)"), std::string::npos) << Said(day);
}

INSTANTIATE_TEST_SUITE_P(Frame, GroupWritablePrefix, testing::ValuesIn(kPrefixes),
                         [](const testing::TestParamInfo<PrefixRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace libjudgetest
