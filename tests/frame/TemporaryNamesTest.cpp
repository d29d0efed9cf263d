// A file the job is named is never swept away as a killed save's leftover, run as a user runs
// quillon-frame: a project, a class registry or an output named in the form of the writer's
// temporaries (beside the project, the registry or a lock) is refused before anything is read,
// locked or written, with the reason; one in the form earlier versions gave them is kept, and the
// job's "done" finds every named file as its account says. Root's save keeps another user's file of
// the temporaries' form in a sticky folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/Project.h"
#include "platform/com/Bstr.h"
#include "platform/win32/FileReplace.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/SystemRights.h"

namespace temporarynamestest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::Frame;
using frametest::InFolder;
using frametest::Outcome;
using frametest::TempFolder;
using frametest::WriteFile;

// The writer's temporary of the file `file` and the form earlier versions gave one.
std::string LeftoverOf(const std::string& file) { return ShortNameOf(file) + "-0123456789abcdef.tmp"; }
std::string EarlierFormOf(const std::string& file) { return file + ".{0B8F2D6A-1C3E-4F5A-9B7D-2E4F6A8C0D1E}.tmp"; }

// A row's text with "{}" the test's folder, "[T:x]" the writer's temporary of x and "[E:x]" the
// earlier form.
std::string Named(const std::string& text, const TempFolder& folder)
{
    std::string named = InFolder(text, folder);
    for (std::size_t at; (at = named.find('[')) != std::string::npos;) {
        const std::size_t end = named.find(']', at);
        const std::string file = named.substr(at + 3, end - at - 3);
        named.replace(at, end - at + 1, named[at + 1] == 'T' ? LeftoverOf(file) : EarlierFormOf(file));
    }
    return named;
}

std::vector<std::wstring> StoredTags(const std::string& project)
{
    std::vector<std::wstring> tags;
    const frame::Project read = frame::Project::LoadFrom(Utf8ToWide(project));
    for (const frame::ProjectEntry& entry : read.Entries()) tags.push_back(entry.tag);
    return tags;
}

const std::vector<std::wstring> kTwoDtms = {L"QUILLON-1", L"SECOND"};

// What the named file is: a copy of the folder's project (two DTMs) or registry, or the output the
// job writes.
enum class Role { Project, Registry, Output };

// The named file holds what its role says: the project its two DTMs, the registry the DTM's class,
// the output the documentation.
void ExpectHolds(const std::string& path, Role role)
{
    switch (role) {
    case Role::Project: EXPECT_EQ(StoredTags(path), kTwoDtms) << path; break;
    case Role::Registry: EXPECT_NE(FileText(path).find("Quillon.DTMCore"), std::string::npos) << path; break;
    case Role::Output: EXPECT_NE(FileText(path).find("<FDT "), std::string::npos) << path; break;
    }
}

// Every file under the folder but the job's output, with its kind and what it holds.
std::vector<std::string> Files(const TempFolder& folder) { return folder.Shapes({"out.txt", "errors.txt"}); }

struct NameRow {
    const char* name;
    Role role;
    const char* named;    // the file the row names; a project's or registry's a copy of the folder's
    const char* link;     // a link to it the row names instead; nullptr: none
    const char* options;  // after the folder's --registry {}/classes.reg --project {}/quillon.qfp
    const char* refusal;  // in the error output; nullptr: the name is kept and the job succeeds
    const char* environment = "";
};

constexpr char kRule[] =
    "has the form of the temporary files the frame writes beside a file it saves (.qf-, 16 hexadecimal digits, "
    "\"-\", 16 more, .tmp), which a save removes as a killed save's leftover";
constexpr char kWindow[] = "QT_QPA_PLATFORM=offscreen ";

const NameRow kRows[] = {
    // The writer's own form, beside the project, the registry or a lock: refused.
    {"ProjectAsTheRegistrysTemporary", Role::Project, "[T:classes.reg]", nullptr, "--project [T:classes.reg] --upload",
     "--project [T:classes.reg] cannot be used: its name "},
    {"ProjectAsTheProjectsLockTemporary", Role::Project, "[T:quillon.qfp.lock]", nullptr,
     "--project [T:quillon.qfp.lock] --upload", "--project [T:quillon.qfp.lock] cannot be used: its name "},
    {"ProjectByALinkToTheRegistrysTemporary", Role::Project, "[T:classes.reg]", "p.qfp", "--project p.qfp --upload",
     "--project p.qfp cannot be used: it leads to {}/[T:classes.reg], whose name "},
    {"RegistryAsTheProjectsTemporary", Role::Registry, "[T:quillon.qfp]", nullptr,
     "--registry {}/[T:quillon.qfp] --upload", "the class registry {}/[T:quillon.qfp] cannot be used: its name "},
    {"RegistryAsTheRegistrysLockTemporary", Role::Registry, "[T:classes.reg.lock]", nullptr,
     "--registry {}/[T:classes.reg.lock] --upload",
     "the class registry {}/[T:classes.reg.lock] cannot be used: its name "},
    {"OutputAsTheProjectsTemporary", Role::Output, "[T:quillon.qfp]", nullptr,
     "--upload --documentation 3 --output [T:quillon.qfp]", "--output [T:quillon.qfp] cannot be written: its name "},
    {"OutputAsTheRegistrysTemporary", Role::Output, "[T:classes.reg]", nullptr,
     "--upload --documentation 3 --output [T:classes.reg]", "--output [T:classes.reg] cannot be written: its name "},
    {"OutputAsTheProjectsLockTemporary", Role::Output, "[T:quillon.qfp.lock]", nullptr,
     "--upload --documentation 3 --output [T:quillon.qfp.lock]",
     "--output [T:quillon.qfp.lock] cannot be written: its name "},
    {"OutputByALinkToTheProjectsTemporary", Role::Output, "[T:quillon.qfp]", "doc.xml",
     "--upload --documentation 3 --output doc.xml",
     "--output doc.xml cannot be written: it leads to {}/[T:quillon.qfp], whose name "},
    {"WindowsProjectAsTheRegistrysTemporary", Role::Project, "[T:classes.reg]", nullptr,
     "--gui --project [T:classes.reg]", "--project [T:classes.reg] cannot be used: its name ", kWindow},
    {"WindowsRegistryAsTheProjectsTemporary", Role::Registry, "[T:quillon.qfp]", nullptr,
     "--gui --registry {}/[T:quillon.qfp]", "the class registry {}/[T:quillon.qfp] cannot be used: its name ", kWindow},
    // The form earlier versions gave their temporaries: no save removes it, so it is kept.
    {"ProjectInTheRegistrysEarlierForm", Role::Project, "[E:classes.reg]", nullptr,
     "--project [E:classes.reg] --upload", nullptr},
    {"RegistryInTheProjectsEarlierForm", Role::Registry, "[E:quillon.qfp]", nullptr,
     "--registry {}/[E:quillon.qfp] --upload", nullptr},
    {"OutputInTheProjectsEarlierForm", Role::Output, "[E:quillon.qfp]", nullptr,
     "--upload --documentation 3 --output [E:quillon.qfp]", nullptr},
    {"OutputInTheRegistrysEarlierForm", Role::Output, "[E:classes.reg]", nullptr,
     "--upload --documentation 3 --output [E:classes.reg]", nullptr},
};

