// The system loader's own decisions are what is judged, as a user meets them: no program or library
// the build or the installation makes looks in the working folder or any relative place (the
// dynamic section of every ELF file it makes, as readelf reads it), so the README's main job started
// in a folder holding another user's copies of the libraries the frame links runs none of them; and
// quillon-frame registers a library whose helper lies wherever the loader would take it (each file
// leaves a mark when its code runs): another user's file there refuses the library, naming it,
// before any of its code runs; the user's own file there loads, and it is the one that runs.
#include <gtest/gtest.h>

#include <grp.h>
#include <link.h>
#include <pwd.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/JudgeFixtures.h"
#include "tests/frame/SystemRights.h"

namespace loaderowntest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::Frame;
using frametest::ExpectLoaded;
using frametest::InFolder;
using frametest::Job;
using frametest::JobAs;
using frametest::LoaderTries;
using frametest::MakeFolders;
using frametest::Marks;
using frametest::MemberlessGroup;
using frametest::Outcome;
using frametest::Output;
using frametest::Place;
using frametest::Said;
using frametest::Shell;
using frametest::TempFolder;
using frametest::WhyNoSharedGroup;

constexpr const char* kAnotherUsers =
    "another user could put a library there, whose code would run in this user's jobs";
constexpr uid_t kDaemon = 1;

// ---- Run paths of what the build and the installation make ---------------------------------------

bool IsProgramOrLibrary(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    char header[18] = {};
    if (!file.read(header, sizeof header)) return false;
    const int type = static_cast<unsigned char>(header[16]);
    return std::string(header, 4) ==
               "\x7f"
               "ELF" &&
           (type == 2 || type == 3);  // ET_EXEC, ET_DYN
}

// Each entry of every run path of the file (DT_RUNPATH and DT_RPATH), as readelf reads them.
std::vector<std::string> RunPathEntries(const std::string& file)
{
    std::vector<std::string> entries;
    const std::string dynamic = Output("readelf -d -W '" + file + "'");
    for (const char* kind : {"Library runpath: [", "Library rpath: ["}) {
        for (std::size_t at = dynamic.find(kind); at != std::string::npos; at = dynamic.find(kind, at + 1)) {
            const std::size_t from = at + std::string(kind).size();
            const std::string list = dynamic.substr(from, dynamic.find("]\n", from) - from);
            for (std::size_t start = 0;;) {
                const std::size_t end = list.find(':', start);
                entries.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
    }
    return entries;
}

// Every program and library below the folder; each run path entry an absolute folder or one of
// the file's own ($ORIGIN): an empty or relative one is the working folder's.
void ExpectNoRelativeRunPath(const std::string& folder, std::size_t& files)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied)) {
        if (!entry.is_regular_file() || entry.is_symlink() || !IsProgramOrLibrary(entry.path())) continue;
        ++files;
        for (const std::string& part : RunPathEntries(entry.path())) {
            EXPECT_TRUE(part.starts_with("/") || part.starts_with("$ORIGIN") || part.starts_with("${ORIGIN}"))
                << entry.path().string() << " looks in \"" << part << "\"";
        }
    }
}

TEST(RunPaths, OfEveryBuiltProgramAndLibraryAreAbsoluteOrTheirOwn)
{
    std::size_t files = 0;
    ExpectNoRelativeRunPath(QUILLON_BUILD_DIR, files);
    EXPECT_GT(files, 50u) << "the build's programs and libraries";
}

TEST(RunPaths, OfEveryInstalledProgramAndLibraryAreTheirOwn)
{
    TempFolder folder;
    ASSERT_EQ(Shell("cmake --install " QUILLON_BUILD_DIR " --prefix " + folder.File("prefix") + " >" +
                    folder.File("install.txt") + " 2>&1"),
              0)
        << FileText(folder.File("install.txt"));
    std::size_t files = 0;
    ExpectNoRelativeRunPath(folder.File("prefix"), files);
    EXPECT_GE(files, 7u) << "the frame, the platform layers, the DTM, its satellite and the controls";
    for (const auto& entry : fs::recursive_directory_iterator(folder.File("prefix"))) {
        if (!entry.is_regular_file() || !IsProgramOrLibrary(entry.path())) continue;
        for (const std::string& part : RunPathEntries(entry.path())) {
            EXPECT_TRUE(part.starts_with("$ORIGIN")) << entry.path().string() << " looks in \"" << part << "\"";
        }
    }
}

// ---- The main job in a folder of another user's libraries ---------------------------------------

