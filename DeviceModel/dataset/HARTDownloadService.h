// The download run over HART: the listed parameters of the offline store written to the device
// one by one, each followed by the reads of what depends on it, then the (empty) list of HART
// commands. Like the upload, the run names the offline store for its own thread only.
//
// The online store, the DTM's image of the device, takes the written set whole only from a run
// that completed. A run that failed or was cancelled leaves the image as it was for what it never
// sent and takes the values that the writes the device confirmed carried; the rest of what it
// sent (the failed write's values, the others its write command carried) it marks invalid: the
// device may have taken them, so the image no longer tells what the device holds until they are
// read again. So the image, and its notices to the controls, say what of a broken-off download
// reached the device.
#pragma once

#include <memory>
#include <vector>

#include "DeviceModel/communication/CommandIdentifier.h"
#include "DeviceModel/dataset/DownloadService.h"

class CHARTDownloadService : public CDownloadService {
public:
    explicit CHARTDownloadService(const CUpDownLoadEnvironment& environment);
    ~CHARTDownloadService() override;

    bool PerformDownloadToDevice(bool& aborted) override;

private:
    void ProcessParameterList(std::uint32_t count, std::uint32_t total);
    void ProcessCommandList(std::uint32_t count, std::uint32_t total);
    // After a run that did not complete, in one step under the device-model lock: what the
    // writes the device confirmed carried taken from the offline store, the rest of what the run
    // sent marked as not known; each parameter told of once after the lock.
    void SettleOnlineImage();
    // The parameters the writes carried: each written one and the others its write command sends.
    std::vector<std::int32_t> Carried(const std::vector<std::int32_t>& writes);

    std::vector<std::unique_ptr<CCommandIdentifier>> m_commands;
    // The run's writes begun, and those the device confirmed, in order; the worker's.
    std::vector<std::int32_t> m_sent;
    std::vector<std::int32_t> m_confirmed;
};
