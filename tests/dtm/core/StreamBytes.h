// Byte-level helpers of the persistence tests: fixtures spelled out field by field, memory
// streams over them, and a stream whose operations can be made to fail.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/Stream.h"
#include "platform/com/Variant.h"

namespace persist_test {

using Bytes = std::vector<BYTE>;

// Little-endian 16- and 32-bit values.
Bytes Word(unsigned value);
Bytes Dword(unsigned long value);
// A text of the stream: its byte count, then UTF-16LE code units (texts here are ASCII or
// given as UTF-16).
Bytes Text(std::u16string_view units);
// A text inside a value: byte count with terminator, units, terminator.
Bytes ValueText(std::u16string_view units);
Bytes Concat(std::initializer_list<Bytes> parts);

// A value of any type code with the given payload bits, made without a copy (which would refuse
// the types that values do not hold); only null texts and null objects as payload of those.
_variant_t Typed(VARTYPE vt, LONGLONG bits);

ComPtr<IStream> StreamOf(const Bytes& bytes);
ComPtr<IStream> EmptyStream();
// The whole content, whatever the position; the position is kept.
Bytes BytesOf(IStream* stream);
ULONGLONG PositionOf(IStream* stream);
void SeekTo(IStream* stream, ULONGLONG position);

// A memory stream whose operations answer a chosen result instead of working, and whose
// reported position can be moved by an offset (for positions beyond 4 GiB).
class FaultStream : public ComObject<FaultStream, IStream> {
public:
    enum Operation { kRead, kWrite, kSeek, kStat, kOperations };

    FaultStream();
    static ComPtr<FaultStream> Create(const Bytes& bytes = {});

    // The n-th call (from 0) of the operation and every later one answer the result.
    void FailFrom(Operation operation, int call, HRESULT result);
    void ReportPositionsAbove(ULONGLONG offset) { offset_ = offset; }
    IStream* Inner() { return inner_.get(); }

    HRESULT Read(void* buffer, ULONG cb, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG cb, ULONG* written) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT SetSize(ULARGE_INTEGER size) override { return inner_->SetSize(size); }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override;
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    // The result the next call of the operation answers instead of working, or S_OK.
    HRESULT Fault(Operation operation);

    ComPtr<IStream> inner_;
    int calls_[kOperations] = {};
    int failFrom_[kOperations] = {-1, -1, -1, -1};
    HRESULT results_[kOperations] = {};
    ULONGLONG offset_ = 0;
};

}  // namespace persist_test