// The README's main job, run from a sticky folder all may write (as /tmp is) in which another user
// put copies of libraries the frame links, in the folder and in each subfolder the loader looks in
// for a folder it searches: none of them runs, and the job ends as it does anywhere.
TEST(WorkingFolder, HoldingAnotherUsersLibrariesRunsNoneOfThem)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    ::chmod(folder.Path().c_str(), 01777);
    fs::create_directory(folder.File("home"));
    fs::create_directory(folder.File("marks"));
    ::chmod(folder.File("marks").c_str(), 0777);
    // Every folder the loader would look in for a library were the working folder in a run path.
    std::vector<std::string> places{folder.Path()};
    for (const std::string& tried :
         LoaderTries(JUDGE_CARRIER, "libquillon_judge_mark.so", "LD_LIBRARY_PATH=" + folder.Path()))
        if (tried.starts_with(folder.Path() + "/")) places.push_back(fs::path(tried).parent_path());
    ASSERT_GT(places.size(), 2u) << "the loader names the subfolders it looks in";
    for (const std::string& place : places) {
        fs::create_directories(place);
        for (const char* name : {"libxml2.so.2", "libgcc_s.so.1", "libstdc++.so.6"}) {
            const std::string copy = place + "/" + name;
            fs::copy_file(JUDGE_FOREIGN, copy, fs::copy_options::overwrite_existing);
            ::chown(copy.c_str(), frametest::kNobody, frametest::kNobody);
        }
    }
    for (const std::string& place : places)
        if (place != folder.Path()) ::chown(place.c_str(), frametest::kNobody, frametest::kNobody);

    const int exitCode =
        Shell("cd " + folder.Path() + " && env -u LD_LIBRARY_PATH -u LANGUAGE -u LC_ALL LANG=C.UTF-8 " +
              "QUILLON_TEST_MARKS=" + folder.File("marks") +
              " " QUILLON_SOURCE_DIR "/scripts/run-main.sh " QUILLON_BUILD_DIR " --day --timeout 10000 --registry " +
              folder.File("home/classes.reg") + " --project " + folder.File("home/plant.qfp") + " >" +
              folder.File("home/out.txt") + " 2>" + folder.File("home/errors.txt") + " </dev/null");

    const Outcome run{exitCode, FileText(folder.File("home/out.txt")), FileText(folder.File("home/errors.txt"))};
    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find("\ndone\n"), std::string::npos) << Said(run);
    EXPECT_TRUE(Marks(folder).empty()) << "another user's library ran: " << Marks(folder).front();
}

// ---- Where the loader would take a helper ------------------------------------------------------

enum class Setup {
    Plain,
    Breadth,  // the carrier needs the middle helper, found in a folder of root's ({}/sys), which needs
              // the marking helper too, which the middle one's run path finds in {}/sysz
    Sticky,   // the carrier's folder is a sticky one all may write
    System,   // the job runs as nobody; the helpers are root's ({}/sys), as a system's are
};

struct LayoutRow {
    const char* name;
    const char* carrier;  // the library registered, placed at {}/app/libcarrier.so
    const char* runPath;  // the carrier's ("{}" the folder)
    const char* needed;   // the helper's name, as the carrier needs it
    // Where the row's file goes, among the places the loader tries: null, the last place in the
    // test's folder (the folder the run path names); "{}/...", that path; else that subfolder of
    // the last place's folder.
    const char* place;
    const char* environment;  // the job's ("{}" the folder)
    Setup setup;
    bool folderOnly;  // the row's place is a folder the loader looks in: all may write another's
};

constexpr const char* kMark = "libquillon_judge_mark.so";

