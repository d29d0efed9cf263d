// The first fields of the DTM's persistence stream: the magic text, the image version and the
// number of participant texts at its end. An image without the magic is of version 0.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Stream.h"

class CStorageHeader {
public:
    static constexpr const wchar_t* kMagic = L"786733B6-1A38-4008-8279-35199C31106C";
    static constexpr LONG kCurrentVersion = 4;

    virtual ~CStorageHeader() = default;

    // Sets the version to the current one and writes magic, version and participant count.
    void Write(IStream* stream);
    // Reads the header, or finds it missing: then the version is 0, the stream is back where it
    // was and the participant count keeps its value. A negative version is refused (522).
    void Read(IStream* stream);

    LONG GetVersion() const { return version_; }
    ULONG GetParticipantCount() const { return participantCount_; }
    void SetParticipantCount(ULONG count) { participantCount_ = count; }

private:
    _bstr_t magic_ = kMagic;
    LONG version_ = kCurrentVersion;
    ULONG participantCount_ = 0;
};
