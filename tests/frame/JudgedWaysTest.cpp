// What a job shows and what it judges, run as a user runs quillon-frame against the simulated
// device: a tag, a --set value and a folder's name with controls a terminal acts on (C1, those
// that turn the text's direction), an escape and a backslash, each shown so that no two names
// print alike; the document of --output written only where the job judged it, while another user
// keeps putting a link to the job's own files at its name; no folder made on a way that is then
// refused; a home reached through another user's link refused; another user's lock file kept; and
// the reasons a job gives saying what happened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/PrintableText.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/NameSwapper.h"
#include "tests/frame/SystemRights.h"

namespace judgedwaystest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::Frame;
using frametest::InFolder;
using frametest::Outcome;
using frametest::TempFolder;
using frametest::WriteFile;

using frametest::Said;

// quillon-frame with the options only ("{}" the test's folder), with no registry of the
// environment's: its place is the one the environment given names.
Outcome Job(const TempFolder& folder, const std::string& options, const std::string& environment = "")
{
    const std::string line = "cd " + folder.Path() +
                             " && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u QUILLON_CLASS_REGISTRY "
                             "-u XDG_CONFIG_HOME LANG=C.UTF-8 " +
                             environment + " " QUILLON_FRAME_PATH " --timeout 10000 " + InFolder(options, folder) +
                             " >" + folder.File("out.txt") + " 2>" + folder.File("errors.txt") + " </dev/null";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

// The same job as the user nobody, whose folder `{}` is then open to all with the sticky bit.
Outcome JobAsNobody(const TempFolder& folder, const std::string& options)
{
    fs::permissions(folder.Path(), fs::perms::all | fs::perms::sticky_bit);
    fs::remove(folder.File("out.txt"));
    fs::remove(folder.File("errors.txt"));
    const pid_t child = ::fork();
    if (child == 0) {
        if (frametest::BecomeNobody()) ::_exit(Job(folder, options).exitCode);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

// A folder of nobody's (0755) in the test's folder, which nobody may search.
std::string NobodysFolder(const TempFolder& folder, const std::string& name)
{
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory(folder.File(name));
    ::chmod(folder.File(name).c_str(), 0755);
    ::chown(folder.File(name).c_str(), frametest::kNobody, frametest::kNobody);
    return folder.File(name);
}

// The whole line of the text that holds `part`; empty when none does.
std::string LineWith(const std::string& text, const std::string& part)
{
    const std::size_t at = text.find(part);
    if (at == std::string::npos) return {};
    const std::size_t start = text.rfind('\n', at);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return text.substr(from, text.find('\n', at) - from);
}

// ---- Controls shown escaped ---------------------------------------------------------------------

struct ShownRow {
    const char* name;
    const char* raw;    // the bytes given
    const char* shown;  // as every message prints them
};

const ShownRow kShown[] = {
    {"TheOneByteCsi", "\xC2\x9B", "\\u009B"},
    {"TheNextLine", "\xC2\x85", "\\u0085"},
    {"RightToLeftOverride", "\xE2\x80\xAE", "\\u202E"},
    {"LeftToRightIsolate", "\xE2\x81\xA6", "\\u2066"},
    {"PopDirectionalIsolate", "\xE2\x81\xA9", "\\u2069"},
    {"RightToLeftMark", "\xE2\x80\x8F", "\\u200F"},
    {"ArabicLetterMark", "\xD8\x9C", "\\u061C"},
    // What the user could type: the backslash doubled, so that it never reads as an escape.
    {"ABackslashAndAnEscapesLetters", "\\x1B", "\\\\x1B"},
    {"ABackslashAndACodesLetters", "\\u0085", "\\\\u0085"},
};

void PrintTo(const ShownRow& row, std::ostream* out) { *out << row.name; }

// No control a terminal acts on reaches it: no byte below 0x20 but the line breaks, no DEL, no
// C1 character and no control of the text's direction.
void ExpectNoRawControl(const std::string& text)
{
    for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 || c == '\n') << "byte " << static_cast<int>(c);
    EXPECT_EQ(text.find('\x7F'), std::string::npos);
    for (const char* control : {"\xC2\x80", "\xC2\x85", "\xC2\x9B", "\xC2\x9F", "\xE2\x80\xAE", "\xE2\x80\xAA",
                                "\xE2\x81\xA6", "\xE2\x81\xA9", "\xE2\x80\x8F", "\xE2\x80\x8E", "\xD8\x9C"})
        EXPECT_EQ(text.find(control), std::string::npos) << PrintableText(std::string(control));
}

class ShownEscaped : public testing::TestWithParam<ShownRow> {};

// A tag is data: the project keeps it as given (a second job opens the same DTM by it), and every
// line that names it shows it escaped.
TEST_P(ShownEscaped, InATag)
{
    const ShownRow& row = GetParam();
    TempFolder folder;
    const std::string tag = std::string("T") + row.raw + "1";
    const std::string shown = std::string("T") + row.shown + "1";

    const Outcome first = Frame(folder, "--tag '" + tag + "' --until project");
    const Outcome second = Frame(folder, "--tag '" + tag + "' --until project");

    EXPECT_EQ(first.exitCode, 0) << Said(first);
    EXPECT_EQ(LineWith(first.out, "DTM as "), "created a Quillon.DTMCore DTM as " + shown) << Said(first);
    EXPECT_EQ(LineWith(second.out, "opened the project's DTM ").find("opened the project's DTM " + shown + " ("), 0u)
        << "the project keeps the tag as given\n"
        << Said(second);
    for (const Outcome* run : {&first, &second}) ExpectNoRawControl(run->out + run->errors);
}

// A --set value is data the DTM judges; what the job says of it shows it escaped.
TEST_P(ShownEscaped, InASetValue)
{
    const ShownRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "").exitCode, 0);
    const std::string value = std::string("A") + row.raw + "B";

    const Outcome run = Frame(folder, "--set 'longTag=" + value + "'");

    const std::string said = run.out + run.errors;
    EXPECT_NE(said.find(std::string("longTag") + (said.find("longTag = ") == std::string::npos ? "=" : " = ") + "A" +
                        row.shown + "B"),
              std::string::npos)
        << Said(run);
    ExpectNoRawControl(said);
}