const LayoutRow kLayouts[] = {
    {"GlibcHwcapsV3BesideIt", JUDGE_CARRIER, "$ORIGIN", kMark, "glibc-hwcaps/x86-64-v3/", "", Setup::Plain, false},
    {"GlibcHwcapsV2BesideIt", JUDGE_CARRIER, "$ORIGIN", kMark, "glibc-hwcaps/x86-64-v2/", "", Setup::Plain, false},
    {"TlsBesideIt", JUDGE_CARRIER, "$ORIGIN", kMark, "tls/", "", Setup::Plain, false},
    {"PlatformFolderBesideIt", JUDGE_CARRIER, "$ORIGIN", kMark, "x86_64/", "", Setup::Plain, false},
    {"APlatformFolderAllMayWrite", JUDGE_CARRIER, "$ORIGIN", kMark, "x86_64/", "", Setup::Plain, true},
    {"BreadthFirst", JUDGE_CARRIER_BREADTH, "{}/sys:$ORIGIN", kMark, nullptr, "", Setup::Breadth, false},
    {"AnAuxiliaryLibrary", JUDGE_CARRIER_AUXILIARY, "$ORIGIN", kMark, nullptr, "", Setup::Plain, false},
    {"AFilterLibrary", JUDGE_CARRIER_FILTER, "$ORIGIN", kMark, nullptr, "", Setup::Plain, false},
    {"AnRPathsHwcaps", JUDGE_CARRIER_RPATH, "{}/shared", kMark, "glibc-hwcaps/x86-64-v3/", "", Setup::Plain, false},
    {"ARunPathsTls", JUDGE_CARRIER, "{}/shared", kMark, "tls/", "", Setup::Plain, false},
    {"OriginsLib", JUDGE_CARRIER, "$ORIGIN/../lib", kMark, nullptr, "", Setup::Plain, false},
    {"TheLibWord", JUDGE_CARRIER, "{}/$LIB", kMark, nullptr, "", Setup::Plain, false},
    {"ThePlatformWord", JUDGE_CARRIER, "{}/$PLATFORM", kMark, nullptr, "", Setup::Plain, false},
    {"ALibraryPathWithASemicolon", JUDGE_CARRIER, "$ORIGIN", kMark, "{}/other/libquillon_judge_mark.so",
     "LD_LIBRARY_PATH='{}/none;{}/other'", Setup::Plain, false},
    {"ALibraryPathWithAColon", JUDGE_CARRIER, "$ORIGIN", kMark, "{}/other/libquillon_judge_mark.so",
     "LD_LIBRARY_PATH='{}/none:{}/other'", Setup::Plain, false},
    {"AHelperWithoutSonameInAStickyFolder", JUDGE_CARRIER_NOSONAME, "$ORIGIN", "libquillon_judge_nosoname.so",
     "glibc-hwcaps/x86-64-v2/", "", Setup::Sticky, false},
    {"ASystemLibrarysHwcapsVariant", JUDGE_CARRIER, "{}/sys", kMark, "glibc-hwcaps/x86-64-v2/", "", Setup::System,
     false},
};

struct LayoutCase {
    LayoutRow row;
    bool anotherUsers;  // the file there is another user's; else the user's own (root's, as nobody)
};

void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << layout.row.name << (layout.anotherUsers ? "AnotherUsers" : "Own");
}

std::vector<LayoutCase> LayoutCases()
{
    std::vector<LayoutCase> cases;
    for (const LayoutRow& row : kLayouts)
        for (const bool another : {true, false}) cases.push_back({row, another});
    return cases;
}

class HelperWhereTheLoaderTakesIt : public testing::TestWithParam<LayoutCase> {};

