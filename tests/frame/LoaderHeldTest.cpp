// What a judged load took as held stays what the process's loader meets, as a user meets it on a
// machine another user shares, with the system's own loader: another thread's frees never let the
// loader look where the judgement did not; a judgement kept for the process is used only while the
// ways it judged are as they were, and a mend of the user's counts at the next load; the dry run is
// handed only the files the process maps (no look-alike put at a held library's path, no pipe); and
// the loader's words are read as it means them. Each helper leaves a mark when its code runs.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/LibraryFile.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/JudgeFixtures.h"
#include "tests/frame/SystemRights.h"

namespace loaderheldtest {
namespace {

namespace fs = std::filesystem;
using frametest::ExpectLoaded;
using frametest::InFolder;
using frametest::Job;
using frametest::Marks;
using frametest::Outcome;
using frametest::Place;
using frametest::Said;
using frametest::TempFolder;

constexpr const char* kAnotherUsers =
    "another user could put a library there, whose code would run in this user's jobs";
constexpr const char* kMark = "libquillon_judge_mark.so";

// The marks of this process's own loads go to the folder's marks.
void MarkInto(const TempFolder& folder)
{
    fs::create_directories(folder.File("marks"));
    ::setenv("QUILLON_TEST_MARKS", folder.File("marks").c_str(), 1);
}

// The file and its folders given to the unprivileged user: another user's.
void GiveAway(const std::string& path)
{
    ASSERT_EQ(::chown(path.c_str(), frametest::kNobody, frametest::kNobody), 0) << path;
}

// A load of the library in this process, as the class registry loads it: null with why.
void* Load(const std::string& library, std::string& why) { return LibraryFile(library).Load(why); }

// ---- Another thread's frees ----------------------------------------------------------------------

// The user's libraries, in a sticky folder all may write, need only the system's libbz2; another
// user's libbz2.so.1.0 beside them leaves a mark when its code runs. While another thread loads and
// frees the system's libbz2, a load judged with it held keeps it held until the load and its check
// end (the loader never looks beside the library for it), and one judged without it looks there and
// is refused: no code of theirs ever runs, and no load that would map their file is accepted.
TEST(HeldStays, AnotherThreadsFreesNeverLetAnotherUsersLibraryRun)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    if (void* system = ::dlopen("libbz2.so.1.0", RTLD_NOW | RTLD_LOCAL))
        ::dlclose(system);
    else
        GTEST_SKIP() << "no libbz2.so.1.0 here";
    TempFolder folder;
    MarkInto(folder);
    // Copies of it, each judged on its own: the first judgement of each meets libbz2 held or not.
    std::vector<std::string> carriers;
    for (int i = 0; i < 30; ++i) {
        carriers.push_back(folder.File("shared/libcarrier" + std::to_string(i) + ".so"));
        Place(folder, JUDGE_CARRIER_BZ2, carriers.back(), "$ORIGIN");
    }
    ::chmod(folder.File("shared").c_str(), 01777);
    const std::string theirs = folder.File("shared/libbz2.so.1.0");
    Place(folder, JUDGE_FOREIGN_BZ2, theirs);
    GiveAway(theirs);

