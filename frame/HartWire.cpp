/*
 * Adds the bytes of the request frame and the answer frame first and converts the sum to
 * microseconds once, so a transaction is rounded up a single time.
 */
#include "frame/HartWire.h"

#include "sim/HartFrame.h"

namespace frame {

namespace {
constexpr std::size_t kStatusBytes = 2;
}  // namespace

std::size_t HartWire::FrameBytes(int preambles, bool longFrame, std::size_t dataBytes)
{
    return sim::FrameSize(preambles, longFrame, dataBytes);
}

std::chrono::microseconds HartWire::BytesTime(std::size_t bytes)
{
    // Rounded up, so that no frame takes less time than its bits need.
    const std::uint64_t bitMicroseconds = std::uint64_t{bytes} * kBitsPerByte * 1'000'000;
    // One byte is 11 bits: 11,000,000 / 1200 is 9166.67, and adding 1199 before dividing gives
    // 9167.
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
