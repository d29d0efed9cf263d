/*
 * Checks a store of named values and the bytes it writes to a stream. Saved and LoadInto hide the
 * stream handling, so the tests compare and feed plain byte vectors. Those bytes start with a
 * 4-byte count, followed by a name, a 2-byte type and a value for each entry. The tests also
 * follow the modified flag: setting an entry raises it, a successful load clears it, and a save
 * leaves it for the caller to clear. Refused values and failed loads must leave the store as it
 * was.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "PersistenceFixtures.h"
#include "dtm/core/Repository.h"
#include "dtm/core/StreamWrapper.h"
#include "tests/dtm/ExceptionTestSupport.h"

using namespace persist_test;
using dtmtest::ComErrorOf;
using dtmtest::Raised;

namespace {

// Each call saves into a new empty stream, so the result holds this save alone. Some tests drop
// the bytes and call it only because a save has to happen.
Bytes Saved(CRepository& repository)
{
    ComPtr<IStream> stream = EmptyStream();
    CStreamWrapper wrapper(stream.get());
    repository.Save(wrapper);
    return BytesOf(stream.get());
}

// Errors raised by Load pass through to the caller, which the tests of damaged streams rely on.
void LoadInto(CRepository& repository, const Bytes& bytes)
{
    ComPtr<IStream> stream = StreamOf(bytes);
    CStreamWrapper wrapper(stream.get());
    repository.Load(wrapper);
}

// Turns wide text into the UTF-16 units that the stream holds, for building expected bytes.
std::u16string U16(const std::wstring& text)
{
    std::u16string units;
    for (wchar_t c : text) {
        if (c > 0xFFFF) {
            // A character above 0xFFFF becomes two surrogates. For U+1F600 the rest is 0xF600: its
            // upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

}  // namespace

// ---- Entries ---------------------------------------------------------------------------------

TEST(RepositoryEntries, StoresCopiesAndReplacesByName)
{
    CRepository repository;
    repository.SetItem(L"a", _variant_t(L"first"));
    repository.SetItem(L"a", _variant_t(L"second"));
    repository.SetItem(L"b", _variant_t(5L));
    // Three calls leave two entries, because the second call replaced the value of "a".
    EXPECT_EQ(repository.GetCount(), 2u);
    EXPECT_EQ(repository.GetItem(L"a").str(), L"second");
    EXPECT_EQ(static_cast<long>(repository.GetItem(L"b")), 5);
}

TEST(RepositoryEntries, AMissingNameRaisesItemNotFound)
{
    CRepository repository;
    // The stored name differs from the requested one in a single character, so a near match must
    // not count as found.
    repository.SetItem(L"ChannelProperty::CH1::tag", _variant_t(L"x"));
    try {
        repository.GetItem(L"ChannelProperty::CH2::tag");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CRepository: Item not found");
    }
}

TEST(RepositoryEntries, ValuesTheStreamCannotHoldAreRefusedAndNothingChanges)
{
    ComPtr<IStream> object = EmptyStream();
    CRepository repository;
    // A new repository starts out modified, so the flag is cleared first. Otherwise the last check
    // could not show that a refused SetItem leaves it alone.
    repository.ClearModified();
    struct Case {
        const char* name;
        _variant_t value;
        HRESULT error;
    } cases[] = {
        {"object reference", _variant_t(static_cast<IUnknown*>(object.get())), DISP_E_BADVARTYPE},
        {"value without text", Typed(VT_NULL, 0), DISP_E_TYPEMISMATCH},
        {"value that cannot be copied", Typed(6 /* currency */, 0), DISP_E_BADVARTYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComErrorOf([&] { repository.SetItem(L"x", c.value); }), c.error);
    }
    EXPECT_EQ(repository.GetCount(), 0u);
    EXPECT_FALSE(repository.IsModified());
}

TEST(RepositoryEntries, ModifiedFlag)
{
    CRepository repository;
    EXPECT_TRUE(repository.IsModified());  // a new repository is written by the first publish
    repository.ClearModified();
    repository.SetItem(L"a", _variant_t(1L));
    EXPECT_TRUE(repository.IsModified());
    // The bytes are of no interest here, only the effect of the save on the flag.
    Saved(repository);
    EXPECT_TRUE(repository.IsModified());  // saving leaves the flag to the caller
}

// ---- Stream form ---------------------------------------------------------------------------

