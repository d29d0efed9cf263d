// The upload's state and the steps every upload run shares: the before image of the offline
// store, taken on the worker when a run starts and applied when the run fails or is aborted,
// so that edits the upload discarded come back.
#pragma once

#include "DeviceModel/dataset/IUploadService.h"
#include "DeviceModel/dataset/TransferService.h"
#include "DeviceModel/parameters/BinaryBuffer.h"

class CUploadService : public CTransferServiceOf<IUploadService> {
public:
    explicit CUploadService(const CUpDownLoadEnvironment& environment);

    // The upload always goes ahead: its run discards unapplied edits after it took the before
    // image.
    bool CheckUnappliedData() override { return true; }

protected:
    // Both buffers of the offline store, under the device-model lock.
    void TakeBeforeImage();
    void ApplyBeforeImage();
    // The offline store's working copy made again from its applied buffer.
    void DiscardUnappliedData();
    // Progress 100, the flag lowered, the before image back.
    void HandleAbort();
    void RunStoreUpdaters();

private:
    CBinaryBuffer m_workingImage;
    CBinaryBuffer m_appliedImage;
};
