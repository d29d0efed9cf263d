/*
 * Checks a byte buffer that keeps size and capacity apart, and a text object with a dirty flag.
 * The buffer tests fill it by Assign or from hex text, then compare operator[], which is bounded
 * by the size, with GetData, which reaches the whole capacity. The flag test walks one object
 * through a fixed sequence, each step starting from the state the last one left.
 */
#include "dtm/runtime/text/BinaryData.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "dtm/runtime/text/StringObject.h"

namespace {

TEST(BinaryData, HexStringFillsAndIndexIsChecked)
{
    CBinaryData data;
    data.SetFromHexString(L"00 E4 A1 05 06 03", true);
    ASSERT_EQ(data.GetSize(), 6u);
    EXPECT_EQ(data[1], 0xE4);
    EXPECT_EQ(data[5], 0x03);
    try {
        (void)data[6];
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid index at CBinaryData::operator[]");
    }
    EXPECT_THROW(data.SetFromHexString(L"0G", false), std::runtime_error);
}

TEST(BinaryData, ShorterContentLeavesZerosBehindTheSize)
{
    CBinaryData data;
    const BYTE first[] = {1, 2, 3, 4};
    const BYTE second[] = {9};
    data.Assign(first, 4);
    data.Assign(second, 1);
    EXPECT_EQ(data.GetSize(), 1u);
    ASSERT_EQ(data.GetCapacity(), 4u);
    // These bytes held 2, 3 and 4 before. They are read through GetData because operator[] already
    // refuses index 1.
    for (ULONG i = 1; i < 4; ++i) EXPECT_EQ(data.GetData()[i], 0) << i;
    EXPECT_THROW((void)data[1], std::invalid_argument);
}

TEST(BinaryData, ReserveGrowsAndKeepsTheContent)
{
    CBinaryData data;
    data.Reserve(0);
    EXPECT_EQ(data.GetData(), nullptr);
    const BYTE bytes[] = {7, 8};
    data.Assign(bytes, 2);
    // A request below the capacity changes nothing; Reserve does not shrink.
    data.Reserve(1);
    EXPECT_EQ(data.GetCapacity(), 2u);
    data.Reserve(5);
    EXPECT_EQ(data.GetCapacity(), 5u);
    EXPECT_EQ(data[1], 8);
    EXPECT_EQ(data.GetData()[4], 0);
}

TEST(BinaryData, EmptyAssignmentAndCopies)
{
    CBinaryData data;
    const BYTE bytes[] = {1, 2};
    data.Assign(bytes, 2);
    CBinaryData copy(data);
    // Assigning zero bytes drops the array although the source pointer is valid, and the copy
    // keeps its own bytes.
    data.Assign(bytes, 0);
    EXPECT_EQ(data.GetSize(), 0u);
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(copy[1], 2);
    data.SetFromHexString(L"", false);
    EXPECT_EQ(data.GetSize(), 0u);
}

TEST(StringObject, DirtyFlagFollowsChanges)
{
    CStringObject tag;
    // A new object counts as changed before it has any text.
    EXPECT_TRUE(tag.IsDirty());
    EXPECT_EQ(tag.WriteToXML().str(), L"");
    tag.ReadFromXML(L"TAG1");
    EXPECT_FALSE(tag.IsDirty());
    tag.Update(L"TAG1");  // the same text changes nothing
    EXPECT_FALSE(tag.IsDirty());
    tag.Update(L"TAG2");
    EXPECT_TRUE(tag.IsDirty());
    EXPECT_EQ(tag.WriteToXML().str(), L"TAG2");
    tag.ClearDirty();
    EXPECT_FALSE(tag.IsDirty());
    tag.Update(L"tag2");  // exact comparison
    EXPECT_TRUE(tag.IsDirty());
}

}  // namespace
