// HART frames against bytes worked out by hand: preambles, delimiter, both address forms,
// byte count and checksum.
#include <gtest/gtest.h>

#include "sim/HartFrame.h"
#include "tests/sim/SimTestSupport.h"

namespace {
using sim::FrameKind;
using sim::HartAddress;
using simtest::Hex;
using simtest::Spaced;

// Checks how HART frames are put together from preambles, delimiter, address, command, byte count,
// data and checksum. Each table row is encoded and compared with its hex bytes, and its length
// with the separately calculated frame size. Further tests cover address truncation, the data
// limit and the step from a device answer to a response frame.
const HartAddress kQuillon = HartAddress::Unique(0xE4A1, 0x3A7C21);

struct FrameCase {
    const char* what;
    sim::HartFrame frame;
    int preambles;
    const char* bytes;
};

// The checksum is the exclusive or of all bytes from the delimiter on, without the preambles: 02,
// 80, 00 and 00 give 82. The first address byte has 0x80 set for the primary master, so E4 is cut
// to 24 and sent as A4, or as 24 for a secondary master. Polling address 0x45 loses its 0x40 bit
// and becomes 85, and a preamble count of -2 yields none.
const FrameCase kFrames[] = {
    {"command 0 to polling address 0", {FrameKind::Request, HartAddress::Polling(0), 0, {}}, 5,
     "FF FF FF FF FF  02  80  00 00  82"},
    {"a secondary master polls address 5", {FrameKind::Request, HartAddress::Polling(5, false), 0, {}}, 5,
     "FF FF FF FF FF  02  05  00 00  07"},
    {"command 1 to the unique address", {FrameKind::Request, kQuillon, 1, {}}, 5,
     "FF FF FF FF FF  82  A4 A1 3A 7C 21  01 00  E1"},
    {"the answer to command 1", {FrameKind::Response, kQuillon, 1, Hex("00 00 A1 41480000")}, 5,
     "FF FF FF FF FF  86  A4 A1 3A 7C 21  01 07  00 00 A1 41 48 00 00  4A"},
    {"a secondary master writes, three preambles",
     {FrameKind::Request, HartAddress::Unique(0xE4A1, 0x3A7C21, false), 19, Hex("0A0B0C")}, 3,
     "FF FF FF  82  24 A1 3A 7C 21  13 03  0A 0B 0C  7D"},
    {"command 11 to the broadcast address", {FrameKind::Request, HartAddress::Broadcast(), 11, Hex("45524C 30F3B1")}, 5,
     "FF FF FF FF FF  82  80 00 00 00 00  0B 06  45 52 4C 30 F3 B1  26"},
    {"an answer without preambles", {FrameKind::Response, HartAddress::Polling(0), 0, Hex("40 20")}, 0,
     "06  80  00 02  40 20  E4"},
    {"polling address and device type keep to their bits", {FrameKind::Request, HartAddress::Polling(0x45), 0, {}},
     -2, "02  85  00 00  87"},
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c) { return out << c.what; }

class Frame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Frame, EncodesEveryFieldAndAChecksumOverThemAll)
{
    const FrameCase& c = GetParam();
    const sim::Bytes bytes = sim::EncodeFrame(c.frame, c.preambles);
    EXPECT_EQ(Spaced(bytes), Spaced(c.bytes));
    EXPECT_EQ(sim::FrameSize(c.preambles, c.frame.address.IsLong(), c.frame.data.size()), bytes.size());
}

// The index serves as the name because the descriptions contain spaces and commas.
INSTANTIATE_TEST_SUITE_P(Cases, Frame, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(HartFrame, TheDeviceTypeTakesFourteenBitsOfTheLongAddress)
{
    // FFFF is cut to 3FFF and the primary master bit 0x80 makes its first byte BF. The device
    // number keeps its low three bytes, so the leading FF is lost.
    EXPECT_EQ(Spaced(HartAddress::Unique(0xFFFF, 0xFF123456).WireBytes()), "BF FF 12 34 56");
}

TEST(HartFrame, MoreDataThanTheByteCountHoldsIsRefused)
{
    EXPECT_NO_THROW(sim::EncodeFrame({FrameKind::Request, kQuillon, 17, sim::Bytes(255, 0)}, 5));
    EXPECT_THROW(sim::EncodeFrame({FrameKind::Request, kQuillon, 17, sim::Bytes(256, 0)}, 5), std::invalid_argument);
    // The size calculation does not enforce the limit of 255 data bytes; it adds the parts up,
    // here to 270, while encoding the same frame throws.
    EXPECT_EQ(sim::FrameSize(5, true, 256), 5u + 1 + 5 + 1 + 1 + 256 + 1);
}

TEST(HartFrame, AnAnswerCarriesItsStatusBytesBeforeItsData)
{
    sim::Answer answer;
    answer.command = 48;
    answer.status = 0;
    answer.deviceStatus = 0x10;
    answer.data = Hex("01 02");
    sim::HartFrame frame = sim::ResponseFrame(answer, kQuillon);
    EXPECT_EQ(frame.kind, FrameKind::Response);
    EXPECT_EQ(frame.command, 48);
    EXPECT_EQ(Spaced(frame.data), "00 10 01 02");

    // Without an answer there is nothing to frame, so the conversion throws and callers have to
    // check the kind first.
    answer.kind = sim::AnswerKind::NoAnswer;
    EXPECT_THROW(sim::ResponseFrame(answer, kQuillon), std::invalid_argument);
}

}  // namespace
