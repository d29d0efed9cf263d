// The language text table: lookups and the missing-text marker, loading languages from
// language files and texts, switching and reloading, packed language files (good, truncated
// and malformed), and the error descriptions that go through the table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/LanguageSupportImpl.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/frame/TempFolder.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;
using dtmtest::Raised;

namespace {

// Each entry serves a case: 1033 and 9 share the code en, ONLY_ENGLISH has no German text, TWICE
// has two English ones, the English device setup text has blanks around it, and the last locale
// stands under no keyed Text.
const wchar_t* const kTwoLanguages =
    L"<Texts>"
    L"  <languages><language lcid='1033' code='en'/><language lcid='1031' code='de'/>"
    L"    <language lcid='9' code='en'/></languages>"
    L"  <Group>"
    L"    <Text key='UPLOAD_SERVICE_PROGRESS'><locale code='en'>Uploading</locale><locale code='de'>Hochladen</locale></Text>"
    L"    <Text key='ONLY_ENGLISH'><locale code='en'>English only</locale></Text>"
    L"    <Text key='TWICE'><locale code='en'>first</locale><locale code='en'>second</locale></Text>"
    L"  </Group>"
    L"  <Text key='{device_setup}'><locale code='en'>  Device setup  </locale><locale code='de'>Geräteeinstellung</locale></Text>"
    L"  <locale code='en'>no key</locale>"
    L"</Texts>";

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Builds packed language files.
class PackedFile {
public:
    // A packed file starts with the LCID in four bytes. Records follow without a count or an end
    // mark, each a key and a text, so the end of the file is what ends the list.
    explicit PackedFile(std::uint32_t lcid) { UInt32(lcid); }
    PackedFile& Record(const std::wstring& key, const std::wstring& text)
    {
        String(key);
        String(text);
        return *this;
    }
    // Writes a bare number where a length is expected, so a case can give a length that its text
    // does not match.
    PackedFile& Int32(std::int32_t value)
    {
        UInt32(static_cast<std::uint32_t>(value));
        return *this;
    }
    // Adds bytes as they are, with neither length nor terminator.
    PackedFile& Raw(const std::string& bytes)
    {
        bytes_ += bytes;
        return *this;
    }
    PackedFile& String(const std::wstring& text)
    {
        // The length counts UTF-16 units, not bytes, and leaves out the terminator. L"A" becomes
        // the count 1, two bytes of text and two zero bytes, eight bytes in all.
        const std::string units = CStringUtilities::ToUtf16LE(text);
        Int32(static_cast<std::int32_t>(units.size() / 2));
        bytes_ += units;
        bytes_ += std::string(2, '\0');
        return *this;
    }
    std::string Bytes() const { return bytes_; }

private:
    void UInt32(std::uint32_t value)
    {
        // Low byte first, whatever the byte order of the machine: 1031 is 0x0407 and gives 07 04
        // 00 00.
        for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    std::string bytes_;
};

}  // namespace

// ---- lookups

TEST(LanguageLookup, AMissingKeyReadsAsTheMarkerAndTheKey)
{
    CLanguageSupportImpl table;
    // A new table already has the marker "##".
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"##UPLOAD_SERVICE_PROGRESS"));
    EXPECT_FALSE(table.HasText(L"UPLOAD_SERVICE_PROGRESS"));
    EXPECT_EQ(table.GetLanguage(), _bstr_t(L""));
    table.SetMissingTextMarker(L"?");
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"?UPLOAD_SERVICE_PROGRESS"));
    table.SetText(L"K", L"v");
    table.Clear();
    EXPECT_EQ(table.GetText(L"K"), _bstr_t(L"?K"));  // the marker survives Clear
}

TEST(LanguageLookup, KeysCompareExactly)
{
    CLanguageSupportImpl table;
    table.SetText(L"KEY", L"upper");
    table.SetText(L"KEY_LONGER", L"longer");
    table.SetText(L"KEY", L"replaced");
    EXPECT_TRUE(table.HasText(L"KEY"));
    EXPECT_FALSE(table.HasText(L"key"));
    // KE is the start of both stored keys, so a comparison by prefix would find it.
    EXPECT_FALSE(table.HasText(L"KE"));
    EXPECT_EQ(table.GetText(L"KEY"), _bstr_t(L"replaced"));
    EXPECT_EQ(table.GetText(L"KEY_LONGER"), _bstr_t(L"longer"));
    EXPECT_EQ(table.GetText(L"key"), _bstr_t(L"##key"));
}

