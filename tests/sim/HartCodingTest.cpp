// The wire forms of HART values, against bytes worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/HartCoding.h"
#include "tests/sim/SimTestSupport.h"

namespace {
using simtest::Hex;
using simtest::Spaced;

// Checks the conversions between values and HART bytes for packed text, floats, unsigned numbers
// and dates, and which dates count as valid. Rows pair a value with its bytes as spaced hex;
// Spaced turns produced bytes into that form and Hex turns it back into bytes for decoding. The
// packed text table feeds two parameterised tests and keeps the unpacked text separately, because
// packing can change case, length and characters. The other tests loop over small tables of their
// own.
struct PackedCase {
    const char* name;
    const char* text;
    std::size_t characters;
    const char* bytes;
    const char* unpacked;
};

// Each group of four 6-bit codes fills three bytes, first character in the top bits.
const PackedCase kPackedCases[] = {
    {"Letters", "ABCD", 4, "04 20 C4", "ABCD"},
    {"LowCodes", "@AZ_", 4, "00 16 9F", "@AZ_"},  // codes 0x00 to 0x1F stand for 0x40 to 0x5F
    {"HighCodes", " 09?", 4, "83 0E 7F", " 09?"},  // 0x20 to 0x3F stand for themselves
    {"TwoGroups", "QUILLON1", 8, "45 52 4C 30 F3 B1", "QUILLON1"},
    {"PaddedWithSpaces", "TT-101", 8, "51 4B 71 C3 18 20", "TT-101  "},
    {"LowerCase", "hello", 8, "20 53 0C 3E 08 20", "HELLO   "},  // lower case has no code of its own
    {"CutToTheLength", "TOO LONG TEXT", 4, "50 F3 E0", "TOO "},
    {"NoPackedForm", "A{}", 4, "07 FF E0", "A?? "},  // '?' stands in
    {"Empty", "", 8, "82 08 20 82 08 20", "        "},
};

std::ostream& operator<<(std::ostream& out, const PackedCase& c) { return out << '"' << c.text << '"'; }

class PackedAscii : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedAscii, PacksFourCharactersIntoThreeBytes)
{
    const PackedCase& c = GetParam();
    // The character count, not the text, sets the size, so 8 characters always give 6 bytes. For
    // ABCD the codes 1, 2, 3 and 4 join to 000001 000010 000011 000100, which is 04 20 C4.
    EXPECT_EQ(Spaced(sim::PackAscii(c.text, c.characters)), c.bytes);
}

TEST_P(PackedAscii, UnpacksToUpperCaseText)
{
    const PackedCase& c = GetParam();
    // The bytes hold no original length, so padding comes back as trailing spaces.
    EXPECT_EQ(sim::UnpackAscii(Hex(c.bytes)), c.unpacked);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackedAscii, ::testing::ValuesIn(kPackedCases),
                         [](const ::testing::TestParamInfo<PackedCase>& row) { return std::string(row.param.name); });

struct FloatCase {
    float value;
    const char* bytes;
};

// As an example, -2.5 is -1.25 times 2: sign bit 1, exponent 1 + 127 = 128 and fraction 0.25 give
// C0 20 00 00.
const FloatCase kFloatCases[] = {
    {0.0f, "00 00 00 00"},  {1.0f, "3F 80 00 00"},  {-2.5f, "C0 20 00 00"},
    {0.1f, "3D CC CC CD"},  {12.5f, "41 48 00 00"}, {100.0f, "42 C8 00 00"},
};

TEST(HartFloat, IsIeeeSingleMostSignificantByteFirst)
{
    for (const FloatCase& c : kFloatCases) {
        EXPECT_EQ(Spaced(sim::EncodeFloat(c.value)), c.bytes) << c.value;
        // Exact comparison is right here because the four bytes hold the complete single-precision
        // value, even for 0.1f.
        EXPECT_EQ(sim::DecodeFloat(Hex(c.bytes)), c.value) << c.bytes;
    }
}

TEST(HartFloat, NotAvailableIsTheHartNaN)
{
    EXPECT_EQ(Spaced(sim::EncodeFloat(sim::HartNaN())), "7F A0 00 00");
    // A NaN is unequal even to itself, so this direction needs isnan.
    EXPECT_TRUE(std::isnan(sim::DecodeFloat(Hex("7F A0 00 00"))));
}

TEST(HartUnsigned, GoesMostSignificantByteFirstInItsWidth)
{
    struct Case {
        std::uint32_t value;
        std::size_t width;
        const char* bytes;
    };
    const Case cases[] = {{0xF9, 2, "00 F9"}, {0xE4A1, 2, "E4 A1"}, {258, 2, "01 02"},
                          {0x3A7C21, 3, "3A 7C 21"}, {0x12345678, 4, "12 34 56 78"}, {0x1FF, 1, "FF"}};
    for (const Case& c : cases) {
        sim::Bytes out;
        sim::AppendUnsigned(out, c.value, c.width);
        EXPECT_EQ(Spaced(out), c.bytes);
        // In one byte 0x1FF keeps only its low byte FF and cannot be read back as the original
        // value.
        if (c.width > 1) {
            EXPECT_EQ(sim::ReadUnsigned(Hex(c.bytes)), c.value);
        }
    }
}

TEST(HartDate, IsDayMonthAndYearSince1900)
{
    struct Case {
        sim::HartDate date;
        const char* bytes;
    };
    // The year byte is the year less 1900: 2024 gives 124, or 7C, and 2155 gives 255, or FF, the
    // last year that fits.
    const Case cases[] = {{{1, 3, 2024}, "01 03 7C"}, {{31, 12, 1900}, "1F 0C 00"}, {{15, 1, 2155}, "0F 01 FF"},
                          {{29, 2, 2000}, "1D 02 64"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Spaced(sim::EncodeDate(c.date)), c.bytes);
        EXPECT_EQ(sim::DecodeDate(Hex(c.bytes)), c.date);
    }
}

TEST(HartDate, OnlyCalendarDatesAreValid)
{
    struct Case {
        sim::HartDate date;
        bool valid;
    };
    // The outer years follow from that byte, as 1899 would be negative and 2156 would need 256.
    // February 29 passes in 2024 and fails in 2023.
    const Case cases[] = {{{29, 2, 2024}, true},  {{29, 2, 2023}, false}, {{31, 4, 2024}, false},
                          {{0, 1, 2024}, false},  {{1, 13, 2024}, false}, {{1, 0, 2024}, false},
                          {{31, 12, 2155}, true}, {{1, 1, 2156}, false},  {{1, 1, 1899}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(sim::IsValidDate(c.date), c.valid) << c.date.day << "." << c.date.month << "." << c.date.year;
}

}  // namespace
