/*
 * Implements IStream over a growing byte vector and over a file descriptor. Both give CopyTo to
 * one block-copy loop that uses only Read and Write, so either kind can be copied to another kind
 * of stream, and both fill Stat through one helper. The memory stream tracks its own position,
 * while the file stream leaves it to the descriptor's offset in the system.
 */
#include "platform/com/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/Guid.h"

namespace {

// Callers pass a base of at least 0, so only a forward move can overflow, and that is tested
// before the sum is formed. Base 10 with move -11 gives -1 and fails; move -10 gives 0 and is
// accepted. The stream's size is no upper limit. On failure out stays as it was.
HRESULT NewPosition(LONGLONG base, LONGLONG move, ULONGLONG& out)
{
    if ((move > 0 && base > INT64_MAX - move) || base + move < 0) return STG_E_INVALIDFUNCTION;
    out = static_cast<ULONGLONG>(base + move);
    return S_OK;
}

HRESULT FillStat(STATSTG* stat, DWORD flags, ULONGLONG size, const std::wstring& name, DWORD mode)
{
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = size;
    stat->grfMode = mode;
    if (!(flags & STATFLAG_NONAME)) {
        // The size counts the terminating null, which the copy below takes along: a name of 3
        // characters needs room for 4. The caller owns the text and frees it with CoTaskMemFree.
        stat->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(wchar_t)));
        if (!stat->pwcsName) return E_OUTOFMEMORY;
        std::wmemcpy(stat->pwcsName, name.c_str(), name.size() + 1);
    }
    return S_OK;
}

// The generic CopyTo: read blocks from the source and write them to the target.
HRESULT CopyBetween(IStream* source, IStream* target, ULONGLONG cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written)
{
    if (!target) return STG_E_INVALIDPOINTER;
    ULONGLONG totalRead = 0, totalWritten = 0;
    std::vector<char> block(64 * 1024);
    HRESULT hr = S_OK;
    // Copies from the current position of both streams until cb bytes are read or the source runs
    // out. With 100000 bytes left and a cb of 200000, the first round moves 65536; the second asks
    // for 65536, gets 34464 and ends the loop.
    while (totalRead < cb) {
        ULONG want = static_cast<ULONG>(std::min<ULONGLONG>(block.size(), cb - totalRead));
        ULONG got = 0;
        hr = source->Read(block.data(), want, &got);
        if (FAILED(hr)) break;
        totalRead += got;
        ULONG put = 0;
        if (got) {
            hr = target->Write(block.data(), got, &put);
            totalWritten += put;
            if (FAILED(hr)) break;
            // A target that reports success but takes fewer bytes would leave a hole in the copy,
            // so it counts as full.
            if (put != got) {
                hr = STG_E_MEDIUMFULL;
                break;
            }
        }
        if (got < want) {
            hr = S_OK;
            break;
        }
    }
    // The totals are given after a failed read or write too, so the caller can tell how far the
    // copy came.
    if (read) read->QuadPart = totalRead;
    if (written) written->QuadPart = totalWritten;
    return hr;
}

// The position may lie past the end of the data: Seek and a shrinking SetSize both allow it, Read
// then finds nothing, and Write fills the gap.
class CMemoryStream : public ComObject<CMemoryStream, IStream> {
public:
    HRESULT Read(void* buffer, ULONG cb, ULONG* read) override
    {
        if (!buffer && cb) return STG_E_INVALIDPOINTER;
        // Testing first keeps the unsigned subtraction from wrapping when the position is past the
        // end. With 10 bytes, position 8 and cb 5, 2 bytes are read and the answer is S_FALSE.
        ULONGLONG available = position_ < data_.size() ? data_.size() - position_ : 0;
        ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(cb, available));
        if (n) std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        if (read) *read = n;
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* buffer, ULONG cb, ULONG* written) override
    {
        if (!buffer && cb) return STG_E_INVALIDPOINTER;
        if (written) *written = 0;
        if (position_ + cb > data_.max_size()) return STG_E_MEDIUMFULL;
        try {
            // The vector grows before anything is copied, and resize zeroes the new bytes. With 4
            // bytes held, position 10 and cb 2, the size becomes 12 and bytes 4 to 9 read as zero.
            // If memory runs out, data and position are unchanged.
            if (position_ + cb > data_.size()) data_.resize(static_cast<std::size_t>(position_ + cb));
        } catch (...) {
            return STG_E_MEDIUMFULL;
        }
        if (cb) std::memcpy(data_.data() + position_, buffer, cb);
        position_ += cb;
        if (written) *written = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        LONGLONG base = origin == STREAM_SEEK_SET ? 0
                      : origin == STREAM_SEEK_CUR ? static_cast<LONGLONG>(position_)
                      : origin == STREAM_SEEK_END ? static_cast<LONGLONG>(data_.size())
                                                  : -1;
        if (base < 0) return STG_E_INVALIDFUNCTION;
        ULONGLONG target = 0;
        HRESULT hr = NewPosition(base, move.QuadPart, target);
        if (FAILED(hr)) return hr;
        position_ = target;
        if (newPosition) newPosition->QuadPart = position_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        try {
            data_.resize(static_cast<std::size_t>(size.QuadPart));
        } catch (...) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        return CopyBetween(this, target, cb.QuadPart, read, written);
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override { return FillStat(stat, flags, data_.size(), L"", STGM_READWRITE); }
    HRESULT Clone(IStream** clone) override
    {
        if (!clone) return STG_E_INVALIDPOINTER;
        CMemoryStream* copy = nullptr;
        HRESULT hr = CreateInstance(&copy);
        if (FAILED(hr)) return hr;
        copy->data_ = data_;
        copy->position_ = position_;
        *clone = copy;
        return S_OK;
    }

private:
    std::vector<char> data_;
    ULONGLONG position_ = 0;
};

