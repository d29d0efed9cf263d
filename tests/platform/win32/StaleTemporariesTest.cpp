// What a save sweeps beside its file: only the leftovers its own writer makes for that one file,
// regular files of this user with no second name, in the folder the file was found in; a file of
// another form, another file's leftover, another user's (in a sticky folder too, where root could
// remove it), a link, a folder or a second name of a file stays as it is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/win32/FileReplace.h"
#include "tests/frame/SystemRights.h"
#include "tests/frame/TempFolder.h"

namespace staletemporariestest {
namespace {

namespace fs = std::filesystem;
using frametest::Bytes;
using frametest::FileText;
using frametest::TempFolder;
using frametest::WriteFile;

// A name of the writer's temporaries for the file `file`.
std::string LeftoverOf(const std::string& file, const std::string& unique = "0123456789abcdef")
{
    return ShortNameOf(file) + "-" + unique + ".tmp";
}

// The file is made in `folder` beside p.qfp; the name it was made under.
using Make = std::function<std::string(const std::string& folder)>;

std::string Made(const std::string& folder, const std::string& name)
{
    WriteFile(folder + "/" + name, "the user's");
    return name;
}

std::string GivenAway(const std::string& folder, const std::string& name)
{
    Made(folder, name);
    if (::chown((folder + "/" + name).c_str(), frametest::kNobody, frametest::kNobody) != 0) return "";
    return name;
}

struct SweepRow {
    const char* name;
    Make make;
    bool sticky = false;     // the folder is sticky and all may write it
    bool otherUser = false;  // the row gives a file to another user (root only)
    bool removed = false;
};

const SweepRow kRows[] = {
    {"TheWritersOwnLeftover", [](const std::string& f) { return Made(f, LeftoverOf("p.qfp")); }, false, false, true},
    {"TheWritersOwnLeftoverInAStickyFolder", [](const std::string& f) { return Made(f, LeftoverOf("p.qfp")); }, true,
     false, true},
    {"AnotherFilesLeftover", [](const std::string& f) { return Made(f, LeftoverOf("q.qfp")); }},
    {"TheFormOfEarlierVersions",
     [](const std::string& f) { return Made(f, "p.qfp.{0B8F2D6A-1C3E-4F5A-9B7D-2E4F6A8C0D1E}.tmp"); }},
    {"ANameLongerThanTheForm", [](const std::string& f) { return Made(f, LeftoverOf("p.qfp", "0123456789abcdef0")); }},
    {"UpperCaseDigits", [](const std::string& f) { return Made(f, LeftoverOf("p.qfp", "0123456789ABCDEF")); }},
    {"ASecondNameOfAFile",
     [](const std::string& f) {
         Made(f, "kept.txt");
         fs::create_hard_link(f + "/kept.txt", f + "/" + LeftoverOf("p.qfp"));
         return LeftoverOf("p.qfp");
     }},
    {"ALink",
     [](const std::string& f) {
         Made(f, "kept.txt");
         fs::create_symlink("kept.txt", f + "/" + LeftoverOf("p.qfp"));
         return LeftoverOf("p.qfp");
     }},
    {"AFolder",
     [](const std::string& f) {
         fs::create_directory(f + "/" + LeftoverOf("p.qfp"));
         return LeftoverOf("p.qfp");
     }},
    {"AnotherUsersInAStickyFolder", [](const std::string& f) { return GivenAway(f, LeftoverOf("p.qfp")); }, true, true},
    {"AnotherUsersInAFolderOfRoots", [](const std::string& f) { return GivenAway(f, LeftoverOf("p.qfp")); }, false,
     true},
};

void PrintTo(const SweepRow& row, std::ostream* out) { *out << row.name; }

class SweepBeside : public testing::TestWithParam<SweepRow> {};

// A save of p.qfp, and the sweep that follows it as the frame's saves do.
TEST_P(SweepBeside, RemovesOnlyItsOwnWritersLeftovers)
{
    const SweepRow& row = GetParam();
    if (row.otherUser)
        if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    if (row.sticky) fs::permissions(folder.Path(), fs::perms::all | fs::perms::sticky_bit);
    const std::string path = folder.File("p.qfp");
    WriteFile(path, "held");
    const std::string name = row.make(folder.Path());
    ASSERT_FALSE(name.empty()) << "the file could not be given away";
    const std::vector<std::string> before = folder.Shapes({name, "p.qfp"});

    ASSERT_EQ(ReplaceFileContents(path, Bytes("saved")), "");
    RemoveStaleTemporaries(FindFileTarget(path));

    EXPECT_EQ(fs::exists(fs::symlink_status(folder.File(name))), !row.removed);
    if (!row.removed && fs::is_regular_file(fs::symlink_status(folder.File(name)))) {
        EXPECT_EQ(FileText(folder.File(name)), "the user's");
    }
    EXPECT_EQ(folder.Shapes({name, "p.qfp"}), before) << "nothing else is touched";
    EXPECT_EQ(FileText(path), "saved");
}

INSTANTIATE_TEST_SUITE_P(Save, SweepBeside, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<SweepRow>& info) { return std::string(info.param.name); });

// The sweep looks in the folder the file was found in: a folder put under its path since keeps a
// leftover of the same name.
TEST(SweepBeside, GoesThroughTheFolderTheFileWasFoundIn)
{
    TempFolder folder;
    fs::create_directory(folder.File("a"));
    WriteFile(folder.File("a/p.qfp"), "held");
    const FileTarget target = FindFileTarget(folder.File("a/p.qfp"));
    fs::rename(folder.File("a"), folder.File("b"));
    fs::create_directory(folder.File("a"));
    Made(folder.File("a"), LeftoverOf("p.qfp"));
    Made(folder.File("b"), LeftoverOf("p.qfp"));

    RemoveStaleTemporaries(target);

    EXPECT_FALSE(fs::exists(folder.File("b/" + LeftoverOf("p.qfp"))));
    EXPECT_EQ(FileText(folder.File("a/" + LeftoverOf("p.qfp"))), "the user's");
}

}  // namespace
}  // namespace staletemporariestest
