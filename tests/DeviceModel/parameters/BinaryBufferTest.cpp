// The byte buffer of the stores: typed access in every width, the 24-bit range checks, growth,
// comparison, copies and the hex text form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/ValueTypes.h"

namespace {

// The tests build small buffers, change them and mostly compare the whole contents as hex text,
// which shows length and byte order at once. One table of widths drives the same append, overwrite
// and read checks for the numeric types, and further tests cover range limits, growth, comparison
// and copying. Where a value or a text is refused, both the exact message and the unchanged
// contents are checked. The last tests leave the buffer and check the names of the value type
// codes and which of them count as numeric.
std::wstring Hex(const CBinaryBuffer& buffer)
{
    return buffer.ToHexString();
}

// One row of the width table. The functions hide the differently named typed methods so that one
// loop can run them all. Values are compared as double, which holds integers of up to 32 bits
// exactly.
struct WidthCase {
    const char* name;
    std::function<std::uint32_t(CBinaryBuffer&)> append;
    std::function<void(CBinaryBuffer&, std::uint32_t)> writeAt;
    std::function<double(const CBinaryBuffer&, std::uint32_t)> read;
    std::wstring appendedHex;
    double appendedValue;
    double writtenValue;
};

// Negative values show two's complement in the hex: -2 as Int16 is 0xFFFE, stored as FE FF. Many
// written values sit at a range limit, where a wrong sign or mask shows. The Int32 minimum is
// spelled -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit int.
const WidthCase kWidths[] = {
    {"UInt8", [](CBinaryBuffer& b) { return b.AppendUInt8(0xAB); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteUInt8At(7, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return double(b.ReadUInt8(o)); }, L"AB", 0xAB, 7},
    {"Int8", [](CBinaryBuffer& b) { return b.AppendInt8(-2); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteInt8At(-128, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return double(b.ReadInt8(o)); }, L"FE", -2, -128},
    {"UInt16", [](CBinaryBuffer& b) { return b.AppendUInt16(0x1234); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteUInt16At(65535, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return double(b.ReadUInt16(o)); }, L"3412", 0x1234, 65535},
    {"Int16", [](CBinaryBuffer& b) { return b.AppendInt16(-2); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteInt16At(-32768, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return double(b.ReadInt16(o)); }, L"FEFF", -2, -32768},
    {"UInt24", [](CBinaryBuffer& b) { return b.AppendUInt24(0x123456); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteUInt24At(16777215, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return double(b.ReadUInt24(o)); }, L"563412", 0x123456, 16777215},
    {"Int24", [](CBinaryBuffer& b) { return b.AppendInt24(-1); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteInt24At(-8388608, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return double(b.ReadInt24(o)); }, L"FFFFFF", -1, -8388608},
    {"UInt32", [](CBinaryBuffer& b) { return b.AppendUInt32(0x01020304); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteUInt32At(4294967295u, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return double(b.ReadUInt32(o)); }, L"04030201", 0x01020304,
     4294967295.0},
    {"Int32", [](CBinaryBuffer& b) { return b.AppendInt32(-2); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteInt32At(-2147483647 - 1, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return double(b.ReadInt32(o)); }, L"FEFFFFFF", -2,
     -2147483648.0},
    {"Float", [](CBinaryBuffer& b) { return b.AppendFloat(1.0f); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteFloatAt(-2.5f, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return double(b.ReadFloat(o)); }, L"0000803F", 1.0, -2.5},
    {"Double", [](CBinaryBuffer& b) { return b.AppendDouble(1.0); },
     [](CBinaryBuffer& b, std::uint32_t o) { b.WriteDoubleAt(0.1, o); },
     [](const CBinaryBuffer& b, std::uint32_t o) { return b.ReadDouble(o); }, L"000000000000F03F", 1.0, 0.1},
};

}  // namespace

TEST(BinaryBufferWidths, AppendStoresLeastSignificantByteFirstAndReadsBack)
{
    for (const WidthCase& c : kWidths) {
        SCOPED_TRACE(c.name);
        CBinaryBuffer buffer;
        // The leading byte moves the value to offset 1, so an append that returned 0 or the new
        // length would fail, and the reads run at an odd offset.
        buffer.AppendUInt8(0x55);
        const std::uint32_t offset = c.append(buffer);
        EXPECT_EQ(offset, 1u);
        EXPECT_EQ(Hex(buffer), L"55" + c.appendedHex);
        EXPECT_EQ(c.read(buffer, offset), c.appendedValue);
    }
}

TEST(BinaryBufferWidths, WriteAtOverwritesInPlaceWithoutTouchingNeighbours)
{
    for (const WidthCase& c : kWidths) {
        SCOPED_TRACE(c.name);
        CBinaryBuffer buffer;
        buffer.AppendUInt8(0x11);
        const std::uint32_t offset = c.append(buffer);
        // The bytes 0x11 and 0x22 enclose the value. A write one byte too wide would leave the
        // length alone but destroy the 0x22.
        buffer.AppendUInt8(0x22);
        const std::uint32_t length = buffer.GetLength();
        c.writeAt(buffer, offset);
        EXPECT_EQ(buffer.GetLength(), length);
        EXPECT_EQ(c.read(buffer, offset), c.writtenValue);
        EXPECT_EQ(buffer.ReadUInt8(0), 0x11);
        EXPECT_EQ(buffer.ReadUInt8(length - 1), 0x22);
    }
}

TEST(BinaryBufferWidths, AppendsReturnTheOffsetsInOrder)
{
    CBinaryBuffer buffer;
    const std::uint8_t two[] = {1, 2};
    const std::uint8_t three[] = {3, 4, 5};
    // An append returns the length from before the call: 0, then 0 + 1 = 1, then 1 + 2 = 3, which
    // leaves 3 + 3 = 6 bytes.
    EXPECT_EQ(buffer.AppendUInt8(0), 0u);
    EXPECT_EQ(buffer.Append(two, 2), 1u);
    EXPECT_EQ(buffer.Append(three, 3), 3u);
    EXPECT_EQ(buffer.GetLength(), 6u);
}

TEST(BinaryBufferWidths, AValueRunningPastTheEndReadsItsMissingBytesAsZero)
{
    CBinaryBuffer buffer;
    buffer.AppendUInt32(0xAABBCCDD);
    // The stored bytes are DD CC BB AA. From offset 2 only BB AA remain, and the two missing high
    // bytes count as zero, which gives 0x0000AABB.
    EXPECT_EQ(buffer.ReadUInt32(2), 0xAABBu);
}

TEST(BinaryBufferWidths, ReadingAtOrPastTheEndIsRefused)
{
    CBinaryBuffer buffer;
    buffer.AppendUInt16(1);
    try {
        // The start offset decides: with two bytes stored, 2 is the first refused offset, while a
        // read that starts inside may run past the end.
        buffer.ReadUInt8(2);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid index at CBinaryBuffer::Read");
    }
    // An empty buffer has no valid offset, so even 0 is refused.
    EXPECT_THROW(CBinaryBuffer().ReadDouble(0), std::runtime_error);
}

TEST(BinaryBufferInt24, SignedValuesAreSignExtendedOnRead)
{
    CBinaryBuffer buffer;
    buffer.AppendInt24(-1);
    EXPECT_EQ(Hex(buffer), L"FFFFFF");
    // The sign of a 24-bit value is bit 23. The signed read has to carry it into the top byte, or
    // FFFFFF would come back as 16777215, which is right only for the unsigned read.
    EXPECT_EQ(buffer.ReadInt24(0), -1);
    EXPECT_EQ(buffer.ReadUInt24(0), 0xFFFFFFu);
}

TEST(BinaryBufferInt24, ValuesOutsideTheRangeAreRefusedAndLeaveTheBufferUnchanged)
{
    struct Case {
        const char* name;
        std::function<void(CBinaryBuffer&)> call;
        // The appends say "an UInt24" or "an Int24" and the writes leave out the "an", so the text
        // tells which call refused the value.
        const char* message;
    };
    // The values lie one step outside the ranges: 16777216 is 2^24, 8388608 is 2^23 and -8388609
    // is -2^23 - 1.
    const Case cases[] = {
        {"append unsigned", [](CBinaryBuffer& b) { b.AppendUInt24(16777216); }, "Value is too large for an UInt24"},
        {"write unsigned", [](CBinaryBuffer& b) { b.WriteUInt24At(16777216, 0); }, "Value is too large for UInt24"},
        {"append signed high", [](CBinaryBuffer& b) { b.AppendInt24(8388608); }, "Value is too large for an Int24"},
        {"write signed high", [](CBinaryBuffer& b) { b.WriteInt24At(8388608, 0); }, "Value is too large for Int24"},
        {"append signed low", [](CBinaryBuffer& b) { b.AppendInt24(-8388609); }, "Value is too small for an Int24"},
        {"write signed low", [](CBinaryBuffer& b) { b.WriteInt24At(-8388609, 0); }, "Value is too small for Int24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBinaryBuffer buffer;
        // Gives the writes at offset 0 something to overwrite. If bytes were stored before the
        // range check, the hex at the end would no longer be 030201.
        buffer.AppendUInt24(0x010203);
        try {
            c.call(buffer);
            ADD_FAILURE() << "no error";
        } catch (const std::range_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(Hex(buffer), L"030201");
    }
}

TEST(BinaryBufferInt24, TheLimitsThemselvesAreStored)
{
    CBinaryBuffer buffer;
    buffer.AppendUInt24(16777215);
    buffer.AppendInt24(8388607);
    buffer.AppendInt24(-8388608);
    // In groups of three bytes: FFFFFF is 16777215, FFFF7F is 8388607 and 000080 is -8388608, so
    // the signed values start at offsets 3 and 6.
    EXPECT_EQ(Hex(buffer), L"FFFFFFFFFF7F000080");
    EXPECT_EQ(buffer.ReadInt24(3), 8388607);
    EXPECT_EQ(buffer.ReadInt24(6), -8388608);
}

TEST(BinaryBufferGrowth, WritingBeyondTheLengthExtendsWithZeros)
{
    CBinaryBuffer buffer;
    buffer.AppendUInt8(0x11);
    const std::uint8_t bytes[] = {0xAA, 0xBB};
    // Two bytes at offset 4 end at 6, the value returned. The gap at offsets 1 to 3 is filled with
    // zeros.
    EXPECT_EQ(buffer.Write(bytes, 2, 4), 6u);
    EXPECT_EQ(Hex(buffer), L"110000" L"00AABB");
}

TEST(BinaryBufferGrowth, ShrinkingThroughSetDoesNotLeakOldBytesIntoLaterGrowth)
{
    CBinaryBuffer buffer;
    const std::uint8_t many[] = {1, 2, 3, 4, 5, 6};
    buffer.Set(many, 6);
    const std::uint8_t one[] = {9};
    buffer.Set(one, 1);
    // Growing from length 1 to 5 has to zero offsets 1 to 3, whatever the storage kept from the
    // first Set. Otherwise 2, 3 and 4 could reappear there.
    buffer.WriteUInt8At(7, 4);
    EXPECT_EQ(Hex(buffer), L"0900000007");
}

TEST(BinaryBufferGrowth, ReservingKeepsTheLengthAndNeverShrinks)
{
    // The constructor argument reserves capacity and stores nothing, so the hex text is empty.
    CBinaryBuffer buffer(16);
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 16u);
    buffer.EnsureSize(4);
    EXPECT_EQ(buffer.GetCapacity(), 16u);
    EXPECT_EQ(Hex(buffer), L"");
}

TEST(BinaryBufferGrowth, SetWithNothingClears)
{
    CBinaryBuffer buffer;
    buffer.AppendUInt32(5);
    // The null source outweighs the count of 4: the buffer ends up empty. GetData then returns
    // null, so its result must not be read without a look at the length.
    buffer.Set(nullptr, 4);
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
}

TEST(BinaryBufferComparison, EqualMeansSameLengthAndSameBytes)
{
    CBinaryBuffer a;
    CBinaryBuffer b;
    EXPECT_TRUE(a.IsEqual(b));
    a.AppendUInt16(0x0102);
    b.AppendUInt16(0x0102);
    EXPECT_TRUE(a.IsEqual(b));
    b.AppendUInt8(3);
    EXPECT_FALSE(a.IsEqual(b)) << "a prefix is not equal";
    EXPECT_TRUE(a.IsDifferent(b));
    // Both now hold three bytes and differ in the last, 4 against 3, so equal lengths alone must
    // not be enough.
    a.AppendUInt8(4);
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(BinaryBufferCopies, ACopyTakesCapacityLengthAndBytes)
{
    CBinaryBuffer source(32);
    source.AppendUInt32(0xDEADBEEF);
    CBinaryBuffer copy;
    // The target holds a byte beforehand: an Assign that appended instead of replacing would end
    // at length 5, not 4.
    copy.AppendUInt8(1);
    copy.Assign(source);
    EXPECT_EQ(copy.GetCapacity(), 32u);
    EXPECT_EQ(copy.GetLength(), 4u);
    EXPECT_TRUE(copy.IsEqual(source));
    CBinaryBuffer constructed(source);
    EXPECT_EQ(constructed.GetCapacity(), 32u);
    // 0xDEADBEEF is stored with EF first. If the copy shared its storage with the source, this
    // write would turn that EF into 0.
    constructed.WriteUInt8At(0, 0);
    EXPECT_EQ(source.ReadUInt8(0), 0xEF) << "copies are independent";
}

TEST(BinaryBufferHexText, RoundTripsAndReplacesTheContents)
{
    CBinaryBuffer buffer;
    EXPECT_EQ(Hex(buffer), L"");
    buffer.FromHexString(L"00a1FF");
    EXPECT_EQ(Hex(buffer), L"00A1FF");
    // The second argument makes the space between the byte pairs acceptable. The new text replaces
    // the old bytes and is not appended to them.
    buffer.FromHexString(L"0A 1B", true);
    EXPECT_EQ(Hex(buffer), L"0A1B");
    // Empty text is valid input and leaves an empty buffer.
    buffer.FromHexString(L"");
    EXPECT_EQ(buffer.GetLength(), 0u);
}

TEST(BinaryBufferHexText, BadTextFailsBeforeTheBufferChanges)
{
    struct Case {
        const wchar_t* text;
        const char* message;
    };
    // "ABC" and "0A 1B" have an odd number of characters, 3 and 5. "0G" has an even number but G
    // is no hex digit, which gives a different message.
    const Case cases[] = {
        {L"ABC", "Invalid argument at CConversions::to_byte_array"},
        {L"0G", "Input format is not valid"},
        {L"0A 1B", "Invalid argument at CConversions::to_byte_array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message);
        CBinaryBuffer buffer;
        // Stored as EF BE. These bytes must survive, so the whole text has to be converted before
        // the contents are replaced.
        buffer.AppendUInt16(0xBEEF);
        try {
            buffer.FromHexString(c.text);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(Hex(buffer), L"EFBE");
    }
}

TEST(BinaryBufferBytes, ReverseBytesSwapsFromBothEnds)
{
    std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    // Bytes 0 and 4 change places, as do 1 and 3, and the middle one stays. A single byte has no
    // partner and is left as it is.
    CBinaryBuffer::ReverseBytes(bytes, 5);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[4], 1);
    CBinaryBuffer::ReverseBytes(bytes, 1);
    EXPECT_EQ(bytes[0], 5);
}

TEST(ValueTypeNames, EveryCodeHasItsNameAndOthersAreUnknown)
{
    struct Case {
        std::int32_t code;
        const wchar_t* name;
    };
    // Several unknown codes lie right beside a named one, such as 9 below 10, 52 above 51 and 111
    // above 110, so a range that is off by one shows.
    const Case cases[] = {
        {10, L"EUInt8"},         {13, L"EUInt32"},       {14, L"EUInt40"},      {17, L"EUInt64"},
        {18, L"EInt8"},          {21, L"EInt32"},        {25, L"EInt64"},       {40, L"EIndex8"},
        {43, L"EIndex32"},       {50, L"EFloat"},        {51, L"EDouble"},      {60, L"EEnum8"},
        {63, L"EEnum32"},        {70, L"EBitEnum8"},     {73, L"EBitEnum32"},   {80, L"EPackedAscii"},
        {81, L"EAscii"},         {82, L"EBitString"},    {83, L"EOctetString"}, {90, L"EDate"},
        {91, L"ETime"},          {92, L"ECustomDate"},   {100, L"EFFVisible"},  {104, L"EFFValueArray"},
        {110, L"EBoolean"},      {0, L"EUnknownValueType"}, {9, L"EUnknownValueType"},
        {30, L"EUnknownValueType"}, {52, L"EUnknownValueType"}, {111, L"EUnknownValueType"},
        {200, L"EUnknownValueType"}, {-1, L"EUnknownValueType"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetValueTypeName(c.code), c.name) << c.code;
    }
}

TEST(ValueTypeNames, CodesBelowSixtyAreNumeric)
{
    // The border lies between EDouble, 51, and EEnum8, 60: an enumeration does not count as
    // numeric although its value is a number.
    EXPECT_TRUE(IsNumericValueType(EDouble));
    EXPECT_TRUE(IsNumericValueType(EIndex32));
    EXPECT_FALSE(IsNumericValueType(EEnum8));
    EXPECT_FALSE(IsNumericValueType(EDate));
}
