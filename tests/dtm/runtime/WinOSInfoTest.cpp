/*
 * Checks the name and version texts that CWinOSInfo derives from a release text and a machine
 * text. A table of made-up facts fixes the exact wording, a null pointer stands for nothing known,
 * and the default constructor, which asks the running system, is checked only for its form.
 */
#include "dtm/runtime/environment/WinOSInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring W(const _bstr_t& text) { return text.str(); }

TEST(OSInfo, NameAndVersionFromTheReportedFacts)
{
    // The release's leading numbers are filled up to three with zeros and the third is repeated as
    // the build: 4.19 gives 4.19.0 build 0. An unlisted machine such as m68k adds no bit width.
    struct Case {
        const wchar_t* release;
        const wchar_t* machine;
        const wchar_t* name;
        const wchar_t* version;
    } cases[] = {
        {L"6.1.0-18-amd64", L"x86_64", L"Linux 6.1.0-18-amd64, 64-bit", L"6.1.0 build 0"},
        {L"5.15.133+", L"aarch64", L"Linux 5.15.133+, 64-bit", L"5.15.133 build 133"},
        {L"4.19", L"i686", L"Linux 4.19, 32-bit", L"4.19.0 build 0"},
        {L"6.6.7", L"armv7l", L"Linux 6.6.7, 32-bit", L"6.6.7 build 7"},
        {L"6.2.1", L"m68k", L"Linux 6.2.1", L"6.2.1 build 1"},
        {L"", L"x86_64", L"Linux, 64-bit", L"0.0.0 build 0"},
        {L"rc-1", L"", L"Linux rc-1", L"0.0.0 build 0"},
    };
    for (const Case& c : cases) {
        OS_RELEASE_INFO facts{L"Linux", c.release, L"#1 SMP", c.machine};
        CWinOSInfo info(&facts);
        EXPECT_TRUE(info.IsValid());
        EXPECT_EQ(W(info.GetOSName()), c.name) << c.release;
        EXPECT_EQ(W(info.GetOSVersion()), c.version) << c.release;
    }
}

TEST(OSInfo, NothingKnownGivesEmptyTexts)
{
    CWinOSInfo info(nullptr);
    EXPECT_FALSE(info.IsValid());
    EXPECT_EQ(W(info.GetOSName()), L"");
    EXPECT_EQ(W(info.GetOSVersion()), L"");
}

TEST(OSInfo, TheRunningSystemNamesItself)
{
    CWinOSInfo info;
    ASSERT_TRUE(info.IsValid());
    EXPECT_FALSE(W(info.GetOSName()).empty());
    EXPECT_NE(W(info.GetOSVersion()).find(L" build "), std::wstring::npos);
}

}  // namespace
