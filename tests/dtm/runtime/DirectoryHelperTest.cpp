/*
 * Checks how paths are joined, how the library's own folder is found, how folders are created and
 * where application data belongs. Expected values follow POSIX rules, with "/" as separator and as
 * the mark of an absolute path. Tests that need files work inside a temporary folder, and the one
 * that depends on environment variables sets them only for the duration of each case.
 */
#include "dtm/runtime/environment/DirectoryHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/frame/TempFolder.h"

namespace {

// Gives a std::wstring, which compares by content with the expected literals and can be extended
// with +.
std::wstring W(const _bstr_t& text) { return text.str(); }

// Sets (or removes, with nullopt) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        // Copied into a string at once, because the setenv or unsetenv below may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        // A variable that did not exist before is removed again instead of being left empty.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The test's own folder, named the way the path helpers take it.
class TempFolder {
public:
    // The text is appended as it is, so below has to start with "/".
    _bstr_t Path(const std::string& below = "") const { return _bstr_t((folder_.Path() + below).c_str()); }

private:
    frametest::TempFolder folder_;
};

TEST(PathJoining, CombinePath)
{
    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"", L"Language.xml", L"./Language.xml"},
        {L"/opt/dtm/", L"./NLS/Language.xml", L"/opt/dtm/./NLS/Language.xml"},
        {L"/opt/dtm", L"XML/DTMSettings.xml", L"/opt/dtm/XML/DTMSettings.xml"},
        {L"/opt/dtm/", L"", L"/opt/dtm/"},
        {L"relative", L"x", L"relative/x"},
    };
    // A separator is added only where the folder lacks one, an empty folder stands for "./", and
    // an empty name leaves "/opt/dtm/" unchanged. Nothing is normalized: the "./" inside the
    // second result stays.
    for (const Case& c : cases) EXPECT_EQ(W(CombinePath(c.folder, c.name)), c.expected) << W(c.folder);
}

TEST(PathJoining, CombineUrlPath)
{
    EXPECT_EQ(W(CombineUrlPath(L"DTM1", L"Channel0")), L"DTM1/Channel0");
    EXPECT_EQ(W(CombineUrlPath(L"DTM1/", L"Channel0")), L"DTM1/Channel0");
    // Unlike CombinePath, an empty first part gives a leading "/" and not "./".
    EXPECT_EQ(W(CombineUrlPath(L"", L"Channel0")), L"/Channel0");
}

TEST(PathJoining, AbsolutePathsStayAndOthersJoinTheLibraryFolder)
{
    const _bstr_t folder = CDirectoryHelper::GetModuleFolder();
    ASSERT_TRUE(std::wstring_view(folder).starts_with(L"/"));
    ASSERT_TRUE(std::wstring_view(folder).ends_with(L"/"));
    EXPECT_EQ(W(CDirectoryHelper::GetAbsolutePath(L"/etc/x.xml")), L"/etc/x.xml");
    EXPECT_EQ(W(CDirectoryHelper::GetAbsolutePath(L"Images/logo.bmp")), W(folder) + L"Images/logo.bmp");
    // A drive letter does not make a path absolute here, so the text is appended to the folder
    // like any relative name.
    EXPECT_EQ(W(CDirectoryHelper::GetAbsolutePath(L"C:\\x.bmp")), W(folder) + L"C:\\x.bmp");
    EXPECT_EQ(W(CDirectoryHelper::GetAbsolutePath(L"")), W(folder));
}

TEST(PathJoining, ModuleFolderHoldsTheRunningProgram)
{
    // The runtime library is linked into this test program.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    // parent_path drops the trailing slash: /build/tests/run gives /build/tests, so the slash is
    // added back.
    EXPECT_EQ(W(CDirectoryHelper::GetModuleFolder()), self.parent_path().wstring() + L"/");
    EXPECT_EQ(W(GetModuleDirectory(nullptr)), self.parent_path().wstring() + L"/");
}

TEST(Folders, CreateDirectoryMakesParentsAndReportsAnExistingFolder)
{
    TempFolder temp;
    const _bstr_t deep = temp.Path("/a/b/c");
    EXPECT_FALSE(FileExists(deep));
    EXPECT_TRUE(CDirectoryHelper::CreateDirectory(deep));
    EXPECT_TRUE(FileExists(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep.utf8()));
    // False means that no folder was created, which covers both an existing folder and an empty
    // path. Callers cannot take it as proof that the folder is missing.
    EXPECT_FALSE(CDirectoryHelper::CreateDirectory(deep));  // exists already
    EXPECT_FALSE(CDirectoryHelper::CreateDirectory(L""));
}

TEST(Folders, CreateDirectoryFailsBelowAFile)
{
    TempFolder temp;
    std::FILE* f = std::fopen(temp.Path("/file").utf8().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(FileExists(temp.Path("/file")));
    // A regular file cannot be a parent folder, so creation has to fail.
    EXPECT_FALSE(CDirectoryHelper::CreateDirectory(temp.Path("/file/sub")));
}

TEST(Folders, FileExists)
{
    TempFolder temp;
    // Folders count as existing too, not just regular files.
    EXPECT_TRUE(FileExists(temp.Path()));
    EXPECT_FALSE(FileExists(temp.Path("/missing.xml")));
    EXPECT_FALSE(FileExists(L""));
}

TEST(Folders, AppDataFolderFromTheEnvironment)
{
    // An absolute XDG_DATA_HOME wins; otherwise .local/share below HOME is used, and "/home/u/"
    // must not lead to a double slash. With neither variable set the result is empty.
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        const wchar_t* expected;
    } cases[] = {
        {"/data/home", "/home/u", L"/data/home"},
        {std::nullopt, "/home/u", L"/home/u/.local/share"},
        {"relative/data", "/home/u/", L"/home/u/.local/share"},  // a relative setting is ignored
        {std::nullopt, std::nullopt, L""},
    };
    for (const Case& c : cases) {
        // The environment belongs to the whole process. Both objects end with the loop body, so
        // every case starts from the original values.
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(W(CDirectoryHelper::GetAppDataFolder()), c.expected);
    }
}

}  // namespace
