/*
 * Pins down how CStringUtilities compares, searches and cuts texts, and how it stores them in a
 * stream as a four-byte little-endian byte count followed by UTF-16 units. Most tests run a table
 * of cases and convert results with W before comparing them. The stream tests prepare a memory
 * stream or a TrickleStream, pass it to ReadFromStream or WriteToStream, and check the bytes, the
 * text or the exact error message. A stream's position carries over from one call to the next, so
 * a test has to rewind before it reads the same bytes again.
 */
#include "dtm/runtime/text/StringUtilities.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/com/ComObject.h"

namespace {

// Makes the comparisons work on content. A null _bstr_t comes out as an empty text, so these tests
// do not tell the two apart.
std::wstring W(const _bstr_t& text) { return text.str(); }

// ---- Comparing and searching ---------------------------------------------------------------

TEST(StringCompare, CaseAndLengthRules)
{
    // A null text equals an empty one in either mode, and ignoring case does not excuse a
    // difference in length.
    struct Case {
        _bstr_t a, b;
        bool ignoreCase;
        bool equal;
    } cases[] = {
        {L"abc", L"ABC", false, false},
        {L"abc", L"ABC", true, true},
        {L"abc", L"abc", false, true},
        {L"abc", L"abcd", true, false},
        {L"", _bstr_t(), false, true},
        {_bstr_t(), _bstr_t(), true, true},
        {L"a", L"", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStringUtilities::Compare(c.a, c.b, c.ignoreCase), c.equal) << W(c.a) << " / " << W(c.b);
}

TEST(StringSearch, PrefixSuffixAndContainment)
{
    // The first "aa" in "aaa" starts at 0 but the suffix starts at 1, so looking only at the first
    // occurrence would give the wrong answer.
    EXPECT_TRUE(CStringUtilities::EndsWith(L"aaa", L"aa"));
    EXPECT_FALSE(CStringUtilities::EndsWith(L"SCHEMA.XML", L".xml"));
    EXPECT_TRUE(CStringUtilities::EndsWith(L"anything", L""));
    EXPECT_TRUE(CStringUtilities::EndsWith(L"", L""));
    EXPECT_FALSE(CStringUtilities::EndsWith(L"a", L"ba"));
    EXPECT_TRUE(CStringUtilities::StartsWith(L"x-schema:DTM", L"x-schema:"));
    EXPECT_FALSE(CStringUtilities::StartsWith(L"x-", L"x-schema:"));
    EXPECT_TRUE(CStringUtilities::Contains(L"a.b.c", L".b."));
    EXPECT_FALSE(CStringUtilities::Contains(L"a.b.c", L"d"));
    EXPECT_TRUE(CStringUtilities::Contains(L"abc", L""));
}

TEST(StringSearch, ReadsOnlyUpToTheFirstNul)
{
    // The explicit length of 5 keeps the NUL and the "cd" behind it in the text; without it the
    // literal would end at "ab" and the test would prove nothing.
    _bstr_t withNul(std::wstring(L"ab\0cd", 5));
    EXPECT_FALSE(CStringUtilities::Contains(withNul, L"cd"));
    EXPECT_TRUE(CStringUtilities::EndsWith(withNul, L"ab"));
    EXPECT_EQ(W(CStringUtilities::TrimRight(withNul)), L"ab");
}

TEST(StringSearch, ToLowerLowersLettersBeyondAscii)
{
    EXPECT_EQ(W(CStringUtilities::ToLower(L"Schema.XML \u00C4\u00D6")), L"schema.xml \u00E4\u00F6");
    EXPECT_EQ(W(CStringUtilities::ToLower(_bstr_t())), L"");
}

// ---- Cutting --------------------------------------------------------------------------------

TEST(StringCut, TrimRemovesOnlyTheFourBlanks)
{
    // The blanks are space, tab, carriage return and line feed. Blanks inside the text stay, and a
    // text of nothing but blanks becomes empty.
    struct Case {
        const wchar_t* text;
        const wchar_t* left;
        const wchar_t* right;
        const wchar_t* both;
    } cases[] = {
        {L" \t x \r\n", L"x \r\n", L" \t x", L"x"},
        {L"   ", L"", L"", L""},
        {L"", L"", L"", L""},
        {L"\vx\v", L"\vx\v", L"\vx\v", L"\vx\v"},  // vertical tab is not a blank
        {L"a b", L"a b", L"a b", L"a b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(W(CStringUtilities::TrimLeft(c.text)), c.left) << W(c.text);
        EXPECT_EQ(W(CStringUtilities::TrimRight(c.text)), c.right) << W(c.text);
        EXPECT_EQ(W(CStringUtilities::Trim(c.text)), c.both) << W(c.text);
    }
}

TEST(StringCut, AfterLastAndBeforeFirst)
{
    EXPECT_EQ(W(CStringUtilities::AfterLast(L"a.b.c", L".")), L"c");
    EXPECT_EQ(W(CStringUtilities::BeforeFirst(L"a.b.c", L".")), L"a");
    EXPECT_EQ(W(CStringUtilities::AfterLast(L"abc", L".")), L"abc");
    EXPECT_EQ(W(CStringUtilities::BeforeFirst(L"abc", L".")), L"abc");
    // The second argument is a set of characters, not a separator string: the cut falls at the
    // last of either slash, and in the next line at the first of ';' or '='. If none occurs, the
    // whole text comes back.
    EXPECT_EQ(W(CStringUtilities::AfterLast(L"dir/sub\\file.xml", L"/\\")), L"file.xml");
    EXPECT_EQ(W(CStringUtilities::BeforeFirst(L"key=value;x", L";=")), L"key");
    EXPECT_EQ(W(CStringUtilities::AfterLast(L"ends.", L".")), L"");
}

TEST(StringCut, MidNeedsTheWholeRange)
{
    EXPECT_EQ(W(CStringUtilities::Mid(L"ABCDEF", 4, 2)), L"EF");
    // 4 + 3 = 7 exceeds the length of 6, and the result is empty, not shortened to "EF".
    EXPECT_EQ(W(CStringUtilities::Mid(L"ABCDEF", 4, 3)), L"");
    EXPECT_EQ(W(CStringUtilities::Mid(L"ABCDEF", 0, 6)), L"ABCDEF");
    EXPECT_EQ(W(CStringUtilities::Mid(L"ABCDEF", 6, 0)), L"");
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would pass a plain check of the sum against the
    // length.
    EXPECT_EQ(W(CStringUtilities::Mid(L"ABCDEF", 0xFFFFFFFFu, 2)), L"");
}

TEST(StringCut, ReplaceFirst)
{
    EXPECT_EQ(W(CStringUtilities::ReplaceFirst(L"HRESULT={0} {0}", L"{0}", L"-5")), L"HRESULT=-5 {0}");
    EXPECT_EQ(W(CStringUtilities::ReplaceFirst(L"abc", L"x", L"y")), L"abc");
    // An empty pattern matches at position 0, so the replacement is put in front.
    EXPECT_EQ(W(CStringUtilities::ReplaceFirst(L"abc", L"", L">")), L">abc");
    EXPECT_EQ(W(CStringUtilities::ReplaceFirst(L"aaa", L"aa", L"b")), L"ba");
}

// ---- Stream form ----------------------------------------------------------------------------

ComPtr<IStream> StreamOf(const std::vector<BYTE>& bytes)
{
    ComPtr<IStream> stream;
    CreateMemoryStream(&stream);
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    // Writing leaves the position at the end; without the rewind the code under test would find
    // nothing to read.
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    return stream;
}

std::vector<BYTE> BytesOf(IStream* stream)
{
    // STATFLAG_NONAME leaves the name out of the result, so there is no string to free afterwards.
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    // Reads from the start whatever the position was, and leaves it at the end. Callers that go on
    // reading must rewind first.
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    if (!bytes.empty()) stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    return bytes;
}

std::string ErrorOf(IStream* stream)
{
    try {
        CStringUtilities::ReadFromStream(stream);
    } catch (const std::exception& e) {
        return e.what();
    }
    // A call that unexpectedly succeeds thus shows up as a mismatch with the expected message.
    return "no error";
}

TEST(StringStreamForm, WritesCountAndUtf16Units)
{
    // The count is in bytes, not characters: "AB" is two units and so 4. U+1F600 lies beyond 16
    // bits and becomes the units D83D and DE00, again 4 bytes, stored low byte first.
    struct Case {
        _bstr_t text;
        std::vector<BYTE> bytes;
    } cases[] = {
        {L"AB", {4, 0, 0, 0, 0x41, 0, 0x42, 0}},
        {L"", {0, 0, 0, 0}},
        {_bstr_t(), {0, 0, 0, 0}},
        {L"\u00E4", {2, 0, 0, 0, 0xE4, 0}},
        {L"\U0001F600", {4, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}},  // a surrogate pair
    };
    for (const Case& c : cases) {
        ComPtr<IStream> stream;
        CreateMemoryStream(&stream);
        CStringUtilities::WriteToStream(c.text, stream);
        EXPECT_EQ(BytesOf(stream), c.bytes) << W(c.text);
        stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(W(CStringUtilities::ReadFromStream(stream)), W(c.text));
    }
}

TEST(StringStreamForm, ReadsConsecutiveTextsAndAnOddCount)
{
    // Three texts back to back, starting at bytes 0, 8 and 15. Each read must stop right behind
    // its own text; had the odd byte 0x44 been left over, the third count would be read from the
    // wrong place.
    ComPtr<IStream> stream = StreamOf({4, 0, 0, 0, 0x41, 0, 0x42, 0, 3, 0, 0, 0, 0x43, 0, 0x44, 2, 0, 0, 0, 0x45, 0});
    EXPECT_EQ(W(CStringUtilities::ReadFromStream(stream)), L"AB");
    EXPECT_EQ(W(CStringUtilities::ReadFromStream(stream)), L"C");  // the odd byte is consumed, not decoded
    EXPECT_EQ(W(CStringUtilities::ReadFromStream(stream)), L"E");
}

TEST(StringStreamForm, ShortAndCraftedStreamsFailWithoutAllocating)
{
    // A missing or cut-off count is a failed read, with S_FALSE (1) as the result. A count larger
    // than what remains, such as 6 with 2 bytes left, is refused as out of range before the text
    // is read.
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        const char* error;
    } cases[] = {
        {"empty stream", {}, "CStringUtilities::ReadFromStream: Failed reading from stream. HRESULT=1"},
        {"short count", {4, 0}, "CStringUtilities::ReadFromStream: Failed reading from stream. HRESULT=1"},
        {"short text", {6, 0, 0, 0, 0x41, 0}, "CStringUtilities::ReadFromStream: Byte count out of range. Count=6"},
        {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0},
         "CStringUtilities::ReadFromStream: Byte count out of range. Count=4294967295"},
    };
    for (const Case& c : cases) {
        ComPtr<IStream> stream = StreamOf(c.bytes);
        EXPECT_EQ(ErrorOf(stream), c.error) << c.name;
    }
}

TEST(StringStreamForm, LimitOfTheCaller)
{
    ComPtr<IStream> stream = StreamOf({4, 0, 0, 0, 0x41, 0, 0x42, 0});
    // The optional second argument caps the byte count: 4 is over a limit of 2, while a limit of
    // exactly 4 lets it pass.
    EXPECT_THROW(CStringUtilities::ReadFromStream(stream, 2), std::runtime_error);
    // The failed call has already consumed the count, so the stream must go back to its start.
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(W(CStringUtilities::ReadFromStream(stream, 4)), L"AB");
}

// A stream that cannot tell its size and delivers fewer bytes than asked for.
class TrickleStream : public ComObject<TrickleStream, IStream> {
public:
    TrickleStream(std::vector<BYTE> bytes, HRESULT writeResult) : bytes_(std::move(bytes)), writeResult_(writeResult) {}
    HRESULT Read(void* buffer, ULONG cb, ULONG* read) override
    {
        // Never hands out more than is left; at the end this is 0 bytes, still with S_OK.
        ULONG n = static_cast<ULONG>(std::min<std::size_t>(cb, bytes_.size() - position_));
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, static_cast<BYTE*>(buffer));
        position_ += n;
        if (read) *read = n;
        return S_OK;  // a short read reported as success
    }
    HRESULT Write(const void*, ULONG cb, ULONG* written) override
    {
        // On success only half of the bytes are claimed as written, so a writer that looks at the
        // result alone would miss the loss.
        if (written) *written = writeResult_ == S_OK ? cb / 2 : 0;
        return writeResult_;
    }
    // With Seek and Stat both refused, a reader cannot learn how many bytes remain.
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::vector<BYTE> bytes_;
    std::size_t position_ = 0;
    HRESULT writeResult_;
};