    std::atomic<bool> done{false};
    // It holds libbz2 for a while and frees it, about as long as a load takes from its judgement to
    // its dlopen: many loads are judged with it held and would meet it freed.
    std::thread other([&] {
        while (!done) {
            void* handle = ::dlopen("libbz2.so.1.0", RTLD_NOW | RTLD_LOCAL);
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
            while (!done && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            if (handle) ::dlclose(handle);
            // The loader's lock is no fair one: a thread that takes it again at once would starve
            // the loads it is to race with.
            std::this_thread::yield();
        }
    });
    int accepted = 0;
    int refused = 0;
    std::string why;
    for (int i = 0; i < 3000 && Marks(folder).empty(); ++i) {
        void* handle = Load(carriers[i % carriers.size()], why);
        if (!handle) {
            ++refused;
            EXPECT_NE(why.find(theirs), std::string::npos) << why;
            continue;
        }
        ++accepted;
        // The libbz2 it uses is the system's.
        Dl_info found{};
        void* used = ::dlsym(handle, "BZ2_bzlibVersion");
        EXPECT_TRUE(used && ::dladdr(used, &found) && found.dli_fname && found.dli_fname != theirs)
            << (found.dli_fname ? found.dli_fname : "(no file)");
        ::dlclose(handle);
    }
    done = true;
    other.join();
    std::cout << accepted << " loads accepted, " << refused << " refused\n";
    EXPECT_TRUE(Marks(folder).empty()) << "their code ran after " << accepted << " loads accepted, " << refused
                                       << " refused";
    EXPECT_GT(refused, 0) << "the loads met libbz2 held every time: the race was not run";
    EXPECT_EQ(why.find("changed after it was judged"), std::string::npos) << why;
}

// ---- A kept judgement and its way ----------------------------------------------------------------

struct WayRow {
    const char* name;
    const char* runPath;   // the carrier's ("{}" the folder)
    const char* helperAt;  // the folder of the user's own helper ("{}" the folder)
    // What changes between the first load and the second (the folder's path given).
    std::function<void(const std::string&)> change;
    const char* named;  // what the second load's refusal names ("{}" the folder); null: it loads
};

void Shell(const std::string& command) { ASSERT_EQ(frametest::Shell(command), 0) << command; }

// Another user's helper under the marking helper's name, in a folder of theirs.
void TheirHelperIn(const std::string& folder)
{
    fs::create_directories(folder);
    GiveAway(folder);
    Shell("cp " + std::string(JUDGE_FOREIGN) + " " + folder + "/" + kMark);
    GiveAway(folder + "/" + kMark);
}

const WayRow kWays[] = {
    // The run path leads from the library's folder to the one two above it: a sticky folder all
    // may write once the library's folder is moved into it.
    {"TheLibrarysFolderMovedIntoAStickyFolder", "$ORIGIN/../../lib", "{}/lib",
     [](const std::string& folder) {
         Shell("mkdir -m 1777 " + folder + "/shared && mv " + folder + "/own " + folder + "/shared/own");
         TheirHelperIn(folder + "/shared/lib");
     },
     "{}/shared/lib"},
    {"ALinkOnItsRunPathTurnedToAnotherFolder", "{}/link", "{}/own/lib",
     [](const std::string& folder) {
         TheirHelperIn(folder + "/theirs");
         Shell("ln -sfn " + folder + "/theirs " + folder + "/link");
     },
     "{}/theirs"},
    {"ItsHelpersFolderOpenedToOthers", "{}/own/lib", "{}/own/lib",
     [](const std::string& folder) {
         Shell("chmod o+w " + folder + "/own/lib");
         Shell("cp " + std::string(JUDGE_FOREIGN) + " " + folder + "/own/lib/" + kMark);
         GiveAway(folder + "/own/lib/" + kMark);
     },
     "{}/own/lib"},
    // Opened to others before the first load, which is refused; the user mends it.
    {"AFolderTheRefusalNamedMended", "{}/own/lib", "{}/own/lib",
     [](const std::string& folder) { Shell("chmod o-w " + folder + "/own/lib"); }, nullptr},
};

void PrintTo(const WayRow& row, std::ostream* out) { *out << row.name; }

class KeptJudgements : public testing::TestWithParam<WayRow> {};

// The carrier is loaded, then the way to its helper changes, and it is loaded again in the same
// process: a changed way is judged again before anything maps; another user's helper never runs,
// the refusal names the place as it is now (never "replaced after it was judged"), and the user's
// mend of what a refusal named counts at once.
TEST_P(KeptJudgements, LiveOnlyAsLongAsTheirWay)
{
    const WayRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    MarkInto(folder);
    Place(folder, JUDGE_CARRIER, folder.File("own/app/libcarrier.so"), row.runPath);
    const std::string helpers = InFolder(row.helperAt, folder);
    Place(folder, JUDGE_MARK, helpers + "/" + kMark);
    if (std::string(row.runPath) == "{}/link") Shell("ln -s " + helpers + " " + folder.File("link"));
    const bool mend = row.named == nullptr;
    if (mend) Shell("chmod o+w " + helpers);

    std::string first;
    void* handle = Load(folder.File("own/app/libcarrier.so"), first);
    if (mend) {
        EXPECT_EQ(handle, nullptr);
        EXPECT_NE(first.find("chmod o-w " + helpers), std::string::npos) << first;
    } else {
        ASSERT_NE(handle, nullptr) << first;
    }
    if (handle) ::dlclose(handle);
    row.change(folder.Path());
    fs::remove_all(folder.File("marks"));
    MarkInto(folder);
    const std::string carrier = fs::exists(folder.File("own/app/libcarrier.so"))
                                    ? folder.File("own/app/libcarrier.so")
                                    : folder.File("shared/own/app/libcarrier.so");

    std::string second;
    handle = Load(carrier, second);

    if (mend) {
        EXPECT_NE(handle, nullptr) << second;
        if (handle) ::dlclose(handle);
        EXPECT_EQ(Marks(folder), std::vector<std::string>{"helper"});
        return;
    }
    EXPECT_EQ(handle, nullptr) << "loaded after the change";
    if (handle) ::dlclose(handle);
    EXPECT_NE(second.find(InFolder(row.named, folder)), std::string::npos) << second;
    EXPECT_NE(second.find(kAnotherUsers), std::string::npos) << second;
    EXPECT_EQ(second.find("after it was judged"), std::string::npos) << second;
    EXPECT_TRUE(Marks(folder).empty()) << "no code of theirs ran: " << Marks(folder).front();
}

INSTANTIATE_TEST_SUITE_P(Process, KeptJudgements, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<WayRow>& info) { return std::string(info.param.name); });

// ---- What the dry run is handed ------------------------------------------------------------------

// The user's library `held`, placed in a sticky folder all may write, loaded and so held, then
// removed from there (another user may now put anything at its path); null with `why` where it
// did not load.
void* HeldThenRemoved(const TempFolder& folder, const std::string& held, std::string& why)
{
    Place(folder, JUDGE_NOSONAME, held);
    ::chmod(folder.File("shared").c_str(), 01777);
    void* handle = Load(held, why);
    if (handle) fs::remove(held);
    return handle;
}

// The user's library, loaded from a sticky folder all may write and held, is removed; another user
// puts at its path a look-alike that names itself as the marking helper, which the carrier needs.
// The dry run is handed the file the process maps, not what lies at the path: it looks for the
// helper as the process's loader does, and finds another user's: refused before their code runs.
TEST(HandedFiles, ALookAlikeAtAHeldLibrarysPathIsNoneOfThem)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    MarkInto(folder);
    const std::string held = folder.File("shared/libheld.so");
    std::string why;
    void* heldHandle = HeldThenRemoved(folder, held, why);
    ASSERT_NE(heldHandle, nullptr) << why;
    Place(folder, JUDGE_MARK_SWAPPED, held);
    GiveAway(held);
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, JUDGE_CARRIER, carrier, "{}/theirs");
    TheirHelperIn(folder.File("theirs"));
    fs::remove_all(folder.File("marks"));
    MarkInto(folder);

    void* handle = Load(carrier, why);

    EXPECT_EQ(handle, nullptr) << "loaded";
    if (handle) ::dlclose(handle);
    EXPECT_NE(why.find(folder.File("theirs")), std::string::npos) << why;
    EXPECT_NE(why.find(kAnotherUsers), std::string::npos) << why;
    EXPECT_TRUE(Marks(folder).empty()) << "no code of theirs ran: " << Marks(folder).front();
    ::dlclose(heldHandle);
}

