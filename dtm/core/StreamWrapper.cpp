/*
 * Turns numbers, texts and VARIANT values into bytes on an IStream and back. Reads and writes of
 * fixed-length data go through helpers that treat a short transfer as a failure, while reading a
 * value uses _com_error inside and converts it at ReadVariant. CheckStorable applies the limits of
 * the reading side before a value is written, so the two sides must be changed together. Position
 * handling shares one stored offset, which must be set before RestoreSeekPointer is of use.
 */
#include "dtm/core/StreamWrapper.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "platform/com/ComError.h"

// WriteValue and ReadValue copy the first bytes of the VARIANT's union directly; on a big-endian
// machine those would not be the low-order bytes of a number.
static_assert(std::endian::native == std::endian::little, "values are copied in their in-memory order");

namespace {

// Bounds the buffer of CopyTo, whatever the size of the image.
constexpr ULONG kCopyChunk = 64 * 1024;

// Raised at the caller's location.
[[noreturn]] void RaiseStreamError(HRESULT hr, LocationLine where = {})
{
    // The HRESULT appears as a signed number: STG_E_READFAULT, 0x8003001E, becomes -2147287010.
    throw CBaseException(where, ErrorCode::StreamError, CConversions::to_string(static_cast<long>(hr)));
}

// Bytes of a value of a fixed-size type; 0 for the types written as text.
ULONG FixedSize(VARTYPE vt)
{
    // A type listed here is stored as raw bytes, and any other as text. The sizes are part of the
    // stored form, so changing one makes existing images unreadable.
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_BOOL: case VT_UI2: return 2;
    case VT_I4: case VT_R4: case VT_ERROR: case VT_UI4: case VT_INT: case VT_UINT: return 4;
    case VT_R8: case 6 /* currency */: case VT_DATE: case VT_I8: case VT_UI8: return 8;
    default: return 0;
    }
}

bool IsObjectReference(VARTYPE vt) { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }

// The UTF-16LE bytes of a value's text with its terminator; the caller checks the size.
std::string ValueTextBytes(const VARIANT& text)
{
    std::string bytes = CStringUtilities::ToUtf16LE(std::wstring_view(text.bstrVal, SysStringLen(text.bstrVal)));
    bytes.append(2, '\0');
    return bytes;
}

// The value as text, as the form stores every type without a fixed size.
HRESULT ToText(const VARIANT& value, _variant_t& text)
{
    if (value.vt == VT_BSTR) return VariantCopy(&text, &value);
    return VariantChangeType(&text, &value, 0, VT_BSTR);
}

}  // namespace

CStreamWrapper::CStreamWrapper(IStream* stream) : stream_(stream) {}

IStream* CStreamWrapper::Held(LocationLine where) const
{
    if (!stream_) throw CBaseException(where, ErrorCode::ClassNotInitialized, L"");
    return stream_.get();
}

void CStreamWrapper::ReadBytes(void* bytes, ULONG count, LocationLine where)
{
    ULONG read = 0;
    HRESULT hr = Held(where)->Read(bytes, count, &read);
    // A stream may report success and still deliver fewer bytes at its end, so the count is
    // compared as well.
    if (SUCCEEDED(hr) && read != count) hr = STG_E_READFAULT;
    if (hr != S_OK) RaiseStreamError(hr, where);
}

void CStreamWrapper::WriteBytes(const void* bytes, ULONG count, LocationLine where)
{
    ULONG written = 0;
    HRESULT hr = Held(where)->Write(bytes, count, &written);
    if (SUCCEEDED(hr) && written != count) hr = STG_E_MEDIUMFULL;
    if (hr != S_OK) RaiseStreamError(hr, where);
}

void CStreamWrapper::SeekTo(ULONGLONG position, LocationLine where)
{
    HRESULT hr = Held(where)->Seek(LARGE_INTEGER{static_cast<LONGLONG>(position)}, STREAM_SEEK_SET, nullptr);
    if (hr != S_OK) RaiseStreamError(hr, where);
}

DWORD CStreamWrapper::ReadDWORD()
{
    BYTE bytes[4] = {};
    ReadBytes(bytes, sizeof bytes);
    // The top byte is widened to DWORD before the shift, since as an int a value from 0x80 up
    // would reach the sign bit.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

void CStreamWrapper::WriteDWORD(DWORD value)
{
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    WriteBytes(bytes, sizeof bytes);
}

_bstr_t CStreamWrapper::ReadString(ULONG maxBytes) { return CStringUtilities::ReadFromStream(Held(), maxBytes); }

void CStreamWrapper::WriteString(const _bstr_t& text) { CStringUtilities::WriteToStream(text, Held()); }

ULONGLONG CStreamWrapper::GetPosition()
{
    ULARGE_INTEGER position{};
    HRESULT hr = Held()->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position);
    if (hr != S_OK) RaiseStreamError(hr);
    return position.QuadPart;
}

