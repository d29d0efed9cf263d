/*
 * Builds the bytes of HART frames from an address, a command number and data. A HartAddress is
 * made as finished wire bytes, with the master bit already in its first byte, so EncodeFrame only
 * copies it in after the preambles and the delimiter. ResponseFrame turns a device's Answer into a
 * HartFrame that EncodeFrame accepts. FrameSize adds up the same layout without building it, so a
 * change to the layout has to be made in both.
 */
#include "sim/HartFrame.h"

#include <stdexcept>
#include <string>

namespace sim {

namespace {
constexpr std::uint8_t kPrimaryMaster = 0x80;
constexpr std::uint8_t kLongFrame = 0x80;  // in the delimiter
constexpr std::size_t kShortAddressBytes = 1, kLongAddressBytes = 5;
constexpr std::size_t kMaximumData = 255;

std::uint8_t MasterBit(bool primaryMaster) { return primaryMaster ? kPrimaryMaster : 0; }
}  // namespace

HartAddress HartAddress::Polling(std::uint8_t pollingAddress, bool primaryMaster)
{
    // Bits above the sixth are dropped without an error: 64 becomes polling address 0. Address 5
    // from the primary master gives 0x85.
    return HartAddress(Bytes{static_cast<std::uint8_t>(MasterBit(primaryMaster) | (pollingAddress & 0x3F))});
}

HartAddress HartAddress::Unique(std::uint16_t expandedDeviceType, std::uint32_t deviceId, bool primaryMaster)
{
    // The master bit takes the place of the type's upper bits: 0xE1A2 from the primary master
    // gives 0xA1, 0xA2.
    Bytes bytes{static_cast<std::uint8_t>(MasterBit(primaryMaster) | ((expandedDeviceType >> 8) & 0x3F)),
                static_cast<std::uint8_t>(expandedDeviceType)};
    // Three id bytes bring the address to five, the length by which IsLong tells it from a polling
    // address.
    AppendUnsigned(bytes, deviceId, 3);
    return HartAddress(std::move(bytes));
}

std::size_t FrameSize(int preambles, bool longAddress, std::size_t dataBytes)
{
    const std::size_t preambleBytes = preambles > 0 ? static_cast<std::size_t>(preambles) : 0;
    constexpr std::size_t delimiter = 1, command = 1, byteCount = 1, checksum = 1;
    // Five preambles, a long address and two data bytes make 5 + 1 + 5 + 1 + 1 + 2 + 1 = 16.
    return preambleBytes + delimiter + (longAddress ? kLongAddressBytes : kShortAddressBytes) + command + byteCount +
           dataBytes + checksum;
}

Bytes EncodeFrame(const HartFrame& frame, int preambles)
{
    // Without this check the cast of the byte count below would wrap, and 256 data bytes would be
    // announced as 0.
    if (frame.data.size() > kMaximumData)
        throw std::invalid_argument("a HART frame carries at most 255 data bytes, not " +
                                    std::to_string(frame.data.size()));
    Bytes out(preambles > 0 ? static_cast<std::size_t>(preambles) : 0, 0xFF);
    // Marks the delimiter, where the checksum starts; the preambles stay out of it.
    const std::size_t start = out.size();
    // The long-frame bit is added to the frame type: a response with a long address starts with
    // 0x86.
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(frame.kind) |
                                            (frame.address.IsLong() ? kLongFrame : 0)));
    out.insert(out.end(), frame.address.WireBytes().begin(), frame.address.WireBytes().end());
    out.push_back(frame.command);
    out.push_back(static_cast<std::uint8_t>(frame.data.size()));
    out.insert(out.end(), frame.data.begin(), frame.data.end());
    std::uint8_t checksum = 0;
    // A primary master's command 0 to polling address 0 is 02 80 00 00, which gives the checksum
    // 0x82.
    for (std::size_t i = start; i < out.size(); ++i) checksum ^= out[i];
    out.push_back(checksum);
    return out;
}

HartFrame ResponseFrame(const Answer& answer, const HartAddress& address)
{
    if (answer.kind != AnswerKind::Response) throw std::invalid_argument("the device sent no answer to frame");
    // The two status bytes count as data, so an answer with more than 253 bytes of its own is
    // refused later by EncodeFrame.
    Bytes data{answer.status, answer.deviceStatus};
    data.insert(data.end(), answer.data.begin(), answer.data.end());
    return HartFrame{FrameKind::Response, address, answer.command, std::move(data)};
}

}  // namespace sim