class CFileStream : public ComObject<CFileStream, IStream> {
public:
    // Takes over fd, which the destructor closes. CreateFileStream passes just the access bits as
    // mode, so the comparison with STGM_READ in Write and SetSize works.
    CFileStream(int fd, std::wstring path, DWORD mode) : fd_(fd), path_(std::move(path)), mode_(mode) {}
    ~CFileStream() override { ::close(fd_); }

    HRESULT Read(void* buffer, ULONG cb, ULONG* read) override
    {
        if (!buffer && cb) return STG_E_INVALIDPOINTER;
        ULONG total = 0;
        // A single read may deliver less than asked for without being at the end, as from a pipe,
        // so it repeats until cb bytes are there or read gives 0. A call interrupted by a signal
        // is tried again.
        while (total < cb) {
            ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, cb - total);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                if (read) *read = total;
                return STG_E_READFAULT;
            }
            if (n == 0) break;
            total += static_cast<ULONG>(n);
        }
        if (read) *read = total;
        return total == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* buffer, ULONG cb, ULONG* written) override
    {
        if (!buffer && cb) return STG_E_INVALIDPOINTER;
        if (mode_ == STGM_READ) return STG_E_ACCESSDENIED;
        ULONG total = 0;
        while (total < cb) {
            ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + total, cb - total);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (written) *written = total;
                return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
            }
            total += static_cast<ULONG>(n);
        }
        if (written) *written = total;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        int whence = origin == STREAM_SEEK_SET ? SEEK_SET : origin == STREAM_SEEK_CUR ? SEEK_CUR : SEEK_END;
        if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
        off_t result = ::lseek(fd_, static_cast<off_t>(move.QuadPart), whence);
        if (result < 0) return STG_E_INVALIDFUNCTION;
        if (newPosition) newPosition->QuadPart = static_cast<ULONGLONG>(result);
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (mode_ == STGM_READ) return STG_E_ACCESSDENIED;
        return ::ftruncate(fd_, static_cast<off_t>(size.QuadPart)) == 0 ? S_OK : STG_E_MEDIUMFULL;
    }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        return CopyBetween(this, target, cb.QuadPart, read, written);
    }
    // Writes go straight to the descriptor, so Commit has only to push them to the disk, and
    // Revert leaves them in place.
    HRESULT Commit(DWORD) override { return ::fsync(fd_) == 0 ? S_OK : STG_E_WRITEFAULT; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override
    {
        struct stat st{};
        if (::fstat(fd_, &st) != 0) return STG_E_ACCESSDENIED;
        return FillStat(stat, flags, static_cast<ULONGLONG>(st.st_size), path_, mode_);
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    int fd_;
    std::wstring path_;
    DWORD mode_;
};

}  // namespace

HRESULT CreateMemoryStream(IStream** stream)
{
    if (!stream) return E_POINTER;
    return CMemoryStream::CreateInstance(stream);
}

HRESULT CreateFileStream(const std::wstring& path, DWORD mode, IStream** stream)
{
    if (!stream) return E_POINTER;
    *stream = nullptr;
    // A NUL would end the name the system gets before the path does: another file.
    if (const std::size_t nul = path.find(L'\0'); nul != std::wstring::npos)
        return FailWithErrorInfo(
            E_INVALIDARG, L"file stream",
            L"cannot open " + Utf8ToWide(PrintableText(path.substr(0, nul))) + L"...: the path holds a NUL there");
    // The low two bits choose the access. A mode of 0x1002 gives 2, hence O_RDWR, and its
    // STGM_CREATE bit adds O_CREAT and O_TRUNC, so existing content is lost.
    DWORD access = mode & 0x3;
    int flags = access == STGM_READ ? O_RDONLY : access == STGM_WRITE ? O_WRONLY : O_RDWR;
    if (mode & STGM_CREATE) flags |= O_CREAT | O_TRUNC;
    flags |= O_CLOEXEC;
    int fd = ::open(WideToUtf8(path).c_str(), flags, 0644);
    if (fd < 0) {
        // Saved at once, since the text conversions below may change errno before strerror sees
        // it.
        const int error = errno;
        return FailWithErrorInfo(
            error == ENOENT ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED, L"file stream",
            L"cannot open " + Utf8ToWide(PrintableText(path)) + L": " + Utf8ToWide(std::strerror(error)));
    }
    CFileStream* file = new (std::nothrow) CFileStream(fd, path, access);
    // No stream exists yet to close the descriptor, so it is closed here.
    if (!file) {
        ::close(fd);
        return E_OUTOFMEMORY;
    }
    file->AddRef();
    *stream = file;
    return S_OK;
}
