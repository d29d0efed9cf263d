/*
 * Checks how ids are counted and wrapped, that ids taken by several threads at once stay distinct,
 * and how GUIDs are turned into text. NextId works on a counter passed in by the caller, so the
 * wrap is tested on a local one without disturbing the process counter behind GetId.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>
#include <thread>
#include <vector>

#include "dtm/core/IdGenerator.h"
#include "tests/dtm/core/LogRecorder.h"

TEST(IdGenerator, CountsUpAndWrapsToOneWithAWarning)
{
    LogRecorder log;
    std::atomic<DWORD> counter{1};
    EXPECT_EQ(CIdGenerator::NextId(counter), 2u);
    EXPECT_EQ(CIdGenerator::NextId(counter), 3u);
    EXPECT_TRUE(log.Entries().empty());

    // From 0xFFFFFFFE the next id is 0xFFFFFFFF; the step after that would give 0, which is
    // skipped in favour of 1. Only that step logs, so three calls leave one warning.
    counter = 0xFFFFFFFEu;
    EXPECT_EQ(CIdGenerator::NextId(counter), 0xFFFFFFFFu);
    EXPECT_EQ(CIdGenerator::NextId(counter), 1u);
    EXPECT_EQ(CIdGenerator::NextId(counter), 2u);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LOG_LEVEL_WARNING);
    EXPECT_EQ(entries[0].description, L"Id overflow -> 0");
    EXPECT_TRUE(LocationNames(entries[0].location, L"CIdGenerator::GetId"));
}

TEST(IdGenerator, ProcessCounterGivesDistinctIdsAcrossThreads)
{
    // All four vectors exist before the first thread starts, so the captured references stay
    // valid, and each thread fills its own without a lock.
    std::vector<std::vector<DWORD>> taken(4);
    std::vector<std::thread> threads;
    for (auto& ids : taken)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 5000; ++i) ids.push_back(CIdGenerator::GetId());
        });
    for (std::thread& t : threads) t.join();
    std::set<DWORD> all;
    for (const auto& ids : taken) {
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(ids.begin(), ids.end());
    }
    // The set merges duplicates, so 4 * 5000 = 20000 entries mean that no id was handed out twice.
    EXPECT_EQ(all.size(), 20000u);
    EXPECT_EQ(all.count(0), 0u);
}

namespace {
// 8-4-4-4-12 lower-case hexadecimal digits.
bool IsGuidText(const std::wstring& text)
{
    // The 32 digits and 4 hyphens make 36 characters; a text in braces would have 38 and fails
    // here.
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const wchar_t c = text[i];
        if (hyphen ? c != L'-' : !((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
    }
    return true;
}
}  // namespace

TEST(IdGenerator, GuidStringsAreLowerCaseWithoutBracesAndFresh)
{
    const std::wstring a = CIdGenerator::GetGuidString().str();
    const std::wstring b = CIdGenerator::GetGuidString().str();
    EXPECT_TRUE(IsGuidText(a)) << a;
    EXPECT_TRUE(IsGuidText(b)) << b;
    EXPECT_NE(a, b);
}

TEST(IdGenerator, GuidTextIsTheRegistryFormInLowerCase)
{
    // The last value has leading zeros in several fields, so lost padding would show.
    const GUID guids[] = {
        {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x036D1498, 0x387B, 0x11D4, {0x86, 0xE1, 0x00, 0xE0, 0x98, 0x72, 0x70, 0xB9}},
        {0x0A0B0C0D, 0x0102, 0xA0B0, {0x01, 0x10, 0x0F, 0xF0, 0x5A, 0xA5, 0x09, 0x90}},
    };
    for (const GUID& guid : guids) {
        std::wstring expected = GuidToRegistryString(guid);
        for (wchar_t& c : expected) c = static_cast<wchar_t>(std::towlower(c));
        EXPECT_EQ(CIdGenerator::GuidText(guid), expected);
    }
}
