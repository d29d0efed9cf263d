// The paths a job reads and loads, not only those it writes, walked once by descriptors with the
// link rule of --output, run as a user runs quillon-frame: a library of --register or of the class
// registry and the schema folder of --schemas reached through another user's link in a sticky
// folder are refused with the rule before any code of the library runs (a library that leaves a
// mark as it loads shows it), also while that user swaps the link; the registry's own place inside
// another user's folder is refused with the reason, however that user swaps the home; the
// pictures' folder is made only in the folder judged.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/frame/FrameRun.h"
#include "tests/frame/NameSwapper.h"
#include "tests/frame/SystemRights.h"

namespace bynametest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::InFolder;
using frametest::NameSwapper;
using frametest::Outcome;
using frametest::TempFolder;
using frametest::WriteFile;

// Whole jobs through a swapped name: each try is checked, and the swaps run far faster than a job.
constexpr int kTries = 50;
// The window's jobs take longer: fewer of them.
constexpr int kPictureTries = 20;

using frametest::Said;

// quillon-frame with the options only ("{}" the test's folder), its project the folder's; a library
// that leaves a mark leaves it in the folder's "mark".
Outcome Job(const TempFolder& folder, const std::string& options, const std::string& environment = "")
{
    const std::string line =
        "cd " + folder.Path() +
        " && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u QUILLON_CLASS_REGISTRY -u XDG_CONFIG_HOME "
        "LANG=C.UTF-8 "
        "QUILLON_TEST_MARK=" +
        folder.File("mark") + " " + environment + " " + QUILLON_FRAME_PATH " --project " + folder.File("p.qfp") +
        " --timeout 10000 " + InFolder(options, folder) + " >" + folder.File("out.txt") + " 2>" +
        folder.File("errors.txt") + " </dev/null";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

// The link rule's words for a link of nobody's in the sticky folder.
std::string LinkRule(const std::string& shared)
{
    return "a symbolic link of user nobody (uid 65534) in " + shared +
           ", a sticky folder that all may write; such a link is followed only when it belongs to this user or to "
           "the folder's owner (user root (uid 0))";
}

// A class registry whose Quillon DTM class is served by the library at `library`.
std::string RegistryNaming(const std::string& library)
{
    return "[Quillon.DTMCore\\\\CLSID]\n@={761461A9-D05F-4D17-A4E8-4C8026A8D16E}\n"
           "[CLSID\\\\{761461A9-D05F-4D17-A4E8-4C8026A8D16E}\\\\InprocServer32]\n@=" +
           library + "\n";
}

void GiveToNobody(const std::string& path)
{
    ::lchown(path.c_str(), frametest::kNobody, frametest::kNobody);
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        ::lchown(entry.path().c_str(), frametest::kNobody, frametest::kNobody);
}

// What another user offers root in a sticky folder all may write ("shared"): its own folder
// ("other") with a library that leaves a mark and a whole set of FDT schemas, and, where asked, its
// link "b" to that folder.
void OfferOthersFolder(const TempFolder& folder, bool link)
{
    fs::permissions(folder.Path(), fs::perms::all);
    fs::create_directory(folder.File("shared"));
    fs::permissions(folder.File("shared"), fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory(folder.File("other"));
    fs::copy_file(TEST_MARK_PATH, folder.File("other/libmark.so"));
    fs::copy(FRAME_SCHEMAS "/FDT1.2.1", folder.File("other/FDT"));
    GiveToNobody(folder.File("other"));
    if (link) {
        const std::string b = folder.File("shared/b");
        ASSERT_TRUE(
            frametest::InChild([&] { return frametest::BecomeNobody() && ::symlink("../other", b.c_str()) == 0; }));
    }
}

// ---- Through another user's link in a sticky folder -----------------------------------------------

struct ReadRow {
    const char* name;
    const char* options;  // "{}" the test's folder; "{l}" the shared folder's name of nobody's link
    const char* refusal;  // what the error output says before the rule ("{}", "{l}" as above)
    // The reasons of a try under the swap: the link rule, or what the other folder's name holds then.
    const char* swapped;
};

const ReadRow kReads[] = {
    {"TheRegisteredLibrary", "--registry {}/classes.reg --register {}/shared/{l}/libmark.so --until class",
     "cannot load the library {}/shared/{l}/libmark.so: the way to it goes through {}/shared/{l}, ",
     ": there is no such file"},
    {"TheRegistrysLibrary", "--registry {}/classes.reg --until create",
     "cannot load the library {}/shared/{l}/libmark.so: the way to it goes through {}/shared/{l}, ",
     ": there is no such file"},
    {"TheSchemaFolder", "--registry {}/classes.reg --schemas {}/shared/{l}/FDT --until class",
     "no schema folder {}/shared/{l}/FDT: the way to it goes through {}/shared/{l}, ", ": there is no such folder"},
};

std::string WithLink(std::string text, const std::string& link)
{
    for (std::size_t at; (at = text.find("{l}")) != std::string::npos;) text.replace(at, 3, link);
    return text;
}

// The row's registry: the library's class served through the link, where the row reads it there.
void PrepareRegistry(const ReadRow& row, const TempFolder& folder, const std::string& link)
{
    if (std::string(row.name) == "TheRegistrysLibrary")
        WriteFile(folder.File("classes.reg"), RegistryNaming(folder.File("shared/" + link + "/libmark.so")));
}

class ThroughAnotherUsersLink : public testing::TestWithParam<ReadRow> {};

TEST_P(ThroughAnotherUsersLink, IsRefusedWithTheRuleBeforeAnythingOfItIsUsed)
{
    const ReadRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    OfferOthersFolder(folder, true);
    PrepareRegistry(row, folder, "b");

    const Outcome run = Job(folder, WithLink(row.options, "b"));

    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find(InFolder(WithLink(row.refusal, "b"), folder) + LinkRule(folder.File("shared"))),
              std::string::npos)
        << Said(run);
    EXPECT_FALSE(fs::exists(folder.File("mark"))) << "no code of the other user's library ran";
    EXPECT_EQ((run.out + run.errors).find(folder.File("other")), std::string::npos) << "nothing of the other folder";
}

// Nobody exchanges its folder "d" with its link "l" to the other folder all the while: each job
// either meets the link, refused by the rule, or nobody's folder, which holds neither the library
// nor the schemas; never the other folder, and every refusal says why.
TEST_P(ThroughAnotherUsersLink, UnderASwapNeverUsesTheOtherFolder)
{
    const ReadRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    OfferOthersFolder(folder, false);
    PrepareRegistry(row, folder, "l");
    NameSwapper swapper(folder.File("shared"), NameSwapper::Swapped::Folder, "../other");
    ASSERT_TRUE(swapper.Ready());

    for (int i = 0; i < kTries; ++i) {
        const Outcome run = Job(folder, WithLink(row.options, "l"));
        EXPECT_EQ(run.exitCode, 1) << Said(run);
        const bool ruled = run.errors.find(LinkRule(folder.File("shared"))) != std::string::npos;
        EXPECT_TRUE(ruled || run.errors.find(row.swapped) != std::string::npos ||
                    run.errors.find(" lacks DTMAuditTrailSchema.xml") != std::string::npos)
            << "try " << i << "\n"
            << Said(run);
        EXPECT_FALSE(fs::exists(folder.File("mark"))) << "try " << i << ": the other user's library ran\n" << Said(run);
        EXPECT_EQ((run.out + run.errors).find(folder.File("other")), std::string::npos) << Said(run);
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(swapper.Stop());
}

INSTANTIATE_TEST_SUITE_P(Frame, ThroughAnotherUsersLink, testing::ValuesIn(kReads),
                         [](const testing::TestParamInfo<ReadRow>& info) { return std::string(info.param.name); });

// ---- The registry's own place ---------------------------------------------------------------------

// A home of root's own whose registry serves the DTM class with the library that leaves a mark.
void MakeHome(const std::string& home, const std::string& library)
{
    fs::create_directories(home + "/.config/quillon");
    for (const std::string& each : {home, home + "/.config", home + "/.config/quillon"}) ::chmod(each.c_str(), 0700);
    WriteFile(home + "/.config/quillon/classes.reg", RegistryNaming(library));
    ::chmod((home + "/.config/quillon/classes.reg").c_str(), 0600);
}

Outcome RunWithHome(const TempFolder& folder, const std::string& home)
{
    return Job(folder, "--until create", "HOME=" + home);
}

struct HomeRow {
    const char* name;
    bool othersFolder;    // the folder that holds the home is nobody's
    const char* refusal;  // in the error output; null: the home is taken
};

const HomeRow kHomes[] = {
    {"InAnotherUsersFolder", true,
     "class registry: the class registry's own place {}/above/home/.config/quillon/classes.reg is refused: "
     "{}/above, a folder on the way to it, belongs to user nobody (uid 65534), not to this user (a place of this "
     "user's own, or root's chown, stops that); another user "
     "could put a registry there that names the libraries this user's jobs load (--registry FILE names one)"},
    // The same home in a folder of root's: its registry is read, and its library loads (the mark).
    {"InTheUsersOwnFolder", false, nullptr},
};

class RegistryHome : public testing::TestWithParam<HomeRow> {};

// The folders above the home are judged too: another user's folder there could swap the home.
TEST_P(RegistryHome, IsJudgedFromTheRootDown)
{
    const HomeRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::copy_file(TEST_MARK_PATH, folder.File("libmark.so"));
    fs::create_directory(folder.File("above"));
    MakeHome(folder.File("above/home"), folder.File("libmark.so"));
    if (row.othersFolder) ::chown(folder.File("above").c_str(), frametest::kNobody, frametest::kNobody);

    const Outcome run = RunWithHome(folder, folder.File("above/home"));

    EXPECT_EQ(run.exitCode, 1) << Said(run);
    if (!row.refusal) {
        EXPECT_EQ(FileText(folder.File("mark")), "loaded\n") << Said(run);
        return;
    }
    EXPECT_NE(run.errors.find(InFolder(row.refusal, folder)), std::string::npos) << Said(run);
    EXPECT_FALSE(fs::exists(folder.File("mark"))) << "no code of the library the registry names ran";
    EXPECT_FALSE(fs::exists(folder.File("p.qfp")));
}

INSTANTIATE_TEST_SUITE_P(Frame, RegistryHome, testing::ValuesIn(kHomes),
                         [](const testing::TestParamInfo<HomeRow>& info) { return std::string(info.param.name); });

// Nobody, whose folder holds root's home, keeps exchanging that home with a home of its own whose
// registry names its library: every job is refused, each naming its reason, and no code of that
// library runs.
TEST(RegistryHomeSwap, EveryRefusalNamesItsReason)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    fs::copy_file(TEST_MARK_PATH, folder.File("libmark.so"));
    fs::create_directory(folder.File("above"));
    MakeHome(folder.File("above/home"), QUILLON_LIBRARY_PATH);
    MakeHome(folder.File("above/fake"), folder.File("libmark.so"));
    GiveToNobody(folder.File("above/fake"));
    ::chown(folder.File("above").c_str(), frametest::kNobody, frametest::kNobody);
    NameSwapper swapper(folder.File("above"), "home", "fake");
    ASSERT_TRUE(swapper.Ready());

    const std::string refused = "class registry: the class registry's own place " +
                                folder.File("above/home/.config/quillon/classes.reg") +
                                " is refused: " + folder.File("above");
    for (int i = 0; i < kTries; ++i) {
        const Outcome run = RunWithHome(folder, folder.File("above/home"));
        EXPECT_EQ(run.exitCode, 1) << Said(run);
        EXPECT_NE(run.errors.find(refused), std::string::npos) << "try " << i << "\n" << Said(run);
        EXPECT_NE(run.errors.find("belongs to user nobody (uid 65534), not to this user"), std::string::npos)
            << "try " << i << "\n"
            << Said(run);
        EXPECT_FALSE(fs::exists(folder.File("mark"))) << "try " << i << ": nobody's library ran\n" << Said(run);
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(swapper.Stop());
}

// ---- The pictures' folder -------------------------------------------------------------------------

// Nobody exchanges its folder "d" with its link "l" to root's private folder while the window's job
// makes its pictures' folder in "l": the folder is made only in the folder the job judged, never in
// the private folder, and no job says a folder that is there is missing.
TEST(PictureFolderSwap, IsMadeOnlyInTheFolderJudged)
{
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

    for (int i = 0; i < kPictureTries; ++i) {
        const Outcome run = Job(
            folder, "--registry {}/classes.reg --register " QUILLON_LIBRARY_PATH " --gui --screenshot {}/shared/l/pics",
            "QT_QPA_PLATFORM=offscreen");
        EXPECT_EQ(run.errors.find("there is no folder"), std::string::npos) << "try " << i << "\n" << Said(run);
        if (run.errors.find("screenshot folder: cannot make the folder") != std::string::npos) {
            EXPECT_NE(run.errors.find(LinkRule(shared)), std::string::npos) << "try " << i << "\n" << Said(run);
        }
        EXPECT_TRUE(fs::is_empty(folder.File("private"))) << "try " << i << "\n" << Said(run);
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(swapper.Stop());
    EXPECT_TRUE(fs::is_empty(folder.File("private"))) << "nothing was made in the private folder";
}

}  // namespace
}  // namespace bynametest