// A folder's name, as the project's path names it.
TEST_P(ShownEscaped, InAFoldersName)
{
    const ShownRow& row = GetParam();
    TempFolder folder;
    const std::string name = std::string("d") + row.raw;
    fs::create_directory(folder.File(name));

    const Outcome run = Frame(folder, "--project '" + folder.File(name + "/p.qfp") + "' --until project");

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_EQ(LineWith(run.out, "project: "), "project: " + folder.Path() + "/d" + row.shown + "/p.qfp (new)")
        << Said(run);
    ExpectNoRawControl(run.out + run.errors);
}

INSTANTIATE_TEST_SUITE_P(Frame, ShownEscaped, testing::ValuesIn(kShown),
                         [](const testing::TestParamInfo<ShownRow>& info) { return std::string(info.param.name); });

// A folder named with an escape and one named with the escape's letters print differently.
TEST(ShownEscaped, AnEscapeAndItsLettersPrintApart)
{
    TempFolder folder;
    fs::create_directory(folder.File("d\x1B"));
    fs::create_directory(folder.File("d\\x1B"));

    const Outcome escape = Frame(folder, "--project '" + folder.File("d\x1B/p.qfp") + "' --until project");
    const Outcome letters = Frame(folder, "--project '" + folder.File("d\\x1B/p.qfp") + "' --until project");

    EXPECT_EQ(LineWith(escape.out, "project: "), "project: " + folder.Path() + "/d\\x1B/p.qfp (new)") << Said(escape);
    EXPECT_EQ(LineWith(letters.out, "project: "), "project: " + folder.Path() + "/d\\\\x1B/p.qfp (new)")
        << Said(letters);
}

// ---- --output written where it was judged -----------------------------------------------------------

struct SwapRow {
    const char* name;
    const char* link;  // the link nobody keeps exchanging with its own file at the output's name
};

const SwapRow kSwaps[] = {
    {"ToTheProject", "../quillon.qfp"},
    {"ToTheRegistry", "../classes.reg"},
    {"ToTheProjectsLock", "../quillon.qfp.lock"},
};

void PrintTo(const SwapRow& row, std::ostream* out) { *out << row.name; }

// Whole jobs while the name is swapped: each try is checked, and the swaps run far faster than a job.
constexpr int kSwapTries = 12;

