/*
 * Defines the byte order of a stored data set for writing and for reading back. Write emits all
 * fields, while reading takes two calls: ReadHead fills the header, whose version and participant
 * count then steer ReadBody on the same stream. The caller can examine the device type between the
 * two.
 */
#include "dtm/core/DataSetImage.h"

#include "dtm/core/StreamWrapper.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/Conversions.h"

namespace {

// Versions from which the image carries each value.
constexpr LONG kVersionWithDataSetState = 2;
constexpr LONG kVersionWithModifiedInDevice = 3;
constexpr LONG kVersionWithRepository = 4;

// Fewest bytes of one text: its count.
constexpr ULONGLONG kMinTextBytes = 4;

}  // namespace

void CDataSetImage::Write(CStreamWrapper& stream, CStorageHeader& header, IRepository& live)
{
    header.SetParticipantCount(static_cast<ULONG>(participants.size()));
    header.Write(stream.GetStream());
    stream.WriteString(deviceType);
    // An absent value is written as 0 rather than left out, so the later fields keep their place.
    stream.WriteDWORD(dataSetState.value_or(0));
    stream.WriteDWORD(modifiedInDevice.value_or(false) ? 1 : 0);
    live.Save(stream);
    for (const _bstr_t& text : participants) stream.WriteString(text);
}

void CDataSetImage::ReadHead(CStreamWrapper& stream, CStorageHeader& header)
{
    header.Read(stream.GetStream());
    deviceType = stream.ReadString();
}

void CDataSetImage::ReadBody(CStreamWrapper& stream, const CStorageHeader& header, size_t registered)
{
    const LONG version = header.GetVersion();
    if (version >= kVersionWithDataSetState) dataSetState = stream.ReadDWORD();
    if (version >= kVersionWithModifiedInDevice) modifiedInDevice = stream.ReadDWORD() != 0;
    if (version >= kVersionWithRepository) {
        repository.Load(stream);
        hasRepository = true;
    }
    const ULONGLONG count = version > 0 ? header.GetParticipantCount() : registered;
    ULONGLONG remaining = 0;
    // With 10 bytes left, 10 / 4 = 2 texts fit at most, so a count of 3 is refused. When
    // GetRemainingBytes returns false, the test is skipped.
    if (stream.GetRemainingBytes(remaining) && count > remaining / kMinTextBytes)
        throw CBaseException(CurrentLocation(), ErrorCode::StreamError,
                             L"Participant count " + CConversions::to_string(static_cast<unsigned long>(count)));
    participants.clear();
    for (ULONGLONG i = 0; i < count; ++i) participants.push_back(stream.ReadString());
}
