// The search judged is the one this process's loader makes, as a user meets it on a machine another
// user shares: a name the process holds is not looked for, and a name it does not hold is, whatever
// another user put under a held one; a folder another user closed is that user's place; an
// auxiliary or filter library named by its path is judged like any helper; the loader started with
// a library path of its own is asked with it; another thread's loads are not this load's; and a
// pipe where the loader looks is named, once. Each helper leaves a mark when its code runs.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/LibraryFile.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/JudgeFixtures.h"
#include "tests/frame/SystemRights.h"

namespace loadersametest {
namespace {

namespace fs = std::filesystem;
using frametest::ExpectLoaded;
using frametest::InFolder;
using frametest::Job;
using frametest::JobAs;
using frametest::LoaderTries;
using frametest::MakeFolders;
using frametest::Marks;
using frametest::Outcome;
using frametest::Place;
using frametest::Said;
using frametest::TempFolder;

constexpr const char* kAnotherUsers =
    "another user could put a library there, whose code would run in this user's jobs";
constexpr const char* kMark = "libquillon_judge_mark.so";
constexpr uid_t kDaemon = 1;

// The first folder below `folder` the loader looks in for the carrier's first need there (a folder
// it found missing it does not look in again for the next name, one that is there it does).
std::string FirstFolderIn(const std::string& carrier, const std::string& needed, const std::string& folder)
{
    for (const std::string& tried : LoaderTries(carrier, needed, ""))
        if (tried.starts_with(folder + "/")) return fs::path(tried).parent_path().string();
    return {};
}

void ExpectRefusedBeforeAnyCodeRuns(const Outcome& run, const TempFolder& folder, const std::string& carrier,
                                    const std::string& named)
{
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find("cannot load the library " + carrier + ": "), std::string::npos) << Said(run);
    EXPECT_NE(run.errors.find(named), std::string::npos) << "the refusal names " << named << "\n" << Said(run);
    EXPECT_NE(run.errors.find(kAnotherUsers), std::string::npos) << Said(run);
    EXPECT_EQ(run.errors.find("changed after it was judged"), std::string::npos) << Said(run);
    EXPECT_TRUE(Marks(folder).empty()) << "no code ran: " << Marks(folder).front();
}

// ---- A name the process holds --------------------------------------------------------------------

// The carrier, in a sticky folder all may write, needs libm.so.6 (which every process holds) and
// then its own helper beside it. Another user puts, where the loader looks first, a libm.so.6 that
// names itself as that helper, and a helper of that name: the process's loader takes libm.so.6 for
// the one it holds and looks for the helper, so their helper is judged and refused before any code
// of theirs runs.
TEST(HeldNames, AnotherUsersLibraryUnderANameTheProcessHoldsIsNoStandIn)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, JUDGE_CARRIER_HELD, carrier, "$ORIGIN");
    Place(folder, JUDGE_MARK, folder.File("app/") + kMark);
    ::chmod(folder.File("app").c_str(), 01777);
    const fs::path theirs = FirstFolderIn(carrier, "libm.so.6", folder.File("app"));
    ASSERT_NE(theirs, fs::path(folder.File("app"))) << "the loader looks in a subfolder first";
    const std::string first = (theirs / kMark).string();
    MakeFolders(folder.File("app"), theirs, frametest::kNobody, 0755);
    // Their libm.so.6 names itself libquillon_judge_mark.so.
    Place(folder, JUDGE_MARK_SWAPPED, (theirs / "libm.so.6").string());
    Place(folder, JUDGE_FOREIGN, first);
    for (const fs::path& file : {theirs / "libm.so.6", fs::path(first)})
        ::chown(file.c_str(), frametest::kNobody, frametest::kNobody);

    ExpectRefusedBeforeAnyCodeRuns(Job(folder, carrier), folder, carrier, first);
}

// ---- A folder another user closed ----------------------------------------------------------------

struct ClosedRow {
    const char* name;
    const char* folder;  // made in the carrier's folder, mode 0700, where the loader looks
    uid_t owner;
    bool sticky;  // the carrier's folder is a sticky one all may write
    bool refused;
};