bool CStreamWrapper::GetRemainingBytes(ULONGLONG& remaining)
{
    STATSTG stat{};
    const ULONGLONG position = GetPosition();
    // stream_ can be used directly because GetPosition has already raised if there is none.
    if (stream_->Stat(&stat, STATFLAG_NONAME) != S_OK) return false;
    // A position beyond the end is possible after a seek; the test yields 0 there instead of
    // letting the unsigned subtraction wrap.
    remaining = stat.cbSize.QuadPart > position ? stat.cbSize.QuadPart - position : 0;
    return true;
}

DWORD CStreamWrapper::StoreSeekPointer()
{
    stored_ = GetPosition();
    // The return value is only informative beyond 4 GiB; RestoreSeekPointer uses the full offset
    // in stored_.
    return static_cast<DWORD>(stored_);
}

void CStreamWrapper::RestoreSeekPointer() { SeekTo(stored_); }

void CStreamWrapper::ResetSeekPointer()
{
    if (!stream_) _com_issue_error(E_POINTER);
    SeekTo(0);
}

DWORD CStreamWrapper::GetDataSizeInBytes() { return GetDataSizeInBytes(stream_.get()); }

DWORD CStreamWrapper::GetDataSizeInBytes(IStream* stream)
{
    if (!stream) _com_issue_error(E_POINTER);
    ULARGE_INTEGER position{};
    HRESULT hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position);
    // This is the image's size only while the stream stands right behind an image that began at
    // offset 0.
    if (hr == S_OK && position.QuadPart > 0xFFFFFFFFu) hr = STG_E_MEDIUMFULL;
    if (hr != S_OK) RaiseStreamError(hr);
    return static_cast<DWORD>(position.QuadPart);
}

void CStreamWrapper::FindInitialReadPosition()
{
    IStream* stream = Held();
    ULARGE_INTEGER current{}, end{};
    HRESULT hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &current);
    if (hr != S_OK) RaiseStreamError(hr);
    if (current.QuadPart == 0) return;
    const _bstr_t location = CurrentLocation();
    RuntimeLog(LOG_LEVEL_WARNING, L"", location, L"Stream pointer is not 0!", L"");
    // Seeking is how the end is found, and it moves the pointer; the last lines of this method
    // must therefore put it back when reading is to start at the old position.
    hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, &end);
    if (hr != S_OK) RaiseStreamError(hr);
    if (current.QuadPart == end.QuadPart) {
        RuntimeLog(LOG_LEVEL_WARNING, L"", location, L"Stream pointer was at the end of the stream. Set pointer to 0!", L"");
        SeekTo(0);
        // Keeps a later RestoreSeekPointer in step with the position chosen here.
        stored_ = 0;
        return;
    }
    SeekTo(current.QuadPart);
    stored_ = current.QuadPart;
}

void CStreamWrapper::CopyTo(IStream* target, ULONG count)
{
    IStream* source = Held();
    if (!target) RaiseStreamError(E_POINTER);
    std::vector<BYTE> buffer(std::min(count, kCopyChunk));
    for (ULONG done = 0; done < count;) {
        // A count of 150000 is copied as 65536, 65536 and 18928 bytes; a count of 0 copies
        // nothing.
        const ULONG chunk = std::min(kCopyChunk, count - done);
        ULONG read = 0, written = 0;
        HRESULT hr = source->Read(buffer.data(), chunk, &read);
        if (hr == S_OK && read == chunk) hr = target->Write(buffer.data(), chunk, &written);
        // After a short read the write is skipped and written is still 0, so this one test catches
        // short reads and short writes alike.
        if (hr == S_OK && written != chunk) hr = E_FAIL;
        // A success code other than S_OK also ends the copy, and is reported as E_FAIL so that the
        // error never carries a success value.
        if (hr != S_OK) RaiseStreamError(FAILED(hr) ? hr : E_FAIL);
        done += chunk;
    }
}

HRESULT CStreamWrapper::CheckStorable(const VARIANT& value)
{
    if (IsObjectReference(value.vt)) return DISP_E_BADVARTYPE;
    if (FixedSize(value.vt) != 0) return S_OK;
    _variant_t text;
    HRESULT hr = ToText(value, text);
    if (FAILED(hr)) return hr;
    // The text as written, terminator included, must be one that reading accepts. A character
    // takes at most 4 bytes, so only long texts need to be measured.
    const ULONG length = SysStringLen(text.bstrVal);
    // The limit works out at 1048574 / 4 = 262143 characters. A text of that length needs at most
    // 1048572 bytes plus 2 for the terminator, which fits, so only longer ones are converted to be
    // measured.
    if (length > (kMaxValueTextBytes - 2) / 4 && ValueTextBytes(text).size() > kMaxValueTextBytes)
        return STG_E_MEDIUMFULL;
    return S_OK;
}

void CStreamWrapper::WriteVariant(const VARIANT& value)
{
    _variant_t copy;
    HRESULT hr = VariantCopy(&copy, &value);
    if (FAILED(hr)) _com_issue_error(hr);
    // The check runs on the copy that is then written, and before the first byte goes out.
    hr = CheckStorable(copy);
    if (FAILED(hr)) RaiseStreamError(hr);
    WriteValue(copy);
}