ComPtr<IStream> Trickle(std::vector<BYTE> bytes, HRESULT writeResult = S_OK)
{
    ComPtr<IStream> stream;
    TrickleStream::CreateInstance(&stream, std::move(bytes), writeResult);
    return stream;
}

TEST(StringStreamForm, UnsizedStreamWithAHugeCountFailsOnTheShortRead)
{
    // The count reads as 0x7FFFFFFE, about two billion, with 4 bytes behind it. As the size is
    // unknown, it cannot be refused as out of range; the shortfall must be noticed from the number
    // of bytes read, since the stream reports S_OK.
    auto stream = Trickle({0xFE, 0xFF, 0xFF, 0x7F, 0x41, 0, 0x42, 0});
    EXPECT_EQ(ErrorOf(stream.get()), "CStringUtilities::ReadFromStream: Failed reading from stream. HRESULT=1");
}

TEST(StringStreamForm, WriteFailuresNameTheResult)
{
    struct Case {
        HRESULT result;
        const char* error;
    } cases[] = {
        {STG_E_ACCESSDENIED, "CStringUtilities::WriteToStream: Failed writing to stream. HRESULT=-2147287035"},
        {S_OK, "CStringUtilities::WriteToStream: Failed writing to stream. HRESULT=-2147286928"},  // short write
    };
    for (const Case& c : cases) {
        auto stream = Trickle({}, c.result);
        try {
            CStringUtilities::WriteToStream(L"AB", stream.get());
            // Without this line a write that threw nothing would let the test pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(StringStreamForm, NullStreamIsAnInvalidArgument)
{
    // std::invalid_argument is not a std::runtime_error, so handlers for the stream failures above
    // do not catch a null stream.
    EXPECT_THROW(CStringUtilities::WriteToStream(L"x", nullptr), std::invalid_argument);
    EXPECT_THROW(CStringUtilities::ReadFromStream(nullptr), std::invalid_argument);
}

}  // namespace
