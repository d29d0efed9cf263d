// The data-set image of a DTM after its storage header: the device type, the data-set state,
// the modified-in-device flag, the repository and the participants' texts, and their order in
// the stream. Versions 0 to 3 carry fewer fields: 0 has no header and no values, 1 adds the
// header, 2 the data-set state, 3 the modified-in-device flag, 4 the repository.
#pragma once

#include <optional>
#include <vector>

#include "dtm/core/Repository.h"
#include "dtm/core/StorageHeader.h"

class CStreamWrapper;

class CDataSetImage {
public:
    _bstr_t deviceType;
    // Absent when read from an image of a version that does not carry them.
    std::optional<DWORD> dataSetState;
    std::optional<bool> modifiedInDevice;
    bool hasRepository = false;
    CRepository repository;  // the entries read; writing takes the live repository instead
    std::vector<_bstr_t> participants;

    // The header (with the participant count of this image) and every field, in stream order.
    // Writing changes no modified flag: the caller clears them once the whole image is written.
    void Write(CStreamWrapper& stream, CStorageHeader& header, IRepository& live);

    // The header and the device-type text.
    void ReadHead(CStreamWrapper& stream, CStorageHeader& header);
    // The values that the header's version carries, then the participant texts: the header's
    // count of them, or with version 0 (no header) one for each of the registered participants.
    // A count beyond the bytes that remain is refused before anything is read.
    void ReadBody(CStreamWrapper& stream, const CStorageHeader& header, size_t registered);
};
