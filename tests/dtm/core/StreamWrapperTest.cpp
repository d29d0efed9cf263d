/*
 * Exercises CStreamWrapper on memory streams and compares the bytes it writes, the values it reads
 * back, the positions it leaves and the errors it raises. Most tests walk a table of cases, with a
 * new wrapper per case and a trace that names the case on failure. Expected bytes are spelled out
 * by hand rather than taken from the writer, so a mistake shared by writer and reader still shows.
 * Failures come in two main kinds: the wrapper's own error with a numeric code and a text, and a
 * plain COM error compared by its HRESULT.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "StreamBytes.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/core/LogRecorder.h"
#include "dtm/core/StreamWrapper.h"
#include "platform/com/ComError.h"

using namespace persist_test;
using dtmtest::ComErrorOf;
using dtmtest::Raised;

namespace {

// The wrapper's error text is the result as a signed decimal number, so 0x80004005 is expected as
// -2147467259.
std::wstring HResultText(HRESULT hr) { return std::to_wstring(static_cast<long>(hr)); }

// Copies the representation instead of converting the number: 2.5 becomes 0x4004000000000000,
// which Typed can then store as a payload.
LONGLONG BitsOf(double value)
{
    LONGLONG bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

// Returns everything that one value produces on an empty stream, type code included.
Bytes Written(const VARIANT& value)
{
    ComPtr<IStream> stream = EmptyStream();
    CStreamWrapper(stream.get()).WriteVariant(value);
    return BytesOf(stream.get());
}

}  // namespace

// ---- 32-bit values, texts and the stream's failures ------------------------------------------

TEST(StreamWrapperPrimitives, DwordsAreLittleEndianAndTextsUseTheTextForm)
{
    ComPtr<IStream> stream = EmptyStream();
    CStreamWrapper writer(stream.get());
    writer.WriteDWORD(0x11223344);
    writer.WriteString(L"AB");
    // An empty text still takes four bytes, its zero count, so the reader below can tell that a
    // text is there.
    writer.WriteString(L"");
    EXPECT_EQ(BytesOf(stream.get()), Concat({{0x44, 0x33, 0x22, 0x11}, Text(u"AB"), Dword(0)}));

    SeekTo(stream.get(), 0);
    // The reads must follow the order of the writes, because nothing in these bytes marks where an
    // item starts or what type it has.
    CStreamWrapper reader(stream.get());
    EXPECT_EQ(reader.ReadDWORD(), 0x11223344u);
    EXPECT_EQ(reader.ReadString(), _bstr_t(L"AB"));
    EXPECT_EQ(reader.ReadString(), _bstr_t(L""));
}

// Pins down which error each method gives for a null stream. Most raise code 528, ReadVariant
// raises 522, and ResetSeekPointer and GetDataSizeInBytes raise a COM error with E_POINTER, so
// callers that tell these errors apart depend on the differences.
TEST(StreamWrapperPrimitives, WithoutAStreamEveryOperationRaises)
{
    struct Case {
        const char* name;
        std::function<void(CStreamWrapper&)> call;
        WORD code;  // 0: a _com_error E_POINTER instead
    } cases[] = {
        {"ReadDWORD", [](CStreamWrapper& w) { w.ReadDWORD(); }, 528},
        {"WriteDWORD", [](CStreamWrapper& w) { w.WriteDWORD(1); }, 528},
        {"ReadString", [](CStreamWrapper& w) { w.ReadString(); }, 528},
        {"WriteString", [](CStreamWrapper& w) { w.WriteString(L"x"); }, 528},
        {"StoreSeekPointer", [](CStreamWrapper& w) { w.StoreSeekPointer(); }, 528},
        {"RestoreSeekPointer", [](CStreamWrapper& w) { w.RestoreSeekPointer(); }, 528},
        {"FindInitialReadPosition", [](CStreamWrapper& w) { w.FindInitialReadPosition(); }, 528},
        {"ReadVariant", [](CStreamWrapper& w) { w.ReadVariant(); }, 522},
        {"WriteVariant", [](CStreamWrapper& w) { w.WriteVariant(_variant_t(1L)); }, 528},
        {"CopyTo", [](CStreamWrapper& w) { w.CopyTo(EmptyStream().get(), 1); }, 528},
        {"ResetSeekPointer", [](CStreamWrapper& w) { w.ResetSeekPointer(); }, 0},
        {"GetDataSizeInBytes", [](CStreamWrapper& w) { w.GetDataSizeInBytes(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStreamWrapper wrapper(nullptr);
        if (c.code == 0) {
            EXPECT_EQ(ComErrorOf([&] { c.call(wrapper); }), E_POINTER);
            continue;
        }
        auto error = Raised([&] { c.call(wrapper); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), c.code);
        // The location has to name a member of the wrapper, so that a logged error leads to the
        // operation that failed.
        EXPECT_NE(error->GetLocation().str().find(L"CStreamWrapper::"), std::wstring::npos);
    }
}

TEST(StreamWrapperPrimitives, StreamFailuresRaise522WithTheResult)
{
    // The result is what the stream answers and reported is what the wrapper makes of it. They
    // differ where a call succeeds but moves too few bytes: a short read becomes STG_E_READFAULT
    // and a half-taken write STG_E_MEDIUMFULL. ReadVariant also reports STG_E_READFAULT for a
    // denied read, while WriteVariant passes the stream's own result on.
    struct Case {
        const char* name;
        FaultStream::Operation failing;
        HRESULT result;
        std::function<void(CStreamWrapper&)> call;
        HRESULT reported;
    } cases[] = {
        {"read fails", FaultStream::kRead, STG_E_ACCESSDENIED, [](CStreamWrapper& w) { w.ReadDWORD(); },
         STG_E_ACCESSDENIED},
        {"read at the end", FaultStream::kRead, S_OK, [](CStreamWrapper& w) { w.ReadDWORD(); }, STG_E_READFAULT},
        {"write fails", FaultStream::kWrite, STG_E_MEDIUMFULL, [](CStreamWrapper& w) { w.WriteDWORD(1); },
         STG_E_MEDIUMFULL},
        {"write takes half", FaultStream::kWrite, S_FALSE, [](CStreamWrapper& w) { w.WriteDWORD(1); },
         STG_E_MEDIUMFULL},
        {"position", FaultStream::kSeek, STG_E_SEEKERROR, [](CStreamWrapper& w) { w.StoreSeekPointer(); },
         STG_E_SEEKERROR},
        {"restore", FaultStream::kSeek, STG_E_SEEKERROR, [](CStreamWrapper& w) { w.RestoreSeekPointer(); },
         STG_E_SEEKERROR},
        {"reset", FaultStream::kSeek, STG_E_SEEKERROR, [](CStreamWrapper& w) { w.ResetSeekPointer(); },
         STG_E_SEEKERROR},
        {"size", FaultStream::kSeek, STG_E_SEEKERROR, [](CStreamWrapper& w) { w.GetDataSizeInBytes(); },
         STG_E_SEEKERROR},
        {"initial position", FaultStream::kSeek, STG_E_SEEKERROR,
         [](CStreamWrapper& w) { w.FindInitialReadPosition(); }, STG_E_SEEKERROR},
        {"value read", FaultStream::kRead, STG_E_ACCESSDENIED, [](CStreamWrapper& w) { w.ReadVariant(); },
         STG_E_READFAULT},
        {"value write", FaultStream::kWrite, STG_E_ACCESSDENIED,
         [](CStreamWrapper& w) { w.WriteVariant(_variant_t(1L)); }, STG_E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty stream makes a working read short.
        auto stream = FaultStream::Create(c.failing == FaultStream::kRead && c.result == S_OK ? Bytes{1, 2} : Bytes{});
        // The case with S_OK arms nothing: the stream works, but its two bytes fall short of the
        // four that a DWORD needs.
        if (c.result != S_OK) stream->FailFrom(c.failing, 0, c.result);
        CStreamWrapper wrapper(stream.get());
        auto error = Raised([&] { c.call(wrapper); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), 522);
        EXPECT_EQ(error->GetText().str(), HResultText(c.reported));
    }
}

// Text errors arrive as std::runtime_error, not as the wrapper's error with code 522. The first
// text promises 200 bytes where only 6 follow. The second is sound in itself, but its 6 bytes
// exceed the limit of 4 given by the caller, which shows that the limit counts bytes and not
// characters.
TEST(StreamWrapperPrimitives, TextFailuresAreThoseOfTheTextForm)
{
    ComPtr<IStream> stream = StreamOf(Concat({Dword(200), Text(u"A")}));
    EXPECT_THROW(CStreamWrapper(stream.get()).ReadString(), std::runtime_error);
    SeekTo(stream.get(), 0);
    // The caller's bound: a text longer than expected is not read.
    EXPECT_THROW(CStreamWrapper(StreamOf(Text(u"ABC")).get()).ReadString(4), std::runtime_error);
}

// ---- Values --------------------------------------------------------------------------------

TEST(StreamWrapperValues, EveryTypeIsWrittenInItsFormAndReadBack)
{
    // The UTF-16 surrogate pair of U+1F600. The value text built from it has a count of 6: two
    // units of two bytes and the terminator.
    const std::u16string smiley = {0xD83D, 0xDE00};
    // Each row starts with the type code in two little-endian bytes, followed by the payload in
    // the width of its type; VT_I1 with -5 is the single byte 0xFB. Texts carry a count that
    // includes the terminator. A null text has count 0 and no terminator, an empty one has count
    // 2, and that difference is what lets a reader restore the null. An empty variant is written
    // like an empty text under type code 0.
    struct Case {
        const char* name;
        _variant_t value;
        Bytes bytes;
    } cases[] = {
        {"I1", Typed(VT_I1, -5 & 0xFF), {0x10, 0, 0xFB}},
        {"UI1", Typed(VT_UI1, 200), {0x11, 0, 0xC8}},
        {"I2", Typed(VT_I2, 0xFFFE), {0x02, 0, 0xFE, 0xFF}},
        {"BOOL", _variant_t(true), {0x0B, 0, 0xFF, 0xFF}},
        {"UI2", Typed(VT_UI2, 0xBEEF), {0x12, 0, 0xEF, 0xBE}},
        {"I4", _variant_t(7L), {0x03, 0, 7, 0, 0, 0}},
        {"R4", _variant_t(1.5f), {0x04, 0, 0, 0, 0xC0, 0x3F}},
        {"ERROR", Typed(VT_ERROR, 0x80004005), {0x0A, 0, 0x05, 0x40, 0x00, 0x80}},
        {"UI4", Typed(VT_UI4, 0xDEADBEEF), {0x13, 0, 0xEF, 0xBE, 0xAD, 0xDE}},
        {"INT", Typed(VT_INT, 0x7FFFFFFF), {0x16, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"UINT", Typed(VT_UINT, 1), {0x17, 0, 1, 0, 0, 0}},
        {"R8", _variant_t(1.0), {0x05, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"DATE", Typed(VT_DATE, BitsOf(2.5)), {0x07, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40}},
        {"I8", Typed(VT_I8, -1), Concat({{0x14, 0}, Bytes(8, 0xFF)})},
        {"UI8", Typed(VT_UI8, 0x0102030405060708), {0x15, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"text", _variant_t(L"ab"), {0x08, 0, 6, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0}},
        {"empty text", _variant_t(L""), {0x08, 0, 2, 0, 0, 0, 0, 0}},
        {"null text", Typed(VT_BSTR, 0), {0x08, 0, 0, 0, 0, 0}},
        {"text above U+FFFF", _variant_t(L"\U0001F600"), Concat({Word(8), ValueText(smiley)})},
        {"empty value as text", _variant_t(), {0x00, 0, 2, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.value), c.bytes);

        // Reading starts from the spelled-out bytes, so this half of the test does not depend on
        // the writer.
        ComPtr<IStream> stream = StreamOf(c.bytes);
        _variant_t back = CStreamWrapper(stream.get()).ReadVariant();
        // The reader has to stop exactly behind the value, or the next value in a stream would be
        // read from the wrong place.
        EXPECT_EQ(PositionOf(stream.get()), c.bytes.size());
        ASSERT_EQ(back.vt, c.value.vt);
        if (back.vt == VT_BSTR) {
            // Null and empty texts both have length 0, so the comparison of contents below cannot
            // tell them apart.
            EXPECT_EQ(back.bstrVal == nullptr, c.value.bstrVal == nullptr);
            EXPECT_EQ(std::wstring(back.bstrVal, SysStringLen(back.bstrVal)),
                      std::wstring(c.value.bstrVal, SysStringLen(c.value.bstrVal)));
        } else {
            // Writing the value again compares the payload bit for bit without a separate
            // comparison for each type.
            EXPECT_EQ(Written(back), c.bytes);
        }
    }
}

// Tests the upper limit from the accepted side; the next test takes the refused side.
TEST(StreamWrapperValues, TheLongestTextIsWrittenAndReadBack)
{
    // The limit includes the two bytes of the terminator, so they come off before the rest is
    // divided into two-byte units.
    const std::wstring longest((CStreamWrapper::kMaxValueTextBytes - 2) / 2, L'x');
    Bytes bytes = Written(_variant_t(longest));
    // Two bytes of type code and four of count precede the text.
    EXPECT_EQ(bytes.size(), 2 + 4 + CStreamWrapper::kMaxValueTextBytes);
    _variant_t back = CStreamWrapper(StreamOf(bytes).get()).ReadVariant();
    EXPECT_EQ(back.str(), longest);
}

// A value is checked as a whole before the first byte goes out, so a refused value cannot leave a
// lone type code in the stream. Types without a stored form give DISP_E_BADVARTYPE, VT_NULL gives
// DISP_E_TYPEMISMATCH because it has no text, and oversized texts give STG_E_MEDIUMFULL.
TEST(StreamWrapperValues, ValuesTheFormCannotHoldAreRefusedBeforeAnythingIsWritten)
{
    ComPtr<IStream> object = EmptyStream();
    // The first long text fills the limit with characters alone, so its terminator goes two bytes
    // over. The second has 300000 characters that need two UTF-16 units each, 1200000 bytes in
    // all, so its size has to be judged in encoded bytes and not in characters.
    struct Case {
        const char* name;
        _variant_t value;
        HRESULT reported;
    } cases[] = {
        {"object", _variant_t(static_cast<IUnknown*>(object.get())), DISP_E_BADVARTYPE},
        {"null object", Typed(VT_UNKNOWN, 0), DISP_E_BADVARTYPE},
        {"dispatch", Typed(VT_DISPATCH, 0), DISP_E_BADVARTYPE},
        {"null value (no text)", Typed(VT_NULL, 0), DISP_E_TYPEMISMATCH},
        {"text too long to read back", _variant_t(std::wstring(CStreamWrapper::kMaxValueTextBytes / 2, L'x')),
         STG_E_MEDIUMFULL},
        {"long text of surrogate pairs", _variant_t(std::wstring(300000, L'\U0001F600')), STG_E_MEDIUMFULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IStream> stream = EmptyStream();
        auto error = Raised([&] { CStreamWrapper(stream.get()).WriteVariant(c.value); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), 522);
        EXPECT_EQ(error->GetText().str(), HResultText(c.reported));
        EXPECT_TRUE(BytesOf(stream.get()).empty());
        // The static check must give the same answer as the write, so that a caller can rely on it
        // before it has a stream.
        EXPECT_EQ(CStreamWrapper::CheckStorable(c.value), c.reported);
    }
}

TEST(StreamWrapperValues, AValueThatCannotBeCopiedRaisesTheCopysError)
{
    ComPtr<IStream> stream = EmptyStream();
    // Typed sets the type code directly and so can build a currency value. The failure surfaces as
    // a COM error with DISP_E_BADVARTYPE, not as the wrapper's error with code 522.
    EXPECT_EQ(ComErrorOf([&] { CStreamWrapper(stream.get()).WriteVariant(Typed(6 /* currency */, 1)); }),
              DISP_E_BADVARTYPE);
    EXPECT_TRUE(BytesOf(stream.get()).empty());
}

