/*
 * Moves bytes in chunks of at most kChunk and turns failures into errors.
 */
#include "frame/StreamBytes.h"

#include <algorithm>

#include "frame/FrameError.h"

namespace frame {

namespace {
constexpr ULONG kChunk = 64 * 1024;
}

ByteVector ReadToEnd(IStream* stream, std::uint64_t limit)
{
    ByteVector bytes;
    for (;;) {
        const std::size_t old = bytes.size();
        // The buffer grows by a full chunk and is then cut to what arrived. A stream of 100,000
        // bytes gives 65,536, then 34,464, and the short read ends the loop; an exact multiple of
        // kChunk needs one more read, which returns 0.
        bytes.resize(old + kChunk);
        ULONG read = 0;
        HRESULT hr = stream->Read(bytes.data() + old, kChunk, &read);
        ThrowIfFailed(hr, "cannot read the stream");
        bytes.resize(old + read);
        if (bytes.size() > limit) throw FrameError("the stream is longer than " + std::to_string(limit) + " bytes");
        if (read < kChunk) return bytes;
    }
}

void WriteAll(IStream* stream, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ULONG part = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), kChunk));
        ULONG written = 0;
        ThrowIfFailed(stream->Write(bytes.data(), part, &written), "cannot write the stream");
        if (written != part) throw FrameError("the stream took fewer bytes than written");
        bytes = bytes.subspan(part);
    }
}

void Rewind(IStream* stream)
{
    LARGE_INTEGER start{};
    ThrowIfFailed(stream->Seek(start, STREAM_SEEK_SET, nullptr), "cannot rewind the stream");
}

}  // namespace frame