void CStreamWrapper::WriteValue(const VARIANT& value, LocationLine where)
{
    const BYTE type[2] = {static_cast<BYTE>(value.vt), static_cast<BYTE>(value.vt >> 8)};
    if (const ULONG size = FixedSize(value.vt)) {
        BYTE bytes[2 + 8];
        std::memcpy(bytes, type, 2);
        std::memcpy(bytes + 2, &value.llVal, size);
        // Type code and value go out in a single write, so no separate step can fail between them.
        WriteBytes(bytes, 2 + size, where);
        return;
    }
    _variant_t text;
    HRESULT hr = ToText(value, text);
    if (FAILED(hr)) RaiseStreamError(hr, where);
    std::string bytes(reinterpret_cast<const char*>(type), 2);
    // A null text has count 0, while an empty but present one has count 2 for its terminator. The
    // text AB is stored as 08 00, then 06 00 00 00, then 41 00 42 00 00 00.
    const std::string units = text.bstrVal ? ValueTextBytes(text) : std::string();
    const auto count = static_cast<DWORD>(units.size());
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(count >> shift));
    bytes += units;
    WriteBytes(bytes.data(), static_cast<ULONG>(bytes.size()), where);
}

_variant_t CStreamWrapper::ReadVariant()
{
    try {
        return ReadValue();
    } catch (const _com_error& error) {
        RaiseStreamError(error.Error());
    }
}

// Failures inside are _com_errors with the HRESULT that ReadVariant reports.
_variant_t CStreamWrapper::ReadValue()
{
    if (!stream_) _com_issue_error(E_POINTER);
    BYTE type[2] = {};
    ULONG read = 0;
    if (stream_->Read(type, 2, &read) != S_OK || read != 2) _com_issue_error(STG_E_READFAULT);
    const VARTYPE vt = static_cast<VARTYPE>(type[0] | type[1] << 8);
    // Refused from the type code alone, before any more of the data is read.
    if (IsObjectReference(vt)) _com_issue_error(DISP_E_BADVARTYPE);
    _variant_t value;
    if (const ULONG size = FixedSize(vt)) {
        VARIANT raw;
        VariantInit(&raw);
        // Clears all eight bytes, as a smaller type fills only the first of them.
        raw.llVal = 0;
        if (stream_->Read(&raw.llVal, size, &read) != S_OK || read != size) _com_issue_error(STG_E_READFAULT);
        raw.vt = vt;
        HRESULT hr = VariantCopy(&value, &raw);  // refuses a type that values do not hold here
        if (FAILED(hr)) _com_issue_error(hr);
        return value;
    }
    _bstr_t text = ReadValueText();
    value.vt = VT_BSTR;
    // Detach hands the string over to the variant, which frees it from then on.
    value.bstrVal = text.Detach();
    // The text is converted back to the type it was stored from; text that does not convert raises
    // a _com_error.
    if (vt != VT_BSTR) value.ChangeType(vt);
    return value;
}

// A failed read leaves the stream where the text began.
_bstr_t CStreamWrapper::ReadValueText()
{
    // The type code has been consumed by now, so after a failure the stream stands behind it, at
    // the byte count.
    const ULONGLONG start = GetPosition();
    try {
        BYTE header[4] = {};
        ULONG read = 0;
        if (stream_->Read(header, 4, &read) != S_OK || read != 4) _com_issue_error(STG_E_READFAULT);
        const ULONG count = header[0] | header[1] << 8 | header[2] << 16 | static_cast<ULONG>(header[3]) << 24;
        if (count == 0) return _bstr_t();
        ULONGLONG remaining = 0;
        // The count is tested before the buffer is allocated, so a damaged one cannot ask for more
        // than 1048576 bytes. Odd counts cannot hold whole UTF-16 units.
        if (count % 2 != 0 || count > kMaxValueTextBytes || (GetRemainingBytes(remaining) && count > remaining))
            _com_issue_error(STG_E_INVALIDPARAMETER);
        std::string bytes(count, '\0');
        if (stream_->Read(bytes.data(), count, &read) != S_OK || read != count) _com_issue_error(STG_E_READFAULT);
        // Indexing is in range because the count is even and not 0, hence at least 2.
        if (bytes[count - 1] != 0 || bytes[count - 2] != 0) _com_issue_error(STG_E_INVALIDPARAMETER);
        bytes.resize(count - 2);
        return _bstr_t(CStringUtilities::FromUtf16LE(bytes));
    } catch (...) {
        // The result of this seek is ignored so that the first error is the one passed on.
        stream_->Seek(LARGE_INTEGER{static_cast<LONGLONG>(start)}, STREAM_SEEK_SET, nullptr);
        throw;
    }
}

ComPtr<IStream> CStreamWrapper::CreateMemoryStream()
{
    ComPtr<IStream> stream;
    if (FAILED(::CreateMemoryStream(&stream)) || !stream)
        throw CBaseException(CurrentLocation(), ErrorCode::ComObjectFailed, L"IStream");
    return stream;
}