TEST(RepositoryStream, EntriesAreWrittenInTheOrderOfTheirUtf16Units)
{
    // Each case inserts the names in another order than the expected one, so writing them in
    // insertion order would fail.
    struct Case {
        const char* name;
        std::vector<std::wstring> inserted;
        std::vector<std::wstring> written;
    } cases[] = {
        {"prefix first", {L"ab", L"a", L"b"}, {L"a", L"ab", L"b"}},
        {"upper case before lower case", {L"b", L"B", L"a"}, {L"B", L"a", L"b"}},
        // U+1F600 is written as the surrogates D83D DE00, which come before U+E000.
        {"surrogates before the private use area", {L"\uE000", L"\U0001F600", L"\u00FF"},
         {L"\u00FF", L"\U0001F600", L"\uE000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRepository repository;
        for (const std::wstring& name : c.inserted) repository.SetItem(name, _variant_t(1L));
        // The expected bytes are the count and then, for each name, its text, type 3 for a 4-byte
        // integer and the value 1.
        Bytes expected = Dword(c.written.size());
        for (const std::wstring& name : c.written)
            expected = Concat({expected, Text(U16(name)), Word(3), Dword(1)});
        EXPECT_EQ(Saved(repository), expected);
    }
}

TEST(RepositoryStream, BytesOfSingleEntries)
{
    // Numbers are little-endian and lengths count bytes. The name "a" has length 2, without a
    // terminator, while the text value "ab" has length 6: two characters and a terminating zero of
    // two bytes each.
    struct Case {
        const char* name;
        const wchar_t* entry;
        _variant_t value;
        Bytes bytes;
    } cases[] = {
        {"4-byte integer", L"a", _variant_t(7L), {2, 0, 0, 0, 0x61, 0, 3, 0, 7, 0, 0, 0}},
        {"text", L"x", _variant_t(L"ab"), {2, 0, 0, 0, 0x78, 0, 8, 0, 6, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRepository repository;
        repository.SetItem(c.entry, c.value);
        EXPECT_EQ(Saved(repository), Concat({Dword(1), c.bytes}));
    }
    CRepository empty;
    // An empty repository still writes its count.
    EXPECT_EQ(Saved(empty), Dword(0));
}

TEST(RepositoryStream, LoadReplacesEqualNamesKeepsTheOthersAndClearsTheFlag)
{
    CRepository repository;
    repository.SetItem(L"a", _variant_t(L"old"));
    repository.SetItem(L"b", _variant_t(L"kept"));
    // The stream holds only "a", and as an integer, so the replacement changes the type along with
    // the value.
    LoadInto(repository, Concat({Dword(1), Text(u"a"), Word(3), Dword(7)}));
    EXPECT_EQ(static_cast<long>(repository.GetItem(L"a")), 7);
    EXPECT_EQ(repository.GetItem(L"b").str(), L"kept");
    EXPECT_FALSE(repository.IsModified());
}

TEST(RepositoryStream, FixtureRoundTrip)
{
    CRepository repository;
    LoadInto(repository, FixtureRepository());
    EXPECT_EQ(repository.GetItem(kTagNameW).str(), L"TT-101");
    EXPECT_EQ(static_cast<long>(repository.GetItem(kProtectedNameW)), kProtectedValue);
    // Saving gives back the loaded bytes exactly, which also requires the fixture's entries to
    // stand in the written order.
    EXPECT_EQ(Saved(repository), FixtureRepository());
}

TEST(RepositoryStream, AFailedLoadChangesNothing)
{
    const Bytes full = FixtureRepository();
    // Tries every cut of the fixture from no bytes up to one byte short. The full length is left
    // out because it loads.
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        CRepository repository;
        // The fixture contains this name too, so a load that stored entries as it read them would
        // overwrite "before" in the longer cuts.
        repository.SetItem(kTagNameW, _variant_t(L"before"));
        bool raised = false;
        try {
            LoadInto(repository, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        } catch (...) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        EXPECT_EQ(repository.GetCount(), 1u);
        EXPECT_EQ(repository.GetItem(kTagNameW).str(), L"before");
        // The flag is still up from the start; only a completed load may clear it.
        EXPECT_TRUE(repository.IsModified());
    }
}

TEST(RepositoryStream, ACountBeyondTheStreamIsRefusedBeforeReading)
{
    CRepository repository;
    // The count claims 0x10000000 entries while bytes for a single one follow. That entry is
    // complete, so the count alone causes the refusal, and the entry must not be kept.
    auto error = Raised([&] { LoadInto(repository, Concat({Dword(0x10000000), Text(u"a"), Word(3), Dword(7)})); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetErrorCode(), 522);
    EXPECT_EQ(repository.GetCount(), 0u);
}

TEST(RepositoryStream, ObjectReferencesInTheStreamAreRefused)
{
    CRepository repository;
    // Type 13 marks an object reference. SetItem refuses such values, and a stream must not bring
    // them in either.
    auto error = Raised([&] { LoadInto(repository, Concat({Dword(1), Text(u"o"), Word(13), Bytes(16, 0)})); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetErrorCode(), 522);
    EXPECT_EQ(repository.GetCount(), 0u);
}

TEST(RepositoryStream, AnEntrySetAfterTheSaveKeepsTheRepositoryModified)
{
    CRepository repository;
    repository.SetItem(L"a", _variant_t(1L));
    Saved(repository);
    // This entry is not part of the save above, so clearing the flag now would lose track of it.
    // ClearModifiedIfSaved has to notice the change.
    repository.SetItem(L"b", _variant_t(2L));  // while the rest of the image is written
    repository.ClearModifiedIfSaved();
    EXPECT_TRUE(repository.IsModified());
    // The second save includes "b" and nothing is set after it, so now the flag may go.
    Saved(repository);
    repository.ClearModifiedIfSaved();
    EXPECT_FALSE(repository.IsModified());
}