class OutputSwap : public testing::TestWithParam<SwapRow> {};

// Nobody keeps exchanging its file "doc.xml" in its own folder with its link to one of the job's
// own files while the job uploads and writes its documentation to "doc.xml": the document lands
// only in nobody's folder, or the job refuses saying why; the job's files never hold it.
TEST_P(OutputSwap, NeverLeadsTheDocumentOntoTheJobsOwnFiles)
{
    const SwapRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "").exitCode, 0);
    const std::string nob = NobodysFolder(folder, "nob");

    for (int i = 0; i < kSwapTries; ++i) {
        // Each try begins with nobody's file and its link, none of an earlier try's document.
        fs::remove(nob + "/doc.xml");
        fs::remove(nob + "/l");
        ASSERT_TRUE(frametest::InChild([&] {
            if (!frametest::BecomeNobody()) return false;
            WriteFile(nob + "/doc.xml", "nobody's");
            return ::symlink(row.link, (nob + "/l").c_str()) == 0;
        }));
        // The swaps end with the job, so that what each name holds then can be looked at.
        frametest::NameSwapper swapper(nob, "doc.xml", "l");
        ASSERT_TRUE(swapper.Ready());
        const Outcome run = Frame(folder, "--upload --documentation 3 --output nob/doc.xml");
        EXPECT_TRUE(swapper.Stop());
        const std::string said = "try " + std::to_string(i) + "\n" + Said(run);
        if (run.exitCode == 0) {
            EXPECT_NE(run.out.find("documentation of function 3 written to nob/doc.xml"), std::string::npos) << said;
            // The document took the place of whichever of nobody's two names its name was then.
            std::string files;
            for (const char* name : {"/doc.xml", "/l"})
                if (!fs::is_symlink(nob + name)) files += FileText(nob + name);
            EXPECT_NE(files.find("<FDT "), std::string::npos) << said;
        } else {
            EXPECT_EQ(run.exitCode, 1) << said;
            EXPECT_TRUE(run.errors.find("--output nob/doc.xml cannot be written: it is the ") != std::string::npos ||
                        run.errors.find("cannot write nob/doc.xml: ") != std::string::npos)
                << said;
        }
        EXPECT_EQ(FileText(folder.File("classes.reg")).find("<FDT "), std::string::npos) << said;
        EXPECT_NE(FileText(folder.File("classes.reg")).find("Quillon.DTMCore"), std::string::npos) << said;
        EXPECT_EQ(FileText(folder.File("quillon.qfp")).find("<FDT "), std::string::npos) << said;
        EXPECT_EQ(FileText(folder.File("quillon.qfp.lock")).find("<FDT "), std::string::npos) << said;
        if (testing::Test::HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, OutputSwap, testing::ValuesIn(kSwaps),
                         [](const testing::TestParamInfo<SwapRow>& info) { return std::string(info.param.name); });

// ---- The registry's own place -------------------------------------------------------------------------

// The configuration folder XDG_CONFIG_HOME names, in nobody's folder: refused, and not made.
TEST(RegistryPlace, NoConfigurationFolderIsMadeOnAWayThatIsRefused)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    const std::string nob = NobodysFolder(folder, "nob");

    const Outcome run = Job(folder, "--project {}/p.qfp --register " QUILLON_LIBRARY_PATH " --until class",
                            "XDG_CONFIG_HOME=" + nob + "/cfg");

    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(
        run.errors.find(
            "the class registry's own place " + nob + "/cfg/quillon/classes.reg is refused: " + nob + "/cfg: " + nob +
            " belongs to user nobody (uid 65534), not to this user (a place of this user's own, or root's chown, "
            "stops that); another user "
            "could put a registry there"),
        std::string::npos)
        << Said(run);
    EXPECT_FALSE(fs::exists(fs::symlink_status(nob + "/cfg"))) << "no folder left where the job was refused";
}

// The same in a folder of root's own: made for the user alone, and the registry in it.
TEST(RegistryPlace, AConfigurationFolderOnTheUsersOwnWayIsMade)
{
    TempFolder folder;

    const Outcome run = Job(folder, "--project {}/p.qfp --register " QUILLON_LIBRARY_PATH " --until class",
                            "XDG_CONFIG_HOME=" + folder.File("cfg"));

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_EQ(fs::status(folder.File("cfg")).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(folder.File("cfg/quillon/classes.reg"))) << Said(run);
}