// Another user's file where the loader would take the helper refuses the library, naming it, before
// any code runs; the user's own file there loads, and it is the one whose code runs.
TEST_P(HelperWhereTheLoaderTakesIt, IsJudgedBeforeAnyCodeRuns)
{
    const LayoutRow& row = GetParam().row;
    const bool another = GetParam().anotherUsers;
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, row.carrier, carrier, row.runPath);
    if (row.setup == Setup::Breadth) {
        Place(folder, JUDGE_MIDDLE, folder.File("sys/libquillon_judge_middle.so"), "{}/sysz");
        Place(folder, JUDGE_MARK, folder.File("sysz/") + kMark);
    }
    fs::create_directories(folder.File("sys"));
    if (row.setup == Setup::Sticky) ::chmod(folder.File("app").c_str(), 01777);
    const std::string environment = InFolder(row.environment, folder);

    // Where the loader looks for the helper, by its own trace: the row's place among them.
    const std::vector<std::string> tries = LoaderTries(carrier, row.needed, environment);
    std::string last;
    for (const std::string& tried : tries)
        if (tried.starts_with(folder.Path() + "/")) last = tried;
    ASSERT_FALSE(last.empty()) << "the loader looks in the test's folder";
    const fs::path lastFolder = fs::path(last).parent_path();
    const std::string place = !row.place ? last
                              : std::string(row.place).starts_with("{}")
                                  ? InFolder(row.place, folder)
                                  : (lastFolder / row.place / row.needed).string();
    if (std::find(tries.begin(), tries.end(), place) == tries.end())
        GTEST_SKIP() << "the loader here does not look at " << place;

    // The user's own helper where the loader looks last; the row's file where the row puts it.
    const uid_t other = row.setup == Setup::System ? kDaemon : frametest::kNobody;
    const char* own = row.setup == Setup::Sticky ? JUDGE_NOSONAME : JUDGE_MARK;
    if (place != last) Place(folder, own, last);
    const fs::path placeFolder = fs::path(place).parent_path();
    // A folder of the user's own that all may write, or one another user made.
    if (row.folderOnly)
        MakeFolders(lastFolder, placeFolder, 0, another ? 0777 : 0755);
    else
        MakeFolders(lastFolder, placeFolder, another ? other : 0, 0755);
    if (!row.folderOnly) {
        MakeFolders(folder.Path(), placeFolder, another ? other : 0, 0755);
        Place(folder, JUDGE_MARK_SWAPPED, place);
        if (another) ::chown(place.c_str(), other, other);
    }

    const Outcome run = row.setup == Setup::System ? JobAs(frametest::kNobody, frametest::kNobody, folder,
                                                           [&] { return Job(folder, carrier); })
                                                   : Job(folder, carrier, environment);

    if (!another) {
        EXPECT_EQ(run.exitCode, 0) << Said(run);
        EXPECT_NE(run.out.find("registered the DTM library " + carrier + "\n"), std::string::npos) << Said(run);
        EXPECT_EQ(Marks(folder), std::vector<std::string>{row.folderOnly ? "helper" : "swapped"})
            << "the file the loader takes ran, no other";
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find("cannot load the library " + carrier + ": "), std::string::npos) << Said(run);
    const std::string named = (row.folderOnly ? placeFolder : fs::path(place)).lexically_normal().string();
    EXPECT_NE(run.errors.find(named), std::string::npos) << "the refusal names " << named << "\n" << Said(run);
    EXPECT_NE(run.errors.find(kAnotherUsers), std::string::npos) << Said(run);
    EXPECT_TRUE(Marks(folder).empty()) << "no code ran: " << Marks(folder).front();
    EXPECT_EQ(run.out.find("registered the DTM library " + carrier), std::string::npos) << Said(run);
    EXPECT_EQ(run.errors.find("replaced"), std::string::npos) << "nothing was replaced\n" << Said(run);
}

INSTANTIATE_TEST_SUITE_P(Frame, HelperWhereTheLoaderTakesIt, testing::ValuesIn(LayoutCases()),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.row.name) +
                                    (info.param.anotherUsers ? "AnotherUsers" : "Own");
                         });

// ---- A library the loader looks for by its name ---------------------------------------------------

// The DTM looks for its satellite library by its name among the system's libraries first: another
// user's file of that name where the loader looks (a folder of the user's LD_LIBRARY_PATH) is
// refused before any of its code runs, and the DTM takes the one beside it.
TEST(ByItsName, AnotherUsersLibraryWhereTheLoaderLooksNeverRuns)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::create_directories(folder.File("marks"));
    fs::create_directories(folder.File("other"));
    const std::string theirs = folder.File("other/libRavelinSatellite_01.so");
    fs::copy_file(JUDGE_FOREIGN, theirs);
    ::chown(theirs.c_str(), frametest::kNobody, frametest::kNobody);

    const Outcome run =
        Frame(folder, "--until project",
              "QUILLON_TEST_MARKS=" + folder.File("marks") + " LD_LIBRARY_PATH=" + folder.File("other") + " ");

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find("created a Quillon.DTMCore DTM as QUILLON-1"), std::string::npos) << Said(run);
    EXPECT_TRUE(Marks(folder).empty()) << "another user's library ran: " << Marks(folder).front();
}

// ---- Access lists ------------------------------------------------------------------------------

