// Loading libraries by path, their exports, and the process's environment variables.
#include <gtest/gtest.h>

#include "platform/win32/Library.h"
#include "platform/com/Bstr.h"
#include "platform/win32/Threads.h"

namespace {

TEST(Library, LoadsALibraryAndFindsItsExports)
{
    // The path is UTF-8 and the call takes wide characters. The converted temporary lives until
    // the whole expression ends, so its pointer is good for the call.
    HMODULE library = LoadLibraryW(Utf8ToWide(TEST_SERVER_PATH).c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "DllGetClassObject"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "NoSuchExport"), nullptr);
    // Read straight after the failed lookup, before another call can replace the thread's last
    // error.
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(library));
}

TEST(Library, MissingLibrariesAreReported)
{
    EXPECT_EQ(LoadLibraryW(L"/no/such/library.so"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LibraryLoadError(), L"there is no folder /no/such") << "a path's walk says why";
    EXPECT_EQ(LoadLibraryW(L"libno-such-library.so"), nullptr);
    EXPECT_EQ(LibraryLoadError(), L"libno-such-library.so: cannot open shared object file: No such file or directory")
        << "the loader's own reason for a name it looks for";
    EXPECT_EQ(LoadLibraryW(L""), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "DllGetClassObject"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(Environment, SetReadAndRemoveAVariable)
{
    const wchar_t* name = L"QUILLON_LIBRARY_TEST_VARIABLE";
    ASSERT_TRUE(SetEnvironmentVariableW(name, L"/tmp/\u00e9t\u00e9"));
    wchar_t buffer[64];
    // The value has 8 wide characters, since each accented letter counts once here though it takes
    // two bytes in UTF-8. Success returns the length without the terminator.
    EXPECT_EQ(GetEnvironmentVariableW(name, buffer, 64), 8u);
    EXPECT_STREQ(buffer, L"/tmp/\u00e9t\u00e9");
    // A buffer of 8 lacks room for the terminator, so the answer is 8 + 1 = 9.
    EXPECT_EQ(GetEnvironmentVariableW(name, buffer, 8), 9u) << "too small: the size it needs";
    EXPECT_EQ(GetEnvironmentVariableW(name, nullptr, 0), 9u);
    // A null value removes the variable, so the next read gives 0 with an error.
    ASSERT_TRUE(SetEnvironmentVariableW(name, nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(name, buffer, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

TEST(Environment, NamesAreChecked)
{
    EXPECT_FALSE(SetEnvironmentVariableW(L"", L"x"));
    // An equals sign separates name from value, so a name can't hold one.
    EXPECT_FALSE(SetEnvironmentVariableW(L"A=B", L"x"));
    EXPECT_FALSE(SetEnvironmentVariableW(nullptr, L"x"));
}

}  // namespace
