#include "frame/HartWire.h"

namespace frame {

namespace {
constexpr std::size_t kFrameOverhead = 1 /*delimiter*/ + 1 /*command*/ + 1 /*byte count*/ + 1 /*checksum*/;
constexpr std::size_t kShortAddress = 1;
constexpr std::size_t kLongAddress = 5;
constexpr std::size_t kStatusBytes = 2;
}  // namespace

std::size_t HartWire::FrameBytes(int preambles, bool longFrame, std::size_t dataBytes)
{
    std::size_t preambleBytes = preambles > 0 ? static_cast<std::size_t>(preambles) : 0;
    return preambleBytes + kFrameOverhead + (longFrame ? kLongAddress : kShortAddress) + dataBytes;
}

std::chrono::microseconds HartWire::BytesTime(std::size_t bytes)
{
    // Rounded up, so that no frame takes less time than its bits need.
    const std::uint64_t bitMicroseconds = std::uint64_t{bytes} * kBitsPerByte * 1'000'000;
    return std::chrono::microseconds((bitMicroseconds + kBitsPerSecond - 1) / kBitsPerSecond);
}

std::chrono::microseconds HartWire::TransactionTime(std::uint8_t command, std::size_t requestData,
                                                    std::size_t responseData) const
{
    const bool longFrame = command != 0;
    return BytesTime(FrameBytes(preambles_.request, longFrame, requestData) +
                     FrameBytes(preambles_.response, longFrame, kStatusBytes + responseData));
}

}  // namespace frame
