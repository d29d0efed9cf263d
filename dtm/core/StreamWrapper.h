// The primitive reads and writes of the DTM's persistence stream over one IStream. Every failure
// is raised as a CBaseException: 528 without a stream, 522 with the failing HRESULT in signed
// decimal when the stream fails or the data is not what the form allows.
//
// Forms (little-endian, no padding): a 32-bit value; a text as a 32-bit byte count and UTF-16LE
// code units without terminator; a value (VARIANT) as its 16-bit type code, then fixed-size
// bytes or, for texts and every type without a fixed size, a byte count, the UTF-16LE units and a
// 2-byte zero terminator (count 0 for a null text). Object references are neither written nor
// read: the stream never creates an object of a class that the data names.
#pragma once

#include "dtm/runtime/errors/LocationLine.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/com/Variant.h"

class CStreamWrapper {
public:
    // Longest text of a value, terminator included.
    static constexpr ULONG kMaxValueTextBytes = 1048576;

    explicit CStreamWrapper(IStream* stream);
    CStreamWrapper(const CStreamWrapper&) = delete;
    CStreamWrapper& operator=(const CStreamWrapper&) = delete;
    virtual ~CStreamWrapper() = default;

    IStream* GetStream() const { return stream_.get(); }

    DWORD ReadDWORD();
    void WriteDWORD(DWORD value);
    // The errors of the text stream form (std::runtime_error) pass through. maxBytes bounds the
    // byte count beyond the bytes that remain.
    _bstr_t ReadString(ULONG maxBytes = 0xFFFFFFFFu);
    void WriteString(const _bstr_t& text);
    _variant_t ReadVariant();
    // A value that cannot be copied raises the copy's _com_error; a value that the form cannot
    // hold raises 522; either before anything is written.
    void WriteVariant(const VARIANT& value);

    // Keeps the full current position; returns its low 32 bits.
    DWORD StoreSeekPointer();
    void RestoreSeekPointer();
    ULONGLONG GetStoredPosition() const { return stored_; }
    // Raise _com_error E_POINTER without a stream.
    void ResetSeekPointer();
    // The current position; an image beyond 4 GiB is refused (522) rather than cut short.
    DWORD GetDataSizeInBytes();
    static DWORD GetDataSizeInBytes(IStream* stream);
    ULONGLONG GetPosition();
    // Bytes between the current position and the end; false when the stream cannot tell.
    bool GetRemainingBytes(ULONGLONG& remaining);
    // Reading starts at 0, or where the caller left the stream unless that is its end.
    void FindInitialReadPosition();

    // Copies count bytes from the current position into target at its current position; a
    // failing or short read or write raises 522 (E_FAIL for a short transfer).
    void CopyTo(IStream* target, ULONG count);

    // S_OK when WriteVariant can store the value, else the HRESULT it would fail with.
    static HRESULT CheckStorable(const VARIANT& value);

    // A growable stream in memory; 534 "IStream" when it cannot be made.
    static ComPtr<IStream> CreateMemoryStream();

private:
    // A failure is raised at the caller's location.
    IStream* Held(LocationLine where = {}) const;
    void ReadBytes(void* bytes, ULONG count, LocationLine where = {});
    void WriteBytes(const void* bytes, ULONG count, LocationLine where = {});
    void SeekTo(ULONGLONG position, LocationLine where = {});
    _bstr_t ReadValueText();
    void WriteValue(const VARIANT& value, LocationLine where = {});
    _variant_t ReadValue();

    ComPtr<IStream> stream_;
    ULONGLONG stored_ = 0;
};
