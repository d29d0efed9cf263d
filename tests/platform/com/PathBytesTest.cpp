// A path is bytes: the text conversion decodes no form UTF-8 does not allow (overlong, surrogate,
// beyond U+10FFFF, cut short) into a character, the class registry takes no entry whose bytes
// would name another file, and the registry's own place is the user's, never a folder all may write.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/Utf8.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Com.h"
#include "platform/com/Stream.h"
#include "platform/win32/SystemInfo.h"
#include "tests/platform/com/TempRegistry.h"

namespace pathbytes {
namespace {

namespace reg = quillon::com::registry;
using namespace std::string_literals;
constexpr std::size_t kNone = std::string::npos;

struct Conversion {
    const char* what;
    std::string bytes;
    std::wstring wide;
    std::size_t firstUntextual;  // kNone: the bytes are text that comes back as it is
};

const std::wstring kBad = L"\uFFFD";
std::wstring Bad(std::size_t n)
{
    std::wstring bad;
    for (std::size_t i = 0; i < n; ++i) bad += kBad;
    return bad;
}

const Conversion kConversions[] = {
    {"ASCII", "a/b.qfp", L"a/b.qfp", kNone},
    {"two bytes", "caf\xC3\xA9", L"caf\u00E9", kNone},
    {"three bytes", "\xE2\x82\xAC", L"\u20AC", kNone},
    {"four bytes", "\xF0\x9D\x84\x9E", L"\U0001D11E", kNone},
    {"the last code point", "\xF4\x8F\xBF\xBF", L"\U0010FFFF", kNone},
    {"the replacement character itself", "\xEF\xBF\xBD", kBad, kNone},
    {"an overlong NUL", "real.qfp\xC0\x80", L"real.qfp" + Bad(2), 8},
    {"an overlong slash", "d/\xC0\xAE\xC0\xAE\xC0\xAFv", L"d/" + Bad(6) + L"v", 2},
    {"an overlong form of three bytes", "\xE0\x80\xAF", Bad(3), 0},
    {"an overlong form of four bytes", "\xF0\x80\x80\xAF", Bad(4), 0},
    {"a surrogate", "\xED\xA0\x80", Bad(3), 0},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", Bad(4), 0},
    {"a lead byte beyond Unicode", "\xF5\x80\x80\x80", Bad(4), 0},
    {"cut short at the end", "x\xE2\x82", L"x" + Bad(2), 1},
    {"cut short before a character", "\xE2\x82y", Bad(2) + L"y", 0},
    {"a lone continuation byte", "a\x80", L"a" + kBad, 1},
    {"a Latin-1 byte", "caf\xE9.qfp", L"caf" + kBad + L".qfp", 3},
    {"a NUL", "a\0b"s, L"a\0b"s, 1},
};

TEST(Utf8, DecodesOnlyWhatUtf8AllowsAndMarksEveryOtherByte)
{
    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToWide(c.bytes), c.wide);
        EXPECT_EQ(FirstUntextualByte(c.bytes), c.firstUntextual);
        // What the check passes comes back from the wide text as the same bytes; of what it refuses
        // only a NUL does, which would end the name at the system.
        const bool comesBack = WideToUtf8(Utf8ToWide(c.bytes)) == c.bytes;
        EXPECT_EQ(comesBack, c.firstUntextual == kNone || c.bytes[c.firstUntextual] == '\0');
    }
}

// A wide path with a NUL inside would reach the system cut short: another file, made or read.
TEST(FileStream, APathWithANulIsRefusedAndNothingIsMade)
{
    const TempRegistry temp;
    const std::wstring path = Utf8ToWide(temp.Folder()) + L"/made"s + L'\0' + L"/../other"s;
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateFileStream(path, STGM_READWRITE | STGM_CREATE, &stream), E_INVALIDARG);
    EXPECT_FALSE(stream);
    EXPECT_FALSE(std::filesystem::exists(temp.Folder() + "/made"));
}

// ---- the registry's entries ----------------------------------------------------------------------

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The description the last failing call left as the thread's error information.
std::wstring ErrorText()
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK) return L"<no error information>";
    BSTR text = nullptr;
    info->GetDescription(&text);
    return _bstr_t(text, false).str();
}

TEST(ClassRegistry, AnEntryWhoseBytesAreNoTextIsNotRead)
{
    const std::string entries[] = {
        "[CLSID\\{X}\\InprocServer32]\n@=/lib/real.so\0.evil\n"s,
        "[CLSID\\{X}\\InprocServer32]\n@=/lib/\xC0\xAF"
        "evil.so\n",
        "[CLSID\\{X}\\InprocServer32]\n@=/lib/\xED\xA0\x80.so\n",
    };
    for (const std::string& bytes : entries) {
        SCOPED_TRACE(bytes);
        TempRegistry temp;
        WriteBytes(temp.Folder() + "/classes.reg", bytes);
        std::wstring value;
        EXPECT_EQ(reg::GetValue(L"CLSID\\{X}\\InprocServer32", L"", value), REGDB_E_READREGDB);
        const std::wstring said = ErrorText();
        EXPECT_NE(said.find(L"line 2: the line is not UTF-8 text"), std::wstring::npos) << said;
    }
}

// ---- the registry's place ------------------------------------------------------------------------

// The environment of the registry's place, put back when the test ends.
class PlaceEnvironment {
public:
    PlaceEnvironment()
    {
        for (const char* name : kNames)
            if (const char* value = std::getenv(name)) kept_[Index(name)] = value;
        for (const char* name : kNames) ::unsetenv(name);
    }
    ~PlaceEnvironment()
    {
        for (const char* name : kNames) {
            if (kept_[Index(name)])
                ::setenv(name, kept_[Index(name)]->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    static constexpr const char* kNames[] = {"QUILLON_CLASS_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    static std::size_t Index(const char* name)
    {
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (std::string(kNames[i]) == name) return i;
        return 0;
    }
    std::optional<std::string> kept_[std::size(kNames)];
};

TEST(RegistryPlace, WithoutHomeIsTheHomeTheUserDatabaseGives)
{
    const PlaceEnvironment environment;
    const std::string home = UserHomeFolder();
    ASSERT_FALSE(home.empty()) << "the test's user has a home in the user database";
    EXPECT_EQ(reg::Location(), home + "/.config/quillon/classes.reg");
    ::setenv("HOME", "/home/given", 1);
    EXPECT_EQ(reg::Location(), "/home/given/.config/quillon/classes.reg") << "HOME comes first";
}

// A user the user database does not know, without HOME: no place at all, never one in /tmp.
TEST(RegistryPlace, AUserWithoutAHomeHasNone)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can become a user the system does not know";
    const PlaceEnvironment environment;
    const pid_t child = ::fork();
    if (child == 0) {
        // A user number no user database of a test machine names.
        if (::setgid(54321) != 0 || ::setuid(54321) != 0) ::_exit(10);
        if (!UserHomeFolder().empty() || !reg::Location().empty()) ::_exit(11);
        std::wstring value;
        if (reg::GetValue(L"CLSID", L"", value) != REGDB_E_READREGDB) ::_exit(12);
        ErrorText();
        if (reg::SetValue(L"Key", L"", L"x") != REGDB_E_READREGDB) ::_exit(13);
        const std::wstring said = ErrorText();
        ::_exit(said.find(L"the class registry has no place of the user's own") == std::wstring::npos ? 14 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no such user; 11: a place; 12, 13: a read or write; 14: the words";
}

}  // namespace
}  // namespace pathbytes
