// A HART frame as it goes over the loop: preambles, delimiter, address, command number, byte
// count, data and checksum. The simulated device trades data bytes, not frames; this is for
// whatever needs the frames themselves (wire time, captures for a protocol analyser).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "sim/Answer.h"
#include "sim/HartCoding.h"

namespace sim {

// Who sends the frame: the delimiter's frame type.
enum class FrameKind : std::uint8_t {
    Request = 0x02,   // STX: a master to a field device
    Response = 0x06,  // ACK: the field device's answer
};

// The field device a frame is for or from: by its polling address (short frame) or by its
// expanded device type and device id (long frame), with the bit of the master that asked.
class HartAddress {
public:
    // Polling addresses take six bits (0 to 63).
    static HartAddress Polling(std::uint8_t pollingAddress, bool primaryMaster = true);
    // The expanded device type takes 14 bits, the device id 24.
    static HartAddress Unique(std::uint16_t expandedDeviceType, std::uint32_t deviceId, bool primaryMaster = true);
    // The long address every device takes for its own: what commands 11 and 21 go to, as the
    // host does not know the device's unique address yet.
    static HartAddress Broadcast(bool primaryMaster = true) { return Unique(0, 0, primaryMaster); }

    bool IsLong() const { return bytes_.size() == 5; }
    const Bytes& WireBytes() const { return bytes_; }

private:
    explicit HartAddress(Bytes bytes) : bytes_(std::move(bytes)) {}
    Bytes bytes_;
};

struct HartFrame {
    FrameKind kind;
    HartAddress address;
    std::uint8_t command;
    Bytes data;  // an answer's data starts with its two status bytes
};

// The wire bytes of a frame after `preambles` preamble bytes (none when not positive); the
// checksum is the exclusive or of every byte from the delimiter on. std::invalid_argument when
// the data do not fit the one-byte byte count.
Bytes EncodeFrame(const HartFrame& frame, int preambles);
// How many bytes EncodeFrame makes of such a frame, for any number of data bytes.
std::size_t FrameSize(int preambles, bool longAddress, std::size_t dataBytes);

// A device's answer as the frame it sends back to the address the request came to: response
// code or communication status, device status, then the data. std::invalid_argument for an
// answer that never reaches the wire (no answer, a failed link).
HartFrame ResponseFrame(const Answer& answer, const HartAddress& address);

}  // namespace sim