TEST(LanguageLookup, ErrorTextKeysAreTheCodeInDecimal)
{
    CLanguageSupportImpl table;
    // The number has no padding and is unsigned: 0 stays a single digit, and 65535, the largest
    // WORD, does not turn negative.
    const std::pair<WORD, const wchar_t*> cases[] = {
        {519, L"ERROR_TEXT_519"}, {512, L"ERROR_TEXT_512"}, {0, L"ERROR_TEXT_0"}, {65535, L"ERROR_TEXT_65535"}};
    for (const auto& [code, key] : cases) EXPECT_EQ(table.GetErrorTextKey(code), _bstr_t(key));
}

TEST(LanguageLookup, FindTextAnswersWhatHasTextAndGetTextAnswer)
{
    CLanguageSupportImpl table;
    table.SetText(L"KEY", L"text");
    std::wstring text = L"untouched";
    EXPECT_FALSE(table.FindText(L"key", text));
    // On a miss the caller's string is left alone, so neither the marker nor an empty text gets
    // into it.
    EXPECT_EQ(text, L"untouched");
    EXPECT_TRUE(table.FindText(L"KEY", text));
    EXPECT_EQ(text, L"text");
}

TEST(LanguageLookup, EveryChangeOfTheTableAndNoLookupChangesItsRevision)
{
    CLanguageSupportImpl table;
    std::wstring text;
    // The steps run in this order on one table, so each starts from what the one before left
    // behind. The failed load counts as a change too: the revision moves although the load raised
    // an error.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a text set", [&] { table.SetText(L"KEY", L"text"); }},
        {"a language", [&] { table.SetLanguageFromString(kTwoLanguages, L"1033", true); }},
        {"another language", [&] { table.SetLanguageFromString(kTwoLanguages, L"1031", false); }},
        {"a failed load", [&] { EXPECT_ANY_THROW(table.SetLanguageFromString(kTwoLanguages, L"77", false)); }},
        {"the marker", [&] { table.SetMissingTextMarker(L"?"); }},
        {"a clear", [&] { table.Clear(); }},
    };
    for (const auto& [name, change] : steps) {
        SCOPED_TRACE(name);
        const std::uint64_t before = table.GetRevision();
        table.HasText(L"KEY");
        table.GetText(L"KEY");
        table.FindText(L"KEY", text);
        EXPECT_EQ(table.GetRevision(), before) << "a look-up changes nothing";
        change();
        EXPECT_NE(table.GetRevision(), before);
    }
}

// ---- language files and texts

TEST(LanguageLoading, TextsOfTheChosenLanguage)
{
    CLanguageSupportImpl table;
    table.SetLanguageFromString(kTwoLanguages, L"1033", false);
    EXPECT_EQ(table.GetLanguage(), _bstr_t(L"1033"));
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Uploading"));
    // The blanks around the text in the file are trimmed.
    EXPECT_EQ(table.GetText(L"{device_setup}"), _bstr_t(L"Device setup"));
    EXPECT_EQ(table.GetText(L"TWICE"), _bstr_t(L"second"));  // the later locale wins
    EXPECT_FALSE(table.HasText(L"no key"));

    // Texts are chosen by the code that the LCID leads to, so 9 finds the same English texts as
    // 1033.
    table.SetLanguageFromString(kTwoLanguages, L"9", false);  // a second LCID of the same code
    EXPECT_EQ(table.GetText(L"ONLY_ENGLISH"), _bstr_t(L"English only"));
}

TEST(LanguageLoading, SwitchingWithKeepLeavesTheTextsTheNewLanguageLacks)
{
    CLanguageSupportImpl table;
    table.SetLanguageFromString(kTwoLanguages, L"1033", false);
    // With keep true the German texts are laid over the English ones: keys found in both are
    // replaced, the others stay.
    table.SetLanguageFromString(kTwoLanguages, L"1031", true);
    EXPECT_EQ(table.GetLanguage(), _bstr_t(L"1031"));
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Hochladen"));
    EXPECT_EQ(table.GetText(L"{device_setup}"), _bstr_t(L"Geräteeinstellung"));
    EXPECT_EQ(table.GetText(L"ONLY_ENGLISH"), _bstr_t(L"English only"));

    // German is already the language held, yet a load from a string is carried out again. With
    // keep false it starts from an empty table, which removes the English remainder.
    table.SetLanguageFromString(kTwoLanguages, L"1031", false);
    EXPECT_FALSE(table.HasText(L"ONLY_ENGLISH"));
}