// The position after a failure is part of the expected behaviour. Object references are refused
// right after the type code, at 2, without touching their payload. A text that fails goes back to
// its count, also at 2. Short fixed data stays consumed: a type code cut to one byte ends at 1,
// and a 32-bit value cut to two bytes ends at 4.
TEST(StreamWrapperValues, CraftedValuesAreRefusedAndATextReadFailsBackToItsStart)
{
    // The last three rows are refused only after their payload has been read. For type code 14 and
    // for 0x4003 that is a text, 2 + 4 + 4 = 10 bytes; for currency it is a fixed eight bytes, 2 +
    // 8 = 10. The count 1048578 is one unit above 1 MiB and has all its bytes present, so the
    // limit alone refuses it.
    struct Case {
        const char* name;
        Bytes bytes;
        HRESULT reported;
        ULONGLONG positionAfter;
    } cases[] = {
        {"object reference", Concat({Word(13), Bytes(16, 0)}), DISP_E_BADVARTYPE, 2},
        {"dispatch reference", Concat({Word(9), Bytes(16, 0x11)}), DISP_E_BADVARTYPE, 2},
        {"text count 1", Concat({Word(8), Dword(1), {0x41}}), STG_E_INVALIDPARAMETER, 2},
        {"odd text count", Concat({Word(8), Dword(3), {0x41, 0, 0}}), STG_E_INVALIDPARAMETER, 2},
        {"text count above 1 MiB", Concat({Word(8), Dword(1048578), Bytes(1048578, 0)}), STG_E_INVALIDPARAMETER, 2},
        {"text count beyond the stream", Concat({Word(8), Dword(10), {0x61, 0, 0, 0}}), STG_E_INVALIDPARAMETER, 2},
        {"text without terminator", Concat({Word(8), Dword(4), {0x61, 0, 0x62, 0}}), STG_E_INVALIDPARAMETER, 2},
        {"short text count", Concat({Word(8), {2, 0}}), STG_E_READFAULT, 2},
        {"short type code", {0x08}, STG_E_READFAULT, 1},
        {"short fixed value", Concat({Word(3), {7, 0}}), STG_E_READFAULT, 4},
        {"type without values here", Concat({Word(14), ValueText(u"1")}), DISP_E_BADVARTYPE, 10},
        {"currency", Concat({Word(6), Bytes(8, 0)}), DISP_E_BADVARTYPE, 10},
        {"reference flag", Concat({Word(0x4003), ValueText(u"7")}), DISP_E_BADVARTYPE, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IStream> stream = StreamOf(c.bytes);
        auto error = Raised([&] { CStreamWrapper(stream.get()).ReadVariant(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), 522);
        EXPECT_EQ(error->GetText().str(), HResultText(c.reported));
        EXPECT_EQ(PositionOf(stream.get()), c.positionAfter);
    }
}

// ---- Positions and copies ------------------------------------------------------------------

TEST(StreamWrapperPositions, StoredResetAndSize)
{
    ComPtr<IStream> stream = StreamOf(Bytes(10, 0));
    CStreamWrapper wrapper(stream.get());
    SeekTo(stream.get(), 6);
    EXPECT_EQ(wrapper.StoreSeekPointer(), 6u);
    // The size is the current position, not the length of the content: 6 here, although the stream
    // holds 10 bytes.
    EXPECT_EQ(wrapper.GetDataSizeInBytes(), 6u);
    EXPECT_EQ(CStreamWrapper::GetDataSizeInBytes(stream.get()), 6u);
    wrapper.ResetSeekPointer();
    EXPECT_EQ(PositionOf(stream.get()), 0u);
    // Resetting moves the stream but leaves the stored position alone, so it can still be
    // restored.
    wrapper.RestoreSeekPointer();
    EXPECT_EQ(PositionOf(stream.get()), 6u);
}

// The fault stream adds 4 GiB to what it reports, which tests large positions without large
// content.
TEST(StreamWrapperPositions, PositionsBeyond4GiBAreKeptButNoSizeIsCutShort)
{
    auto stream = FaultStream::Create(Bytes(10, 0));
    stream->ReportPositionsAbove(0x100000000ull);
    SeekTo(stream->Inner(), 5);
    CStreamWrapper wrapper(stream.get());
    // The return value carries only the low 32 bits of 0x100000005; the full position is available
    // from GetStoredPosition.
    EXPECT_EQ(wrapper.StoreSeekPointer(), 5u);
    EXPECT_EQ(wrapper.GetStoredPosition(), 0x100000005ull);
    // A size that does not fit into 32 bits raises an error, since a cut value of 5 would look
    // like a valid size.
    auto error = Raised([&] { wrapper.GetDataSizeInBytes(); });
    EXPECT_EQ(error->GetErrorCode(), 522);
    EXPECT_EQ(error->GetText().str(), HResultText(STG_E_MEDIUMFULL));
}

// A stream handed over at its end is read from the start, while one handed over in the middle is
// read from where it stands. Both are logged, and position 10 of 10 gives both warnings, since it
// is also not 0.
TEST(StreamWrapperPositions, InitialReadPosition)
{
    const std::wstring kNotAtZero = L"Stream pointer is not 0!";
    const std::wstring kAtEnd = L"Stream pointer was at the end of the stream. Set pointer to 0!";
    struct Case {
        const char* name;
        ULONGLONG handedOver;
        ULONGLONG readFrom;
        std::vector<std::wstring> warnings;
    } cases[] = {
        {"at the start", 0, 0, {}},
        {"inside", 3, 3, {kNotAtZero}},
        {"at the end", 10, 0, {kNotAtZero, kAtEnd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogRecorder log;
        ComPtr<IStream> stream = StreamOf(Bytes(10, 0));
        SeekTo(stream.get(), c.handedOver);
        CStreamWrapper wrapper(stream.get());
        wrapper.FindInitialReadPosition();
        EXPECT_EQ(PositionOf(stream.get()), c.readFrom);
        // The stored position follows the place where reading begins, so a later restore returns
        // to 0 and not to the end.
        EXPECT_EQ(wrapper.GetStoredPosition(), c.handedOver == 10 ? 0 : c.handedOver);
        std::vector<std::wstring> warnings;
        for (const LogEntry& entry : log.Entries()) {
            EXPECT_EQ(entry.level, LOG_LEVEL_WARNING);
            EXPECT_EQ(entry.context, L"");
            EXPECT_TRUE(LocationNames(entry.location, L"CStreamWrapper::FindInitialReadPosition"));
            warnings.push_back(entry.description);
        }
        // Comparing whole lists also checks the order of the warnings and that the start position
        // logs none.
        EXPECT_EQ(warnings, c.warnings);
    }
}

// The first part copies a large block between working streams; the table then makes one side fail
// at a time.
TEST(StreamWrapperPositions, CopyMovesExactlyTheCountOrFails)
{
    Bytes content(200000);
    // The factor is odd, so the pattern runs through all 256 byte values before repeating, and a
    // lost or shifted byte shows up in the comparison.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<BYTE>(i * 13);
    ComPtr<IStream> source = StreamOf(content);
    ComPtr<IStream> target = StreamOf({9, 9});
    // StreamOf hands out the stream at 0, where the copy would overwrite the two leading bytes.
    // They have to survive, because the copy goes to the target's current position.
    SeekTo(target.get(), 2);
    CStreamWrapper(source.get()).CopyTo(target.get(), 150000);
    // The source must end right behind the copied bytes, without having read ahead, so that what
    // follows can still be read.
    EXPECT_EQ(PositionOf(source.get()), 150000u);
    Bytes expected = Concat({{9, 9}, Bytes(content.begin(), content.begin() + 150000)});
    EXPECT_EQ(BytesOf(target.get()), expected);

    // A failing stream's own result is passed on. Where the calls succeed but too few bytes move,
    // the result is E_FAIL: 11 bytes wanted from a source of 10, or a target that takes 2 of 5.
    struct Case {
        const char* name;
        FaultStream::Operation failing;
        HRESULT result;
        ULONG count;
        HRESULT reported;
    } cases[] = {
        {"source too short", FaultStream::kRead, S_OK, 11, E_FAIL},
        {"source fails", FaultStream::kRead, STG_E_ACCESSDENIED, 5, STG_E_ACCESSDENIED},
        {"target fails", FaultStream::kWrite, STG_E_MEDIUMFULL, 5, STG_E_MEDIUMFULL},
        {"target takes half", FaultStream::kWrite, S_FALSE, 5, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto faulty = FaultStream::Create(Bytes(10, 1));
        // The first row arms nothing, as its source fails only by running out.
        if (c.result != S_OK) faulty->FailFrom(c.failing, 0, c.result);
        ComPtr<IStream> plain = StreamOf(Bytes(10, 1));
        ComPtr<IStream> sink = EmptyStream();
        const bool sourceFails = c.failing == FaultStream::kRead;
        // The cast gives both branches of the conditional one pointer type.
        IStream* from = sourceFails ? static_cast<IStream*>(faulty.get()) : plain.get();
        IStream* to = sourceFails ? sink.get() : static_cast<IStream*>(faulty.get());
        auto error = Raised([&] { CStreamWrapper(from).CopyTo(to, c.count); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), 522);
        EXPECT_EQ(error->GetText().str(), HResultText(c.reported));
    }
}

TEST(StreamWrapperPositions, MemoryStreamsStartEmpty)
{
    ComPtr<IStream> stream = CStreamWrapper::CreateMemoryStream();
    // Stops the test on a null pointer, which the next line would otherwise use.
    ASSERT_TRUE(stream);
    EXPECT_TRUE(BytesOf(stream.get()).empty());
}