const ClosedRow kClosed[] = {
    {"AnotherUsersHwcapsFolder", "glibc-hwcaps", kDaemon, false, true},
    {"AnotherUsersTlsFolder", "tls", kDaemon, false, true},
    {"AnotherUsersPlatformFolder", "x86_64", kDaemon, false, true},
    {"AnotherUsersHwcapsFolderInAStickyFolder", "glibc-hwcaps", kDaemon, true, true},
    {"TheUsersOwnHwcapsFolder", "glibc-hwcaps", frametest::kNobody, false, false},
    {"RootsHwcapsFolder", "glibc-hwcaps", 0, false, false},
};

void PrintTo(const ClosedRow& row, std::ostream* out) { *out << row.name; }

class ClosedFolders : public testing::TestWithParam<ClosedRow> {};

// The job runs as nobody, whom a folder of mode 0700 keeps out: a folder the user or root owns is
// theirs, and what it holds only they can change; another user's (daemon's) they may open at will,
// and it is refused as their place, named, whether or not the user may look in it now.
TEST_P(ClosedFolders, AreTheirOwnersPlaces)
{
    const ClosedRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, JUDGE_CARRIER, carrier, "$ORIGIN");
    Place(folder, JUDGE_MARK, folder.File("app/") + kMark);
    ::chmod(folder.File("app").c_str(), row.sticky ? 01777 : 0755);
    const std::string closed = folder.File("app/") + row.folder;
    fs::create_directory(closed);
    ::chown(closed.c_str(), row.owner, row.owner);
    ::chmod(closed.c_str(), 0700);

    const Outcome run = JobAs(frametest::kNobody, frametest::kNobody, folder, [&] { return Job(folder, carrier); });

    if (!row.refused) return ExpectLoaded(run, folder, carrier);
    ExpectRefusedBeforeAnyCodeRuns(run, folder, carrier, closed + " belongs to ");
    EXPECT_NE(run.errors.find("daemon"), std::string::npos) << Said(run);
    EXPECT_NE(run.errors.find("where this user may not look now"), std::string::npos) << Said(run);
}

INSTANTIATE_TEST_SUITE_P(Frame, ClosedFolders, testing::ValuesIn(kClosed),
                         [](const testing::TestParamInfo<ClosedRow>& info) { return std::string(info.param.name); });

// ---- Auxiliary and filter libraries named by their path -------------------------------------------

struct PathRow {
    const char* name;
    const char* carrier;
    const char* path;     // the library it names ("{}" the folder)
    const char* library;  // what lies there; null: nothing
    bool theirs;          // it and its folder are another user's, in a sticky folder all may write
};

const PathRow kPaths[] = {
    {"AnotherUsersAuxiliary", JUDGE_CARRIER_AUXILIARY_PATH, "{}/shared/theirs/libaux.so", JUDGE_FOREIGN, true},
    {"AnotherUsersFilter", JUDGE_CARRIER_FILTER_PATH, "{}/shared/theirs/libaux.so", JUDGE_FOREIGN, true},
    {"AnAuxiliaryAnotherUserMayPutInAStickyFolder", JUDGE_CARRIER_AUXILIARY_PATH, "{}/shared/libaux.so", nullptr, true},
    {"TheUsersOwnAuxiliary", JUDGE_CARRIER_AUXILIARY_PATH, "{}/own/libaux.so", JUDGE_MARK, false},
    {"TheUsersOwnFilter", JUDGE_CARRIER_FILTER_PATH, "{}/own/libaux.so", JUDGE_MARK, false},
};

void PrintTo(const PathRow& row, std::ostream* out) { *out << row.name; }

class PathNamedHelpers : public testing::TestWithParam<PathRow> {};

// The loader opens such a library by its path and looks for it nowhere else: that path is judged
// as every place of the search is, before any code runs; the user's own loads.
TEST_P(PathNamedHelpers, AreJudgedLikeEveryHelper)
{
    const PathRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, row.carrier, carrier, "$ORIGIN", row.path);
    fs::create_directories(folder.File("shared"));
    ::chmod(folder.File("shared").c_str(), 01777);
    const std::string path = InFolder(row.path, folder);
    if (row.library) {
        if (row.theirs) MakeFolders(folder.File("shared"), fs::path(path).parent_path(), frametest::kNobody, 0755);
        Place(folder, row.library, path);
        if (row.theirs) ::chown(path.c_str(), frametest::kNobody, frametest::kNobody);
    }

    const Outcome run = Job(folder, carrier);

    if (!row.theirs) return ExpectLoaded(run, folder, carrier);
    ExpectRefusedBeforeAnyCodeRuns(run, folder, carrier, path);
}

