// Libraries loaded as every tool names them: by their real, link-free path, which the loader's list
// of libraries and the process's mappings show, and from which a library finds its helper beside it
// ($ORIGIN); judged first, so that a library in a folder another user may change is refused before
// any of its code runs; no descriptor kept for a load; and a name of the writer's temporaries' form
// refused before it is loaded, and kept by a save's sweep.
#include <gtest/gtest.h>

#include <dirent.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/Module.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/Library.h"
#include "platform/win32/PathWalk.h"
#include "platform/win32/Threads.h"
#include "tests/frame/SystemRights.h"
#include "tests/frame/TempFolder.h"

namespace libraryfiletest {
namespace {

namespace fs = std::filesystem;
using frametest::FileText;
using frametest::TempFolder;

// The names the loader's list of libraries gives.
std::vector<std::string> LoadersNames()
{
    std::vector<std::string> names;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> ThroughDescriptors(const std::vector<std::string>& names)
{
    std::vector<std::string> through;
    for (const std::string& name : names)
        if (name.starts_with("/proc/") || name.starts_with("/dev/fd")) through.push_back(name);
    return through;
}

// The descriptors the process has open now.
int OpenDescriptors()
{
    int count = 0;
    DIR* folder = ::opendir("/proc/self/fd");
    while (const dirent* entry = folder ? ::readdir(folder) : nullptr)
        if (entry->d_name[0] != '.') ++count;
    if (folder) ::closedir(folder);
    return count - 1;  // the listing's own
}

HMODULE Load(const std::string& path) { return LoadLibraryW(Utf8ToWide(path).c_str()); }

std::string LoadError() { return WideToUtf8(LibraryLoadError()); }

// ---- The loader's names -----------------------------------------------------------------------

struct NameRow {
    const char* name;
    const char* spelling;  // how the library at "{}/real/lib.so" is named to the loader ("{}": the folder)
};

const NameRow kNames[] = {
    {"ItsRealPath", "{}/real/lib.so"},     {"ALinkToIt", "{}/link.so"},
    {"ALinkedFolder", "{}/linked/lib.so"}, {"AWayWithDotDot", "{}/linked/../real/./lib.so"},
    {"ARelativeLink", "{}/relative.so"},
};

class LoaderNames : public testing::TestWithParam<NameRow> {};

// Whatever spelling leads to it, the loader, the mappings and the library's own question name the
// file by its real path, and nothing names it through a descriptor.
TEST_P(LoaderNames, AreTheLibrarysRealPath)
{
    TempFolder folder;
    fs::create_directory(folder.File("real"));
    fs::copy_file(TEST_SERVER_PATH, folder.File("real/lib.so"));
    fs::create_symlink(folder.File("real/lib.so"), folder.File("link.so"));
    fs::create_symlink(folder.File("real"), folder.File("linked"));
    fs::create_symlink("real/lib.so", folder.File("relative.so"));
    const std::string real = fs::canonical(folder.File("real/lib.so")).string();

    HMODULE library = Load(frametest::InFolder(GetParam().spelling, folder));
    ASSERT_NE(library, nullptr) << LoadError();

    const std::vector<std::string> names = LoadersNames();
    EXPECT_TRUE(Contains(names, real)) << "the loader's list names the real path " << real;
    EXPECT_TRUE(ThroughDescriptors(names).empty()) << ThroughDescriptors(names).front();
    const std::string maps = FileText("/proc/self/maps");
    EXPECT_NE(maps.find(" " + real + "\n"), std::string::npos) << "the mappings name the real path";
    EXPECT_EQ(maps.find("/proc/self/fd"), std::string::npos);
    const auto symbol = reinterpret_cast<const void*>(GetProcAddress(library, "DllGetClassObject"));
    EXPECT_EQ(WideToUtf8(ModulePathOf(symbol)), real) << "the library's own question";
    EXPECT_TRUE(FreeLibrary(library));
}

INSTANTIATE_TEST_SUITE_P(Library, LoaderNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameRow>& info) { return std::string(info.param.name); });

// The library's question for its own path is answered by the name it was loaded by, never by a
// second walk of that name: a folder on the way replaced since by a link to another copy does not
// make the library another file.
TEST(LoaderName, IsNotWalkedAgain)
{
    TempFolder folder;
    fs::create_directory(folder.File("a"));
    fs::create_directory(folder.File("b"));
    fs::copy_file(TEST_SERVER_PATH, folder.File("a/lib.so"));
    fs::copy_file(TEST_SERVER_PATH, folder.File("b/lib.so"));
    HMODULE library = Load(folder.File("a/lib.so"));
    ASSERT_NE(library, nullptr) << LoadError();

    fs::rename(folder.File("a"), folder.File("a.old"));
    fs::create_symlink(folder.File("b"), folder.File("a"));

    const auto symbol = reinterpret_cast<const void*>(GetProcAddress(library, "DllGetClassObject"));
    EXPECT_EQ(WideToUtf8(ModulePathOf(symbol)), folder.File("a/lib.so"));
    EXPECT_TRUE(FreeLibrary(library));
}

// ---- A helper beside the library --------------------------------------------------------------

// Copied anywhere together, a library finds its helper beside it through its run path; without the
// helper, the refusal says which library it needs and where it was looked for.
TEST(LibraryOrigin, FindsTheHelperBesideIt)
{
    TempFolder folder;
    fs::create_directory(folder.File("L"));
    fs::copy_file(ORIGIN_LIBRARY_PATH, folder.File("L/libmain.so"));
    fs::copy_file(ORIGIN_DEPENDENCY_PATH, folder.File("L/libquillon_origin_dependency.so"));

    HMODULE library = Load(folder.File("L/libmain.so"));
    ASSERT_NE(library, nullptr) << LoadError();
    using Answer = std::int32_t (*)();
    const auto answer = reinterpret_cast<Answer>(GetProcAddress(library, "OriginAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // The helper the loader found beside it was judged and loaded: the mappings name its file by
    // its real path.
    EXPECT_NE(FileText("/proc/self/maps").find(" " + folder.File("L/libquillon_origin_dependency.so") + "\n"),
              std::string::npos)
        << "the helper beside it";
    EXPECT_TRUE(FreeLibrary(library));
}

TEST(LibraryOrigin, WithoutTheHelperSaysWhichLibraryItNeeds)
{
    TempFolder folder;
    fs::copy_file(ORIGIN_LIBRARY_PATH, folder.File("libmain.so"));

    EXPECT_EQ(Load(folder.File("libmain.so")), nullptr);
    EXPECT_TRUE(LoadError().starts_with(
        "it needs the library libquillon_origin_dependency.so, which is neither beside it where its run path "
        "looks ($ORIGIN) nor where the system keeps its libraries"))
        << LoadError();
    EXPECT_NE(LoadError().find("(the loader says: libquillon_origin_dependency.so: cannot open shared object file"),
              std::string::npos)
        << LoadError();
}

// ---- What the loader is not given -------------------------------------------------------------

struct JudgedRow {
    const char* name;
    mode_t folderMode;  // of "{}/way/lib", which holds the library
    mode_t wayMode;     // of "{}/way"
    mode_t fileMode;
    const char* refusal;  // the start of the reason ("{}" the folder); null: it loads
    // "{}/way/lib" is given to the unprivileged user's group, which other users hold too; the
    // reason then names them and the command that mends it, after `refusal`.
    bool othersGroup = false;
};

const JudgedRow kJudged[] = {
    {"AFolderOfTheUsersOwn", 0755, 0755, 0755, nullptr},
    {"AStickyFolderAllMayWrite", 01777, 0755, 0755, nullptr},
    {"AStickyFolderOnTheWay", 0755, 01777, 0755, nullptr},
    // The group of the test's user (root's own) holds no one else.
    {"AFolderItsOwnersGroupMayWrite", 0775, 0755, 0755, nullptr},
    {"AFolderAGroupOfOtherUsersMayWrite", 0775, 0755, 0755,
     "{}/way/lib may be written by its group nogroup (gid 65534), which holds ", true},
    {"AFolderEveryUserMayWrite", 0777, 0755, 0755,
     "{}/way/lib may be written by every user (chmod o-w {}/way/lib stops that)"},
    {"AFolderOnTheWayEveryUserMayWrite", 0755, 0777, 0755,
     "{}/way, a folder on the way to it, may be written by every user (chmod o-w {}/way stops that)"},
    {"AFileEveryUserMayWrite", 0755, 0755, 0757,
     "{}/way/lib/lib.so may be written by every user (chmod o-w {}/way/lib/lib.so stops that)"},
};

class JudgedLibrary : public testing::TestWithParam<JudgedRow> {};

// A library is loaded by its name only where no other user can put another file under it: the
// file and every folder up to the root belong to the user or root and no one else may write them,
// but for a sticky folder, in which no one replaces another's name.
TEST_P(JudgedLibrary, IsLoadedOnlyWhereNoOtherUserCanPutAnotherFile)
{
    const JudgedRow& row = GetParam();
    if (row.othersGroup)
        if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::create_directories(folder.File("way/lib"));
    if (row.othersGroup) ::chown(folder.File("way/lib").c_str(), 0, frametest::kNobody);
    fs::copy_file(TEST_SERVER_PATH, folder.File("way/lib/lib.so"));
    ::chmod(folder.File("way/lib/lib.so").c_str(), row.fileMode);
    ::chmod(folder.File("way/lib").c_str(), row.folderMode);
    ::chmod(folder.File("way").c_str(), row.wayMode);

    HMODULE library = Load(folder.File("way/lib/lib.so"));

    if (!row.refusal) {
        ASSERT_NE(library, nullptr) << LoadError();
        EXPECT_TRUE(FreeLibrary(library));
        return;
    }
    EXPECT_EQ(library, nullptr);
    const std::string consequence =
        "; another user could put a library there, whose code would run in this user's jobs";
    if (row.othersGroup) {
        EXPECT_TRUE(LoadError().starts_with(frametest::InFolder(row.refusal, folder))) << LoadError();
        EXPECT_TRUE(LoadError().ends_with(frametest::InFolder(" too (chmod g-w {}/way/lib stops that)", folder) +
                                          consequence))
            << LoadError();
    } else {
        EXPECT_EQ(LoadError(), frametest::InFolder(row.refusal, folder) + consequence);
    }
    EXPECT_FALSE(Contains(LoadersNames(), folder.File("way/lib/lib.so"))) << "nothing of it was loaded";
}

INSTANTIATE_TEST_SUITE_P(Library, JudgedLibrary, testing::ValuesIn(kJudged),
                         [](const testing::TestParamInfo<JudgedRow>& info) { return std::string(info.param.name); });

// Another user's library, or one in another user's folder, is refused naming its owner.
TEST(JudgedLibraryOwner, AnotherUsersFileOrFolderIsRefused)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    TempFolder folder;
    fs::create_directories(folder.File("theirs"));
    fs::copy_file(TEST_SERVER_PATH, folder.File("theirs/lib.so"));
    fs::copy_file(TEST_SERVER_PATH, folder.File("file.so"));
    ::chown(folder.File("theirs").c_str(), frametest::kNobody, frametest::kNobody);
    ::chown(folder.File("file.so").c_str(), frametest::kNobody, frametest::kNobody);

    EXPECT_EQ(Load(folder.File("theirs/lib.so")), nullptr);
    EXPECT_TRUE(
        LoadError().starts_with(folder.File("theirs") + " belongs to user nobody (uid 65534), not to this user"))
        << LoadError();
    EXPECT_EQ(Load(folder.File("file.so")), nullptr);
    EXPECT_TRUE(
        LoadError().starts_with(folder.File("file.so") + " belongs to user nobody (uid 65534), not to this user"))
        << LoadError();
}

// ---- Descriptors ------------------------------------------------------------------------------

// Loads and frees, and refused loads, leave the process's descriptors as they were.
TEST(LibraryDescriptors, NoneIsKeptForALoad)
{
    TempFolder folder;
    fs::copy_file(TEST_SERVER_PATH, folder.File("lib.so"));
    const std::wstring path = Utf8ToWide(folder.File("lib.so"));
    // The first load brings the library's own dependencies, which may open what they keep.
    HMODULE first = LoadLibraryW(path.c_str());
    ASSERT_NE(first, nullptr) << LoadError();
    const int before = OpenDescriptors();

    for (int i = 0; i < 10000; ++i) {
        HMODULE library = LoadLibraryW(path.c_str());
        ASSERT_NE(library, nullptr) << "load " << i << ": " << LoadError();
        ASSERT_TRUE(FreeLibrary(library)) << "load " << i;
    }
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Load(folder.File("missing.so")), nullptr);

    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_TRUE(FreeLibrary(first));
}

// A folder read through a kept descriptor is kept once, however often it is walked.
TEST(LibraryDescriptors, AFolderIsKeptOnceForAllItsWalks)
{
    TempFolder folder;
    const std::string first = ThroughKeptDescriptor(WalkToFolder(folder.Path()).folder);
    const int before = OpenDescriptors();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ThroughKeptDescriptor(WalkToFolder(folder.Path()).folder), first);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(fs::canonical(first), fs::canonical(folder.Path()));
}

// ---- The temporaries' form --------------------------------------------------------------------

// A library named in the form of the writer's temporaries is refused before it is loaded, whatever
// leads to it; a save's sweep beside a file of that name keeps a library of the form.
TEST(LibraryTemporaryName, IsRefusedBeforeItIsLoadedAndKeptByASweep)
{
    TempFolder folder;
    const std::string temporary = ShortNameOf("classes.reg") + "-0123456789abcdef.tmp";
    fs::copy_file(TEST_SERVER_PATH, folder.File(temporary));
    fs::create_symlink(temporary, folder.File("link.so"));
    const std::string form = "has the form of the temporary files the frame writes beside a file it saves";

    for (const std::string& path : {folder.File(temporary), folder.File("link.so")}) {
        EXPECT_EQ(Load(path), nullptr) << path;
        EXPECT_NE(LoadError().find(form), std::string::npos) << LoadError();
        EXPECT_FALSE(Contains(LoadersNames(), folder.File(temporary)));
    }
    RemoveStaleTemporaries(folder.File("classes.reg"));
    EXPECT_TRUE(fs::exists(folder.File(temporary))) << "a library is no leftover of a killed save";
}

}  // namespace
}  // namespace libraryfiletest
