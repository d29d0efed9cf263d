// How long one HART transaction keeps the wire busy: the master's request frame and the field
// device's answer frame, each with its preambles, at 1200 bit/s and 11 bits per byte (start bit,
// eight data bits, odd parity, stop bit).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace frame {

class HartWire {
public:
    static constexpr int kBitsPerSecond = 1200;
    static constexpr int kBitsPerByte = 11;

    struct Preambles {
        int request = 5;   // what the master sends before each request
        int response = 5;  // what the device sends before each answer
    };

    HartWire() = default;
    explicit HartWire(Preambles preambles) : preambles_(preambles) {}

    // Bytes of one frame: preambles, delimiter, address (1 byte short frame, 5 long), command,
    // byte count, the data and the checksum.
    static std::size_t FrameBytes(int preambles, bool longFrame, std::size_t dataBytes);

    // Request and answer of one command. Command 0 goes with the short (polling) address, every
    // other one with the long address; the answer's data starts with its two status bytes, so
    // responseData counts only what follows them.
    std::chrono::microseconds TransactionTime(std::uint8_t command, std::size_t requestData,
                                              std::size_t responseData) const;

private:
    static std::chrono::microseconds BytesTime(std::size_t bytes);

    Preambles preambles_;
};

}  // namespace frame