INSTANTIATE_TEST_SUITE_P(Frame, PathNamedHelpers, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<PathRow>& info) { return std::string(info.param.name); });

// ---- The loader's own start ----------------------------------------------------------------------

// The carrier's run path leads nowhere; its helper is found where the frame's loader was told to
// look: through the loader started with a library path, or through $ORIGIN in LD_LIBRARY_PATH,
// the frame's own folder. The dry run looks where the frame's loader looks: the user's own helper
// loads, and nothing is refused. (Started through the loader, the program beside which the frame
// finds its schemas is the loader: they are named.)
TEST(LoaderStart, ItsLibraryPathIsTheDryRunsToo)
{
    const std::string frameFolder = fs::canonical(QUILLON_FRAME_PATH).parent_path().string();
    for (const bool throughTheLoader : {true, false}) {
        SCOPED_TRACE(throughTheLoader ? "ld.so --library-path" : "$ORIGIN in LD_LIBRARY_PATH");
        TempFolder folder;
        const std::string carrier = folder.File("app/libcarrier.so");
        Place(folder, JUDGE_CARRIER, carrier, "{}/none");
        Place(folder, JUDGE_MARK, folder.File("helpers/") + kMark);
        const std::string fromFrame =
            "$ORIGIN/" + fs::path(folder.File("helpers")).lexically_relative(frameFolder).string();
        const std::string environment = throughTheLoader
                                            ? frametest::Interpreter() + " --library-path " + folder.File("helpers")
                                            : "LD_LIBRARY_PATH='" + fromFrame + "'";

        fs::create_directories(folder.File("marks"));
        ExpectLoaded(frametest::Frame(
                         folder, "--register " + carrier + " --schemas " + frameFolder + "/schemas/FDT1.2.1 --upload",
                         "QUILLON_TEST_MARKS=" + folder.File("marks") + " " + environment + " "),
                     folder, carrier);
    }
}

// ---- Another thread's loads ----------------------------------------------------------------------

// While another thread loads and frees a system library, each load of the satellite (which is
// mapped anew each time, as its helpers would be) judges only what it mapped itself.
TEST(OtherThreads, LoadsAreNeverTakenForThisLoads)
{
    void* system = ::dlopen("libbz2.so.1.0", RTLD_NOW | RTLD_LOCAL);
    if (!system) GTEST_SKIP() << "no libbz2.so.1.0 here";
    ::dlclose(system);

    std::atomic<bool> done{false};
    std::atomic<int> othersLoads{0};
    std::thread other([&] {
        while (!done) {
            if (void* handle = ::dlopen("libbz2.so.1.0", RTLD_NOW | RTLD_LOCAL)) {
                ::dlclose(handle);
                ++othersLoads;
            }
            // The loader's lock is no fair one: a thread that takes it again at once starves the
            // loads it is to race with (a yield is not enough where the loader is slow, as under
            // the sanitizers), and every load here takes it once for each library it holds.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    int refused = 0;
    std::string why;
    for (int i = 0; i < 1000; ++i) {
        LibraryFile satellite(QUILLON_SATELLITE_PATH);
        std::string said;
        void* handle = satellite.Load(said);
        if (!handle) {
            ++refused;
            why = said;
            continue;
        }
        ::dlclose(handle);
    }
    done = true;
    other.join();
    EXPECT_EQ(refused, 0) << why;
    // The race was run: the other thread loaded all along (thousands of times here).
    EXPECT_GE(othersLoads, 100);
}

// ---- A pipe where the loader looks ---------------------------------------------------------------

// A pipe where the carrier's helper would be holds the loader's open: after the dry run's time the
// refusal names it, and the judgement is kept, so that the next load says it at once, though the
// pipe is gone.
TEST(StalledLoader, APipeWhereItLooksIsNamedOnce)
{
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, JUDGE_CARRIER, carrier, "$ORIGIN");
    const std::string pipe = folder.File("app/") + kMark;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);

    std::string first;
    EXPECT_EQ(LibraryFile(carrier).Load(first), nullptr);
    EXPECT_NE(first.find(pipe), std::string::npos) << first;
    EXPECT_NE(first.find("it is a pipe"), std::string::npos) << first;

    fs::remove(pipe);
    std::string again;
    EXPECT_EQ(LibraryFile(carrier).Load(again), nullptr);
    EXPECT_EQ(again, first);
}

}  // namespace
}  // namespace loadersametest
