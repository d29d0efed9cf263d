// The modelled time of HART transactions on the wire.
#include <gtest/gtest.h>

#include "frame/HartWire.h"

namespace {
using frame::HartWire;
using std::chrono::microseconds;

struct FrameCase {
    const char* what;
    int preambles;
    bool longFrame;
    std::size_t data;
    std::size_t bytes;
};

const FrameCase kFrames[] = {
    {"command 0 request, short frame", 5, false, 0, 5 + 1 + 1 + 1 + 1 + 1},
    {"long frame with data", 5, true, 4, 5 + 1 + 5 + 1 + 1 + 4 + 1},
    {"twenty preambles", 20, true, 0, 20 + 1 + 5 + 1 + 1 + 1},
    {"negative preambles count as none", -3, true, 0, 1 + 5 + 1 + 1 + 1},
};

TEST(HartWire, FrameBytesCountEveryField)
{
    for (const FrameCase& c : kFrames)
        EXPECT_EQ(HartWire::FrameBytes(c.preambles, c.longFrame, c.data), c.bytes) << c.what;
}

// Eleven bits per byte at 1200 bit/s, rounded up to the microsecond.
microseconds WireTime(std::size_t bytes) { return microseconds((bytes * 11 * 1'000'000 + 1199) / 1200); }

TEST(HartWire, TransactionTimeIsElevenBitsPerByteAt1200Baud)
{
    // Command 3 with 5 preambles each way: request 14 bytes, answer 14 + 2 status + 24 data bytes.
    HartWire wire;
    EXPECT_EQ(wire.TransactionTime(3, 0, 24), WireTime(14 + 14 + 2 + 24));
}

TEST(HartWire, CommandZeroUsesTheShortAddress)
{
    // Four address bytes fewer in each direction than a long frame.
    HartWire wire;
    EXPECT_EQ(wire.TransactionTime(0, 0, 22), WireTime(10 + 10 + 2 + 22));
    EXPECT_EQ(wire.TransactionTime(1, 0, 22), WireTime(14 + 14 + 2 + 22));
}

TEST(HartWire, MorePreamblesTakeLonger)
{
    HartWire few(HartWire::Preambles{5, 5});
    HartWire many(HartWire::Preambles{5, 20});
    EXPECT_GT(many.TransactionTime(1, 0, 5), few.TransactionTime(1, 0, 5));
    // A HART loop carries about two reads of the primary variable per second.
    EXPECT_GT(few.TransactionTime(1, 0, 5), microseconds(200'000));
    EXPECT_LT(few.TransactionTime(1, 0, 5), microseconds(500'000));
}

}  // namespace