void PrintTo(const NameRow& row, std::ostream* out) { *out << row.name; }

class NamedInATemporarysForm : public testing::TestWithParam<NameRow> {};

TEST_P(NamedInATemporarysForm, IsRefusedWithTheReasonOrKept)
{
    const NameRow& row = GetParam();
    TempFolder folder;
    ASSERT_EQ(Frame(folder, "").exitCode, 0);
    ASSERT_EQ(Frame(folder, "--tag SECOND").exitCode, 0);
    const std::string named = folder.File(Named(row.named, folder));
    if (row.role == Role::Project) fs::copy_file(folder.File("quillon.qfp"), named);
    if (row.role == Role::Registry) fs::copy_file(folder.File("classes.reg"), named);
    if (row.link) fs::create_symlink(fs::path(named).filename(), folder.File(row.link));
    const std::vector<std::string> before = Files(folder);

    const Outcome run = Frame(folder, Named(row.options, folder), row.environment);

    if (row.refusal) {
        EXPECT_EQ(run.exitCode, 1) << run.out << run.errors;
        EXPECT_NE(run.errors.find(Named(row.refusal, folder) + kRule), std::string::npos) << run.errors;
        EXPECT_EQ(run.out.find("registered the "), std::string::npos) << "refused before the registry is written\n"
                                                                      << run.out;
        EXPECT_EQ(run.out.find("done"), std::string::npos) << run.out;
        EXPECT_EQ(Files(folder), before) << "every file is as it was";
        return;
    }
    EXPECT_EQ(run.exitCode, 0) << run.out << run.errors;
    EXPECT_TRUE(run.out.ends_with("\ndone\n")) << run.out;
    EXPECT_EQ(run.out.find("(new)"), std::string::npos) << run.out;
    ExpectHolds(named, row.role);
    EXPECT_EQ(StoredTags(folder.File("quillon.qfp")), kTwoDtms);
    ExpectHolds(folder.File("classes.reg"), Role::Registry);
}

INSTANTIATE_TEST_SUITE_P(Frame, NamedInATemporarysForm, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<NameRow>& info) { return std::string(info.param.name); });

// Root's save of its project in a sticky folder all may write keeps another user's files of the
// temporaries' form beside it, and removes only root's own leftover.
TEST(AnotherUsersTemporary, IsKeptByRootsSaveInAStickyFolder)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const std::string shared = folder.File("shared");
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string options = "--project " + shared + "/p.qfp --set descriptor=GB";
    ASSERT_EQ(Frame(folder, options).exitCode, 0);
    const std::vector<std::string> others = {LeftoverOf("p.qfp"), EarlierFormOf("p.qfp")};
    const std::string made = frametest::ChildAnswer(true, [&] {
        for (const std::string& name : others) WriteFile(shared + "/" + name, "nobody's");
        return std::string("made");
    });
    ASSERT_EQ(made, "made");
    const std::string own = shared + "/" + ShortNameOf("p.qfp") + "-fedcba9876543210.tmp";
    WriteFile(own, "root's killed save");

    const Outcome run = Frame(folder, options);

    EXPECT_EQ(run.exitCode, 0) << run.out << run.errors;
    EXPECT_TRUE(run.out.ends_with("\ndone\n")) << run.out;
    for (const std::string& name : others) {
        struct stat info {};
        ASSERT_EQ(::lstat((shared + "/" + name).c_str(), &info), 0) << name << " was removed";
        EXPECT_EQ(info.st_uid, frametest::kNobody) << name;
        EXPECT_EQ(FileText(shared + "/" + name), "nobody's") << name;
    }
    EXPECT_FALSE(fs::exists(own)) << "root's own leftover goes with root's save";
    EXPECT_EQ(StoredTags(shared + "/p.qfp"), std::vector<std::wstring>{L"QUILLON-1"});
}

}  // namespace
}  // namespace temporarynamestest