// A held library whose name holds a blank is removed, and another user puts a pipe at its path:
// nothing opens it (an open of a pipe no one writes to waits for good); the next load goes on.
TEST(HandedFiles, APipeAtAHeldLibrarysPathHoldsNoLoad)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    MarkInto(folder);
    const std::string held = folder.File("shared/lib held.so");
    std::string why;
    void* heldHandle = HeldThenRemoved(folder, held, why);
    ASSERT_NE(heldHandle, nullptr) << why;
    ASSERT_EQ(::mkfifo(held.c_str(), 0666), 0);
    GiveAway(held);
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, JUDGE_CARRIER, carrier, "$ORIGIN");
    Place(folder, JUDGE_MARK, folder.File("app/") + kMark);

    void* handle = Load(carrier, why);

    EXPECT_NE(handle, nullptr) << why;
    if (handle) ::dlclose(handle);
    ::dlclose(heldHandle);
}

// ---- The loader's words --------------------------------------------------------------------------

struct WordsRow {
    const char* name;
    const char* carrier;
    const char* helper;  // put beside it under the name it needs
    const char* helperName;
    const char* runPath;      // ("{}" the folder)
    const char* environment;  // the frame's start ("{}" the folder)
    const char* said;         // what the refusal says; null: it loads
    const char* alsoSaid;
};

