#include "dtm/core/StorageHeader.h"

#include "dtm/core/StreamWrapper.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/Conversions.h"

namespace {

// A text longer than the magic cannot be the magic; reading stops at its count.
bool ReadMagic(CStreamWrapper& stream, const _bstr_t& magic)
{
    try {
        return stream.ReadString(magic.length() * 2) == magic;
    } catch (...) {
        // Too short or too strange for a text: a stream without header.
        return false;
    }
}

}  // namespace

void CStorageHeader::Write(IStream* stream)
{
    CStreamWrapper wrapper(stream);
    version_ = kCurrentVersion;
    wrapper.WriteString(magic_);
    wrapper.WriteDWORD(static_cast<DWORD>(version_));
    wrapper.WriteDWORD(participantCount_);
}

void CStorageHeader::Read(IStream* stream)
{
    CStreamWrapper wrapper(stream);
    wrapper.StoreSeekPointer();
    if (!ReadMagic(wrapper, magic_)) {
        wrapper.RestoreSeekPointer();
        version_ = 0;
        return;
    }
    const auto version = static_cast<LONG>(wrapper.ReadDWORD());
    if (version < 0)
        throw CBaseException(CurrentLocation(), ErrorCode::StreamError,
                             L"Version " + CConversions::to_string(static_cast<long>(version)));
    const ULONG count = wrapper.ReadDWORD();
    version_ = version;
    participantCount_ = count;
}