// Gives the user (`kind` 'u') or group ('g') `id` the rights in the file's or folder's access list,
// as setfacl -m does: the owner's, the owning group's and others' entries from the mode, the named
// one, and the mask over them (`mask` when given, else what the named entry and the group have).
// Why it could not, empty when it did.
std::string GrantAccess(const std::string& path, char kind, unsigned id, unsigned rights, int mask = -1)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
    const unsigned group = (info.st_mode >> 3) & 7;
    struct Entry {
        std::uint16_t tag;
        std::uint16_t rights;
        std::uint32_t id;
    };
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    const std::vector<Entry> entries{
        {0x01, static_cast<std::uint16_t>((info.st_mode >> 6) & 7), kNone},
        {static_cast<std::uint16_t>(kind == 'u' ? 0x02 : 0x04),
         static_cast<std::uint16_t>(kind == 'u' ? rights : group), kind == 'u' ? id : kNone},
        {static_cast<std::uint16_t>(kind == 'u' ? 0x04 : 0x08),
         static_cast<std::uint16_t>(kind == 'u' ? group : rights), kind == 'u' ? kNone : id},
        {0x10, static_cast<std::uint16_t>(mask >= 0 ? static_cast<unsigned>(mask) : (rights | group)), kNone},
        {0x20, static_cast<std::uint16_t>(info.st_mode & 7), kNone},
    };
    std::string bytes{'\x02', '\0', '\0', '\0'};
    for (const Entry& entry : entries)
        for (const std::uint32_t value : {std::uint32_t{entry.tag} | std::uint32_t{entry.rights} << 16, entry.id})
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    if (::setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) != 0)
        return std::string("the file system here takes no access list: ") + std::strerror(errno);
    return {};
}

enum class Listed { Helper, Library, Folder };

struct AccessRow {
    const char* name;
    Listed listed;  // whose access list names the user or group
    char kind;      // 'u' a user, 'g' a group
    int who;        // its id; -1 the memberless group
    unsigned rights;
    int mask;         // the list's mask; -1: what setfacl computes
    const char* fix;  // the command the refusal names ("{}" the folder); null: it loads
};

const AccessRow kAccess[] = {
    {"AHelperANamedUserMayWrite", Listed::Helper, 'u', frametest::kNobody, 6, -1,
     "setfacl -x u:nobody {}/app/libquillon_judge_mark.so"},
    {"TheLibraryANamedUserMayWrite", Listed::Library, 'u', frametest::kNobody, 6, -1,
     "setfacl -x u:nobody {}/app/libcarrier.so"},
    {"TheFolderANamedUserMayWrite", Listed::Folder, 'u', frametest::kNobody, 7, -1, "setfacl -x u:nobody {}/app"},
    {"TheFolderANamedGroupWithAnotherMemberMayWrite", Listed::Folder, 'g', frametest::kNobody, 7, -1,
     "setfacl -x g:nogroup {}/app"},
    {"ANamedUserTheMaskKeepsFromWriting", Listed::Helper, 'u', frametest::kNobody, 6, 4, nullptr},
    {"ANamedUserWhoMayOnlyRead", Listed::Library, 'u', frametest::kNobody, 4, -1, nullptr},
    {"TheFolderANamedGroupOfNoMemberMayWrite", Listed::Folder, 'g', -1, 7, -1, nullptr},
};

void PrintTo(const AccessRow& row, std::ostream* out) { *out << row.name; }

class AccessLists : public testing::TestWithParam<AccessRow> {};

// An access list that lets another user write the library, its helper or their folder refuses the
// library like a group of another member does, naming the user or group and the command that
// takes it away, before any code runs; one that lets no other user write loads.
TEST_P(AccessLists, LetNoOtherUserWriteWhatIsLoaded)
{
    const AccessRow& row = GetParam();
    std::string why = frametest::WhyNoOtherUser();
    if (why.empty() && row.kind == 'g' && row.who == static_cast<int>(frametest::kNobody)) why = WhyNoSharedGroup();
    const unsigned who = row.who >= 0 ? static_cast<unsigned>(row.who) : MemberlessGroup(why);
    if (!why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, JUDGE_CARRIER, carrier, "$ORIGIN");
    Place(folder, JUDGE_MARK, folder.File("app/libquillon_judge_mark.so"));
    const std::string listed = row.listed == Listed::Helper    ? folder.File("app/libquillon_judge_mark.so")
                               : row.listed == Listed::Library ? carrier
                                                               : folder.File("app");
    if (const std::string refused = GrantAccess(listed, row.kind, who, row.rights, row.mask); !refused.empty())
        GTEST_SKIP() << refused;

    const Outcome run = Job(folder, carrier);

    if (!row.fix) return ExpectLoaded(run, folder, carrier);
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find("cannot load the library " + carrier + ": "), std::string::npos) << Said(run);
    EXPECT_NE(run.errors.find(listed + " may be written by "), std::string::npos) << Said(run);
    EXPECT_NE(run.errors.find("(" + InFolder(row.fix, folder) + " stops that)"), std::string::npos) << Said(run);
    EXPECT_NE(run.errors.find(kAnotherUsers), std::string::npos) << Said(run);
    EXPECT_TRUE(Marks(folder).empty()) << "no code ran: " << Marks(folder).front();
}