TEST(LanguageLoading, AFailedLoadLeavesTheTableAsItWas)
{
    struct Case {
        const wchar_t* xml;
        const wchar_t* lcid;
        WORD code;
        const wchar_t* detail;  // start of the detail text
    };
    // Text that is not well-formed XML gives 526 with the parser's message; a language that is not
    // listed gives 520 with the LCID as detail. The LCID with quotes is compared as plain text,
    // matches no entry and comes back whole.
    const Case cases[] = {
        {kTwoLanguages, L"1036", 520, L"1036"},
        {kTwoLanguages, L"x' or '1'='1", 520, L"x' or '1'='1"},
        {L"<Texts><languages>", L"1033", 526, L"Error #: "},
        {L"<Texts/>", L"1033", 520, L"1033"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(_bstr_t(c.lcid).utf8());
        CLanguageSupportImpl table;
        // German is loaded first, so a table that was emptied or half replaced by the failed load
        // would show below.
        table.SetLanguageFromString(kTwoLanguages, L"1031", false);
        const auto error = Raised([&] { table.SetLanguageFromString(c.xml, c.lcid, false); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), c.code);
        EXPECT_THAT(error->GetText().str(), StartsWith(c.detail));
        EXPECT_THAT(error->GetLocation().str(), StartsWith(L"CLanguageSupportImpl::SetLanguageFromString ("));
        EXPECT_EQ(table.GetLanguage(), _bstr_t(L"1031"));
        EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Hochladen"));
    }
}

// A table remembers the path and language it was loaded from and skips a load that names both
// again. The file is rewritten between the calls to tell a skipped load from a real one.
TEST(LanguageLoading, FromAFileOnceForEachPathAndLanguage)
{
    frametest::TempFolder temp;
    const std::string path = temp.File("Language.xml");
    WriteFile(path, WideToUtf8(kTwoLanguages));
    CLanguageSupportImpl table;
    table.SetLanguageFromFile(path.c_str(), L"1033", false);
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Uploading"));

    // The same path and language again do nothing, even with keep false.
    WriteFile(path, "<Texts><languages><language lcid='1033' code='en'/></languages></Texts>");
    table.SetLanguageFromFile(path.c_str(), L"1033", false);
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Uploading"));

    // Another language of the same path loads the file again.
    table.SetLanguageFromFile(path.c_str(), L"1033", true);
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Uploading"));
    // Both languages have to be back in the file before the switch, since the short version lists
    // only 1033 and 1031 would raise 520.
    WriteFile(path, WideToUtf8(kTwoLanguages));
    table.SetLanguageFromFile(path.c_str(), L"1031", false);
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Hochladen"));
    EXPECT_FALSE(table.HasText(L"ONLY_ENGLISH"));

    // After Clear the same file and language load again.
    table.Clear();
    // Clear also forgets the remembered path and language. Otherwise this call would be skipped
    // and the table would stay empty.
    table.SetLanguageFromFile(path.c_str(), L"1031", true);
    EXPECT_EQ(table.GetLanguage(), _bstr_t(L"1031"));
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Hochladen"));
}

// The languages a file lists, for choosing one before any text is loaded: read from the copy of
// the file that the texts come from, and for the language the table holds from the file, not
// looked up at all.
TEST(LanguageLoading, AFileListsItsLanguagesAlsoWithoutTexts)
{
    frametest::TempFolder temp;
    const std::string path = temp.File("Language.xml");
    // The second language has no code and still counts as listed, because only the LCID is
    // compared. The third has no LCID, and asking for the empty LCID does not find it.
    WriteFile(path,
              "<Texts><languages><language lcid='1033' code='en'/><language lcid='1036'/>"
              "<language code='it'/></languages></Texts>");
    CLanguageSupportImpl table;
    for (const auto& [lcid, listed] : {std::pair{L"1033", true}, {L"1036", true}, {L"1031", false}, {L"", false}})
        EXPECT_EQ(table.IsLanguageListed(path.c_str(), lcid), listed) << lcid;
    table.SetLanguageFromFile(path.c_str(), L"1033", false);
    // With the file gone, an answer can come only from what the table remembers.
    std::filesystem::remove(path);
    EXPECT_TRUE(table.IsLanguageListed(path.c_str(), L"1033")) << "the file and language the table holds";
    // 1036 was listed a moment ago, but the table holds 1033, so this question needs the file and
    // fails with 526.
    const auto error = Raised([&] { table.IsLanguageListed(path.c_str(), L"1036"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetErrorCode(), 526);
}

// A read language file is kept for the process; a changed one is read again.
TEST(LanguageLoading, AChangedFileIsReadAgainAndAnUnchangedOneServesEveryTable)
{
    frametest::TempFolder temp;
    const std::string path = temp.File("Language.xml");
    WriteFile(path, WideToUtf8(kTwoLanguages));
    CLanguageSupportImpl first;
    first.SetLanguageFromFile(path.c_str(), L"1031", false);
    // A table of its own has loaded nothing yet, so its load is not skipped as a repeat and has to
    // obtain the texts.
    CLanguageSupportImpl second;
    second.SetLanguageFromFile(path.c_str(), L"1031", false);
    EXPECT_EQ(second.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Hochladen"));
    EXPECT_EQ(second.GetText(L"{device_setup}"), _bstr_t(L"Geräteeinstellung"));

    std::wstring changed = kTwoLanguages;
    // The nine characters of the old text become thirteen, so the new file also differs in size,
    // even if both writes carry the same time.
    changed.replace(changed.find(L"Hochladen"), 9, L"Neu hochladen");
    WriteFile(path, WideToUtf8(changed));
    CLanguageSupportImpl third;
    third.SetLanguageFromFile(path.c_str(), L"1031", false);
    EXPECT_EQ(third.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Neu hochladen"));

    std::filesystem::remove(path);
    CLanguageSupportImpl fourth;
    const auto error = Raised([&] { fourth.SetLanguageFromFile(path.c_str(), L"1031", false); });
    ASSERT_TRUE(error) << "a file gone is not served from what was read before";
    EXPECT_EQ(error->GetErrorCode(), 526);
}

TEST(LanguageLoading, FileErrorsCarryTheirCodeAndTheLoadersLocation)
{
    frametest::TempFolder temp;
    WriteFile(temp.File("broken.xml"), "<Texts><languages></Texts>");
    WriteFile(temp.File("good.xml"), WideToUtf8(kTwoLanguages));
    struct Case {
        std::string path;
        const wchar_t* lcid;
        WORD code;
    };
    // A missing file and a malformed one share 526; a readable file without the wanted language
    // gives 520.
    const Case cases[] = {
        {temp.File("missing.xml"), L"1033", 526},
        {temp.File("broken.xml"), L"1033", 526},
        {temp.File("good.xml"), L"1040", 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CLanguageSupportImpl table;
        // Although keep is false, this text has to outlast the failed load: the table is emptied
        // only once the new texts are at hand.
        table.SetText(L"KEPT", L"kept");
        const auto error = Raised([&] { table.SetLanguageFromFile(c.path.c_str(), c.lcid, false); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), c.code);
        EXPECT_THAT(error->GetLocation().str(), StartsWith(L"CLanguageSupportImpl::SetLanguageFromFile ("));
        EXPECT_EQ(table.GetText(L"KEPT"), _bstr_t(L"kept"));
        EXPECT_EQ(table.GetLanguage(), _bstr_t(L""));
    }
}

// ---- packed language files

TEST(PackedLanguageFiles, RecordsUpToTheEndOfTheFile)
{
    frametest::TempFolder temp;
    const std::string path = temp.File("de.lng");
    // The last text is one character outside the basic plane, stored as two UTF-16 units, so its
    // length field is 2. A reader that counted characters would stop in the middle of it.
    WriteFile(path, PackedFile(1031).Record(L"UPLOAD_SERVICE_PROGRESS", L"Hochladen").Record(L"\u00c4", L"\U0001F600").Bytes());
    CLanguageSupportImpl table;
    table.SetText(L"OLD", L"old");
    table.SetLanguageFromBinaryFile(path.c_str(), false);
    EXPECT_EQ(table.GetLanguage(), _bstr_t(L"1031"));
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Hochladen"));
    EXPECT_EQ(table.GetText(L"\u00c4"), _bstr_t(L"\U0001F600"));  // the last record ends with the file
    EXPECT_FALSE(table.HasText(L"OLD"));

    // The same path again does nothing.
    WriteFile(path, PackedFile(1033).Record(L"UPLOAD_SERVICE_PROGRESS", L"Uploading").Bytes());
    // The file now says 1033, but this loader is given no language to compare, so the path alone
    // decides that the load is skipped.
    table.SetLanguageFromBinaryFile(path.c_str(), false);
    EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Hochladen"));
}

TEST(PackedLanguageFiles, ATruncatedFileLoadsTheRecordsBeforeTheCut)
{
    const std::string whole = PackedFile(1033).Record(L"A", L"alpha").Record(L"B", L"beta").Bytes();
    // Four bytes of LCID, eight for the key A and sixteen for alpha (length 4, text 10, terminator
    // 2) make 28. The whole file has 50 bytes, so the cuts run from 28, right after the first
    // record, to 49, where only the last terminator byte is missing.
    const std::size_t firstRecordEnd = 4 + (4 + 2 + 2) + (4 + 10 + 2);
    frametest::TempFolder temp;
    for (std::size_t cut = firstRecordEnd; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string path = temp.File("cut" + std::to_string(cut));
        WriteFile(path, whole.substr(0, cut));
        CLanguageSupportImpl table;
        table.SetLanguageFromBinaryFile(path.c_str(), false);
        EXPECT_EQ(table.GetText(L"A"), _bstr_t(L"alpha"));
        // The second record counts only when complete; even a cut inside its terminator drops it,
        // and no error is raised.
        EXPECT_FALSE(table.HasText(L"B"));
    }
}

TEST(PackedLanguageFiles, TextsEndAtTheirFirstNul)
{
    frametest::TempFolder temp;
    const std::string path = temp.File("nul.lng");
    // The explicit sizes 8 and 9 keep the characters after the embedded NUL, which a plain literal
    // would lose. The stored lengths cover them too, so the records are well formed and the loader
    // itself has to end the text at the NUL.
    WriteFile(path, PackedFile(1033).String(std::wstring(L"KEY\0junk", 8)).String(std::wstring(L"text\0more", 9)).Bytes());
    CLanguageSupportImpl table;
    table.SetLanguageFromBinaryFile(path.c_str(), false);
    EXPECT_EQ(table.GetText(L"KEY"), _bstr_t(L"text"));
}

TEST(PackedLanguageFiles, AMalformedFileIsRefusedBeforeTheTableIsTouched)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case has bytes after the faulty place, so it is not simply a file cut short, which
    // would load without error. INT32_MIN is there because doubling it to a byte count in 32 bits
    // wraps to 0 and would look like an empty text. In the first case a good record comes before
    // the bad one, and it must not be loaded either.
    const Case cases[] = {
        {"negative key length", PackedFile(1031).Record(L"A", L"a").Int32(-1).Raw(std::string(16, 'x')).Bytes()},
        {"negative text length", PackedFile(1031).String(L"A").Int32(-5).Raw(std::string(16, 'x')).Bytes()},
        {"huge negative length", PackedFile(1031).Int32(INT32_MIN).Raw(std::string(16, 'x')).Bytes()},
        {"key without terminator", PackedFile(1031).Int32(1).Raw(std::string("A\0B\0", 4)).String(L"text").Bytes()},
        {"text without terminator", PackedFile(1031).String(L"K").Int32(2).Raw(std::string("t\0e\0xx", 6)).Int32(0).Bytes()},
    };
    frametest::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = temp.File("bad.lng");
        WriteFile(path, c.bytes);
        CLanguageSupportImpl table;
        table.SetLanguageFromString(kTwoLanguages, L"1033", false);
        const auto error = Raised([&] { table.SetLanguageFromBinaryFile(path.c_str(), false); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), 581);
        EXPECT_THAT(error->GetLocation().str(), StartsWith(L"CLanguageSupportImpl::SetLanguageFromBinaryFile ("));
        // The location has a line for each function the error passed through, the outer loader
        // first and the inner SetLanguage after a line break.
        EXPECT_THAT(error->GetLocation().str(), HasSubstr(L"\nCLanguageSupportImpl::SetLanguage ("));
        EXPECT_EQ(table.GetLanguage(), _bstr_t(L"1033"));
        EXPECT_EQ(table.GetText(L"UPLOAD_SERVICE_PROGRESS"), _bstr_t(L"Uploading"));
    }
}

TEST(PackedLanguageFiles, FilesThatCannotBeUsed)
{
    frametest::TempFolder temp;
    // Half of the four LCID bytes, so the file ends before the language is known.
    WriteFile(temp.File("short.lng"), "\x07\x04");
    WriteFile(temp.File("lcid-only.lng"), PackedFile(1031).Bytes());
    {
        CLanguageSupportImpl table;
        table.SetText(L"KEPT", L"kept");
        table.SetLanguageFromBinaryFile(temp.File("short.lng").c_str(), true);  // loads nothing
        // The LCID is complete, but no record follows it. That is no error, and the table does not
        // take over the language either.
        table.SetLanguageFromBinaryFile(temp.File("lcid-only.lng").c_str(), true);
        EXPECT_EQ(table.GetText(L"KEPT"), _bstr_t(L"kept"));
        EXPECT_EQ(table.GetLanguage(), _bstr_t(L""));
    }
    {
        CLanguageSupportImpl table;
        const auto missing = Raised([&] { table.SetLanguageFromBinaryFile(temp.File("missing.lng").c_str(), false); });
        ASSERT_TRUE(missing);
        // Unlike the XML loader, which reports 526 for a missing file, this one passes on the
        // system's error number.
        EXPECT_EQ(missing->GetErrorCode(), 2);  // the open error's number: file not found
        EXPECT_EQ(missing->GetText(), _bstr_t(L""));
    }
    {
        // A sparse file of 4 GiB is refused before anything is read.
        const std::string huge = temp.File("huge.lng");
        WriteFile(huge, "");
        std::error_code error;
        // The size is 2^32, one more than 32 bits can hold; cut to 32 bits it would read as 0.
        // Where the file system cannot make such a file, the check is left out.
        std::filesystem::resize_file(huge, 0x100000000ull, error);
        if (!error) {
            CLanguageSupportImpl table;
            const auto tooLarge = Raised([&] { table.SetLanguageFromBinaryFile(huge.c_str(), false); });
            ASSERT_TRUE(tooLarge);
            EXPECT_EQ(tooLarge->GetErrorCode(), 515);
        }
    }
}

// ---- the process-wide table

TEST(ProcessLanguageTable, ErrorDescriptionsGoThroughTheTable)
{
    CLanguageSupport* table = GetLanguageSupport();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, GetLanguageSupport());
    // This table is shared by the whole process, so the test empties it before and after use; the
    // expected built-in descriptions depend on that.
    table->Clear();
    EXPECT_EQ(CBaseException(L"here", 513, L"").GetDescription(), _bstr_t(L"Invalid index"));
    table->SetText(L"ERROR_TEXT_513", L"Ungültiger Index");
    // 513 has a built-in description that the table's text replaces, while 600 has none and reads
    // "_not_found_" without the table.
    table->SetText(L"ERROR_TEXT_600", L"Sonderfall");
    EXPECT_EQ(CBaseException(L"here", 513, L"").GetDescription(), _bstr_t(L"Ungültiger Index"));
    EXPECT_EQ(CBaseException(L"here", 600, L"").GetDescription(), _bstr_t(L"Sonderfall"));
    // A description given as text is used as it is and not looked up.
    EXPECT_EQ(CBaseException(L"here", _bstr_t(L"own"), L"").GetDescription(), _bstr_t(L"own"));
    EXPECT_EQ(GetLanguageText(L"ERROR_TEXT_513"), _bstr_t(L"Ungültiger Index"));
    EXPECT_EQ(GetLanguageText(L"NOT_THERE"), _bstr_t(L"##NOT_THERE"));
    table->Clear();
    EXPECT_EQ(CBaseException(L"here", 600, L"").GetDescription(), _bstr_t(L"_not_found_"));
}

TEST(ProcessLanguageTable, LookupsRunWhileLanguagesSwitch)
{
    CLanguageSupportImpl table;
    table.SetLanguageFromString(kTwoLanguages, L"1033", false);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!stop) {
            // The key has a text in both languages and each switch keeps the old texts, so a
            // look-up may meet either one. The marker or a mixed text would mean that it saw a
            // table in the middle of a change.
            const std::wstring text = table.GetText(L"UPLOAD_SERVICE_PROGRESS").str();
            if (text != L"Uploading" && text != L"Hochladen") ++wrong;
        }
    });
    // Even rounds load German and odd ones English, so each call is a real switch, the first one
    // included, since the table starts in English.
    for (int i = 0; i < 200; ++i) table.SetLanguageFromString(kTwoLanguages, i % 2 ? L"1033" : L"1031", true);
    // Has to come before join, as the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
}
