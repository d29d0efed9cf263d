// Whole-stream reads and writes between an IStream and a byte vector.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/com/Stream.h"

namespace frame {

using ByteVector = std::vector<std::uint8_t>;

// Everything from the stream's current position to its end, refusing more than `limit` bytes.
// FrameError on a read failure or a stream longer than the limit.
ByteVector ReadToEnd(IStream* stream, std::uint64_t limit);
// Writes every byte; FrameError when the stream takes fewer.
void WriteAll(IStream* stream, std::span<const std::uint8_t> bytes);
// Moves the stream to its start.
void Rewind(IStream* stream);

}  // namespace frame
