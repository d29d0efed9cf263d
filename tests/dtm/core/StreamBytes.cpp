/*
 * Builds byte sequences for the persistence tests, puts them into memory streams and reads streams
 * back, checking most stream calls with gtest expectations. Fixtures are joined from small pieces,
 * and a filled stream is handed out rewound, so a reader starts at its first byte. The fault
 * stream sits in front of a memory stream and asks a counter for each operation whether to answer
 * a chosen result or to forward the call.
 */
#include "StreamBytes.h"

namespace persist_test {

Bytes Word(unsigned value) { return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)}; }

Bytes Dword(unsigned long value)
{
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

namespace {
Bytes Units(std::u16string_view units)
{
    Bytes bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<BYTE>(unit));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    return bytes;
}
}  // namespace

// The count is in bytes and there is no terminator: u"AB" gives 4, 0, 0, 0, 0x41, 0, 0x42, 0, and
// an empty text is four zero bytes.
Bytes Text(std::u16string_view units) { return Concat({Dword(units.size() * 2), Units(units)}); }

// The terminator is counted here: u"ab" has count 6, and an empty text has count 2 followed by two
// zero bytes.
Bytes ValueText(std::u16string_view units) { return Concat({Dword(units.size() * 2 + 2), Units(units), {0, 0}}); }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

_variant_t Typed(VARTYPE vt, LONGLONG bits)
{
    _variant_t value;
    // Filling the widest member first lets a narrower type pick up the low bytes, so 0xFFFE as
    // VT_I2 reads as -2.
    value.llVal = bits;
    value.vt = vt;
    return value;
}

ComPtr<IStream> EmptyStream()
{
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(&stream), S_OK);
    return stream;
}

ComPtr<IStream> StreamOf(const Bytes& bytes)
{
    ComPtr<IStream> stream = EmptyStream();
    if (!bytes.empty()) {
        EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
    }
    // Writing leaves the position behind the last byte, where a reader would find nothing.
    SeekTo(stream.get(), 0);
    return stream;
}

ULONGLONG PositionOf(IStream* stream)
{
    ULARGE_INTEGER position{};
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position), S_OK);
    return position.QuadPart;
}

void SeekTo(IStream* stream, ULONGLONG position)
{
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{static_cast<LONGLONG>(position)}, STREAM_SEEK_SET, nullptr), S_OK);
}

Bytes BytesOf(IStream* stream)
{
    const ULONGLONG kept = PositionOf(stream);
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    Bytes bytes(stat.cbSize.QuadPart);
    SeekTo(stream, 0);
    ULONG read = 0;
    if (!bytes.empty()) {
        EXPECT_EQ(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), S_OK);
    }
    SeekTo(stream, kept);
    return bytes;
}

FaultStream::FaultStream() { CreateMemoryStream(&inner_); }

ComPtr<FaultStream> FaultStream::Create(const Bytes& bytes)
{
    ComPtr<FaultStream> stream;
    EXPECT_EQ(FaultStream::CreateInstance(&stream), S_OK);
    // Going through the inner stream keeps this setup out of the call counters.
    if (!bytes.empty()) stream->inner_->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    SeekTo(stream->inner_.get(), 0);
    return stream;
}

void FaultStream::FailFrom(Operation operation, int call, HRESULT result)
{
    // Counting restarts here, so call 0 is the first call after arming, whatever ran before.
    calls_[operation] = 0;
    failFrom_[operation] = call;
    results_[operation] = result;
}

HRESULT FaultStream::Fault(Operation operation)
{
    const int call = calls_[operation]++;
    // A negative start means the operation is not armed. With a start of 1, call 0 gets S_OK and
    // calls 1, 2 and later get the result.
    return failFrom_[operation] >= 0 && call >= failFrom_[operation] ? results_[operation] : S_OK;
}

HRESULT FaultStream::Read(void* buffer, ULONG cb, ULONG* read)
{
    if (HRESULT hr = Fault(kRead); hr != S_OK) {
        if (read) *read = 0;
        return hr;
    }
    return inner_->Read(buffer, cb, read);
}

HRESULT FaultStream::Write(const void* buffer, ULONG cb, ULONG* written)
{
    if (HRESULT hr = Fault(kWrite); hr != S_OK) {
        // A stream that says it succeeded but took half the bytes.
        if (written) *written = hr == S_FALSE ? cb / 2 : 0;
        // S_FALSE armed on a write stands for a partial write: the caller sees S_OK and a count of
        // 2 for 4 bytes, while nothing reaches the inner stream.
        return hr == S_FALSE ? S_OK : hr;
    }
    return inner_->Write(buffer, cb, written);
}

HRESULT FaultStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition)
{
    if (HRESULT hr = Fault(kSeek); hr != S_OK) return hr;
    HRESULT hr = inner_->Seek(move, origin, newPosition);
    // Only the reported number moves; the inner position stays real, so reads and writes still
    // work on the small content.
    if (newPosition) newPosition->QuadPart += offset_;
    return hr;
}

HRESULT FaultStream::Stat(STATSTG* stat, DWORD flags)
{
    if (HRESULT hr = Fault(kStat); hr != S_OK) return hr;
    HRESULT hr = inner_->Stat(stat, flags);
    if (stat) stat->cbSize.QuadPart += offset_;
    return hr;
}

}  // namespace persist_test