struct HomeLinkRow {
    const char* name;
    bool othersLink;      // the link is nobody's (else root's)
    bool othersFolder;    // the folder that holds the link is nobody's (else root's)
    const char* refusal;  // in the error output after the place; null: the home is taken
};

const HomeLinkRow kHomeLinks[] = {
    {"AnotherUsersLinkInItsFolder", true, true,
     "{}/links/h: the way to it goes through {}/links/h, a symbolic link of user nobody (uid 65534); the way to the "
     "user's own configuration follows a link only when it is the user's or root's"},
    {"AnotherUsersLinkInTheUsersFolder", true, false,
     "{}/links/h: the way to it goes through {}/links/h, a symbolic link of user nobody (uid 65534)"},
    {"TheUsersLinkInAnotherUsersFolder", false, true,
     "{}/links/h: the way to it goes through {}/links/h, a symbolic link in a folder where another user could "
     "replace it: {}/links belongs to user nobody (uid 65534), not to this user"},
    {"TheUsersLinkInItsOwnFolder", false, false, nullptr},
};

void PrintTo(const HomeLinkRow& row, std::ostream* out) { *out << row.name; }

class HomeLink : public testing::TestWithParam<HomeLinkRow> {};

// HOME is a link to root's own home, whose registry serves the DTM class: taken only when no other
// user could change where the link leads.
TEST_P(HomeLink, IsFollowedOnlyWhereNoOtherUserCouldChangeIt)
{
    const HomeLinkRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string home = folder.File("home");
    fs::create_directories(home + "/.config/quillon");
    for (const std::string& each : {home, home + "/.config", home + "/.config/quillon"}) ::chmod(each.c_str(), 0700);
    fs::create_directory(folder.File("links"));
    ::chmod(folder.File("links").c_str(), 0755);
    fs::create_directory_symlink("../home", folder.File("links/h"));
    if (row.othersLink) ::lchown(folder.File("links/h").c_str(), frametest::kNobody, frametest::kNobody);
    if (row.othersFolder) ::chown(folder.File("links").c_str(), frametest::kNobody, frametest::kNobody);

    const Outcome run = Job(folder, "--project {}/p.qfp --register " QUILLON_LIBRARY_PATH " --until class",
                            "HOME=" + folder.File("links/h"));

    if (!row.refusal) {
        EXPECT_EQ(run.exitCode, 0) << Said(run);
        EXPECT_TRUE(fs::exists(home + "/.config/quillon/classes.reg")) << Said(run);
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find("the class registry's own place " + folder.File("links/h/.config/quillon/classes.reg") +
                              " is refused: " + InFolder(row.refusal, folder)),
              std::string::npos)
        << Said(run);
    EXPECT_FALSE(fs::exists(home + "/.config/quillon/classes.reg")) << "nothing was written through the link";
}

INSTANTIATE_TEST_SUITE_P(Frame, HomeLink, testing::ValuesIn(kHomeLinks),
                         [](const testing::TestParamInfo<HomeLinkRow>& info) { return std::string(info.param.name); });

// ---- Another user's lock file -------------------------------------------------------------------------

struct LockRow {
    const char* name;
    mode_t folderMode;
};

const LockRow kLocks[] = {
    {"InAStickyFolder", 01777},
    {"InAFolderOfRootsOwn", 0755},
};

void PrintTo(const LockRow& row, std::ostream* out) { *out << row.name; }

class OthersLockFile : public testing::TestWithParam<LockRow> {};

// Nobody's job was killed while it held the project: root's job takes the lock over and works on,
// locking nobody's file as it is; the file stays nobody's, with its note.
TEST_P(OthersLockFile, IsLockedAsItIsAndKept)
{
    const LockRow& row = GetParam();
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::create_directory(folder.File("shared"));
    ::chmod(folder.File("shared").c_str(), row.folderMode);
    const pid_t ended = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    const std::string note =
        "quillon-frame process " + std::to_string(ended) + " (tag NOBODY)\npid " + std::to_string(ended) + "\n";
    const std::string lock = folder.File("shared/p.qfp.lock");
    WriteFile(lock, note);
    ::chmod(lock.c_str(), 0644);
    ::chown(lock.c_str(), frametest::kNobody, frametest::kNobody);

    const Outcome run = Frame(folder, "--project shared/p.qfp");

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find("a stale lock, taken over"), std::string::npos) << Said(run);
    struct stat info {};
    ASSERT_EQ(::lstat(lock.c_str(), &info), 0) << "nobody's lock file is still there";
    EXPECT_EQ(info.st_uid, frametest::kNobody);
    EXPECT_EQ(FileText(lock), note) << "as nobody left it";
}

