// The download's state and its request-time check: unapplied edits of the offline store are
// downloaded only in their applied form, and only when the user agrees to discard them.
#pragma once

#include "DeviceModel/dataset/IDownloadService.h"
#include "DeviceModel/dataset/TransferService.h"

class CDownloadService : public CTransferServiceOf<IDownloadService> {
public:
    explicit CDownloadService(const CUpDownLoadEnvironment& environment);

    // On the frame's thread: with unapplied edits the user is asked; OK discards them, any other
    // answer refuses the download and keeps them.
    bool CheckUnappliedData() override;
};