const WordsRow kWords[] = {
    {"AnAuditModuleTheLoaderIgnored", JUDGE_CARRIER, JUDGE_MARK, kMark, "$ORIGIN", "LD_AUDIT={}/gone.so", nullptr,
     nullptr},
    {"AnAuditModuleThatWritesToTheStandardError", JUDGE_CARRIER, JUDGE_MARK, kMark, "$ORIGIN",
     "LD_AUDIT=" JUDGE_AUDIT_STDERR, nullptr, nullptr},
    {"AnAuditModuleThatWritesToTheStandardOutput", JUDGE_CARRIER, JUDGE_MARK, kMark, "$ORIGIN",
     "LD_AUDIT=" JUDGE_AUDIT_STDOUT, nullptr, nullptr},
    {"AHelperWithTheVersionItNeeds", JUDGE_CARRIER_VERSIONED, JUDGE_VERSIONED, "libquillon_judge_versioned.so",
     "$ORIGIN", "", nullptr, nullptr},
    {"AHelperWithoutTheVersionItNeeds", JUDGE_CARRIER_VERSIONED, JUDGE_VERSIONED_OLD, "libquillon_judge_versioned.so",
     "$ORIGIN", "", "it needs a newer version of a library than this system has",
     "version `VER_2' not found (required by {}/app/libcarrier.so)"},
    {"AHelperWithoutVersionInformation", JUDGE_CARRIER_VERSIONED, JUDGE_VERSIONED_NONE, "libquillon_judge_versioned.so",
     "$ORIGIN", "", "says of no version of its own",
     "no version information available (required by {}/app/libcarrier.so)"},
    // The loader's trace of a run path with a line break in it holds a line it does not begin.
    {"ARunPathWithALineBreak", JUDGE_CARRIER, JUDGE_MARK, kMark, "{}/a\nb", "",
     "the loader's account of its search holds a line not understood here", "unsure: \"b"},
};

void PrintTo(const WordsRow& row, std::ostream* out) { *out << row.name; }

class LoaderWords : public testing::TestWithParam<WordsRow> {};

// The frame, started as a developer starts it, registers the project's DTM library and the carrier:
// an audit module the loader ignored or one that talks is no refusal, a version the loader does not
// find is refused in its words, and a line not understood is quoted as it is.
TEST_P(LoaderWords, AreReadAsTheLoaderMeansThem)
{
    const WordsRow& row = GetParam();
#if defined(__SANITIZE_THREAD__)
    // The ThreadSanitizer runtime takes static TLS the loader has no room for once an audit module
    // is loaded: such a frame does not start.
    if (std::string(row.environment).starts_with("LD_AUDIT="))
        GTEST_SKIP() << "a frame built with ThreadSanitizer does not start with an audit module";
#endif
    TempFolder folder;
    const std::string carrier = folder.File("app/libcarrier.so");
    Place(folder, row.carrier, carrier, row.runPath);
    Place(folder, row.helper, folder.File("app/") + row.helperName);

    const Outcome run = Job(folder, carrier, InFolder(row.environment, folder));

    EXPECT_EQ(run.errors.find("line break"), std::string::npos) << Said(run);
    if (!row.said) return ExpectLoaded(run, folder, carrier);
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find("cannot load the library " + carrier + ": "), std::string::npos) << Said(run);
    EXPECT_NE(run.errors.find(row.said), std::string::npos) << Said(run);
    EXPECT_NE(run.errors.find(InFolder(row.alsoSaid, folder)), std::string::npos) << Said(run);
    EXPECT_TRUE(Marks(folder).empty()) << "no code ran: " << Marks(folder).front();
}

INSTANTIATE_TEST_SUITE_P(Frame, LoaderWords, testing::ValuesIn(kWords),
                         [](const testing::TestParamInfo<WordsRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace loaderheldtest