INSTANTIATE_TEST_SUITE_P(Frame, AccessLists, testing::ValuesIn(kAccess),
                         [](const testing::TestParamInfo<AccessRow>& info) { return std::string(info.param.name); });

// ---- Reasons --------------------------------------------------------------------------------------

// A tree of a user's whose file and folders others may write, each its own way: one refusal names
// every one of them with the command that mends it, and once each is mended the library loads.
TEST(Reasons, OneRefusalNamesEveryFileAndFolderWithItsFix)
{
    std::string why = frametest::WhyNoOtherUser();
    if (why.empty()) why = WhyNoSharedGroup();
    if (!why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string library = folder.File("tree/a/b/libQuillon.so");
    fs::create_directories(folder.File("tree/a/b"));
    fs::copy_file(QUILLON_LIBRARY_PATH, library);
    ::chmod(library.c_str(), 0646);
    if (const std::string refused = GrantAccess(folder.File("tree/a/b"), 'u', frametest::kNobody, 7); !refused.empty())
        GTEST_SKIP() << refused;
    ::chmod(folder.File("tree/a").c_str(), 0777);
    ::chown(folder.File("tree").c_str(), 0, frametest::kNobody);
    ::chmod(folder.File("tree").c_str(), 0775);

    const Outcome refused = Frame(folder, "--until class", "", library);

    EXPECT_EQ(refused.exitCode, 1) << Said(refused);
    for (const char* fix : {"chmod o-w {}/tree/a/b/libQuillon.so", "setfacl -x u:nobody {}/tree/a/b",
                            "chmod o-w {}/tree/a", "chmod g-w {}/tree"})
        EXPECT_NE(refused.errors.find("(" + InFolder(fix, folder) + " stops that)"), std::string::npos)
            << fix << "\n"
            << Said(refused);
    EXPECT_EQ(refused.errors.find("replaced"), std::string::npos) << Said(refused);

    // Each mended as its command would.
    ::chmod(library.c_str(), 0644);
    ::removexattr(folder.File("tree/a/b").c_str(), "system.posix_acl_access");
    ::chmod(folder.File("tree/a/b").c_str(), 0755);
    ::chmod(folder.File("tree/a").c_str(), 0755);
    ::chmod(folder.File("tree").c_str(), 0755);
    const Outcome loaded = Frame(folder, "--until class", "", library);
    EXPECT_EQ(loaded.exitCode, 0) << Said(loaded);
    EXPECT_NE(loaded.out.find("registered the DTM library " + library + "\n"), std::string::npos) << Said(loaded);
}

// A user of the system whose own group holds no other user (daemon's, on most systems): its uid
// and gid; why there is none.
std::pair<uid_t, gid_t> UserOfAPrivateGroup(std::string& why)
{
    std::vector<std::pair<uid_t, gid_t>> users;
    ::setpwent();
    while (const passwd* user = ::getpwent()) users.emplace_back(user->pw_uid, user->pw_gid);
    ::endpwent();
    for (const auto& [uid, gid] : users) {
        if (uid == 0 || uid == frametest::kNobody) continue;
        const group* own = ::getgrgid(gid);
        if (!own || (own->gr_mem && *own->gr_mem)) continue;
        if (std::count_if(users.begin(), users.end(), [&](const auto& other) { return other.second == gid; }) == 1)
            return {uid, gid};
    }
    why = "no user here has a group of its own that no other user holds";
    return {0, 0};
}

// A folder of root's whose group is the user's own (which holds no other user) and may write it:
// only the user and root may change it, and the user's job loads the library it holds.
TEST(Reasons, ARootFolderOfTheUsersOwnGroupIsTheUsersAndRoots)
{
    std::string why = frametest::WhyNoOtherUser();
    const auto [uid, gid] = UserOfAPrivateGroup(why);
    if (!why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::create_directory(folder.File("lib"));
    fs::copy_file(QUILLON_LIBRARY_PATH, folder.File("lib/libQuillon.so"));
    ::chown(folder.File("lib").c_str(), 0, gid);
    ::chmod(folder.File("lib").c_str(), 02775);

    const Outcome run =
        JobAs(uid, gid, folder, [&] { return Frame(folder, "--until class", "", folder.File("lib/libQuillon.so")); });

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find("registered the DTM library " + folder.File("lib/libQuillon.so") + "\n"), std::string::npos)
        << Said(run);
}

}  // namespace
}  // namespace loaderowntest