INSTANTIATE_TEST_SUITE_P(Frame, OthersLockFile, testing::ValuesIn(kLocks),
                         [](const testing::TestParamInfo<LockRow>& info) { return std::string(info.param.name); });

// ---- Reasons that say what happened --------------------------------------------------------------------

// Root's library that others may run but not read (0711): another user's job says so, not that it
// was replaced.
TEST(Reasons, ALibraryTheUserMayNotReadIsSaidSo)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::create_directory(folder.File("lib"));
    ::chmod(folder.File("lib").c_str(), 0755);
    fs::copy_file(QUILLON_LIBRARY_PATH, folder.File("lib/libQuillon.so"));
    ::chmod(folder.File("lib/libQuillon.so").c_str(), 0711);

    const Outcome run = JobAsNobody(
        folder, "--registry {}/classes.reg --project {}/p.qfp --register {}/lib/libQuillon.so --until class");

    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find(folder.File("lib/libQuillon.so") +
                              ": this user may not read it (it belongs to user root (uid 0), mode 0711), and the "
                              "loader reads a library to load it"),
              std::string::npos)
        << Said(run);
    EXPECT_EQ(run.errors.find("replaced"), std::string::npos) << Said(run);
}

// A library named in the temporaries' form: the reason says what the sweep does with such a file.
TEST(Reasons, ALibraryInTheTemporariesFormIsRefusedForWhatItsNameIs)
{
    TempFolder folder;
    const std::string library = folder.File(".qf-0123456789abcdef-0123456789abcdef.tmp");
    fs::copy_file(QUILLON_LIBRARY_PATH, library);

    const Outcome run =
        Job(folder, "--registry {}/classes.reg --project {}/p.qfp --register " + library + " --until class");

    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find("(.qf-, 16 hexadecimal digits, \"-\", 16 more, .tmp), a save's unfinished files, and no "
                              "library is loaded by such a name (a save's sweep of its leftovers leaves a library so "
                              "named where it is); rename the library"),
              std::string::npos)
        << Said(run);
    EXPECT_EQ(run.errors.find("which a save removes"), std::string::npos) << Said(run);
    EXPECT_TRUE(fs::exists(library));
}

// A damaged schema is named by its path, not by the descriptor the frame reads the folder through.
TEST(Reasons, ADamagedSchemaIsNamedByItsPath)
{
    TempFolder folder;
    fs::copy(FRAME_SCHEMAS "/FDT1.2.1", folder.File("schemas"));
    WriteFile(folder.File("schemas/DTMStateSchema.xml"), "<not a schema");

    const Outcome run = Frame(folder, InFolder("--schemas {}/schemas --until class", folder));

    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.errors.find("the schema folder " + folder.File("schemas") + "/ holds schemas that cannot be used; " +
                              folder.File("schemas/DTMStateSchema.xml") + ": "),
              std::string::npos)
        << Said(run);
    EXPECT_EQ(run.errors.find("/proc/self/fd/"), std::string::npos) << Said(run);
}

// The class's entry removed from the registry between the lookup that found its library and the
// one after the load (another job unregistered it meanwhile): the job says so, not an empty path.
TEST(Reasons, AClassRemovedBetweenLookupsIsSaidRemoved)
{
    TempFolder folder;

    const Outcome run = Job(folder,
                            "--registry {}/classes.reg --project {}/p.qfp --register " TEST_DTM_PATH
                            " --progid QuillonFrame.TestDtm --until class",
                            "QUILLON_FRAME_TEST_DTM_UNREGISTERS_ON_LOAD=1");

    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find("the class registry finds QuillonFrame.TestDtm, whose library was loaded; its entry was "
                           "removed from the registry since\n"),
              std::string::npos)
        << Said(run);
    EXPECT_EQ(run.out.find(" in \n"), std::string::npos) << Said(run);
}

}  // namespace
}  // namespace judgedwaystest
