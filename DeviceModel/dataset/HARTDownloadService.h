// The download run over HART: the listed parameters of the offline store written to the device
// one by one, each followed by the reads of what depends on it, then the (empty) list of HART
// commands. Like the upload, the run names the offline store for its own thread only.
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

    std::vector<std::unique_ptr<CCommandIdentifier>> m_commands;
};
