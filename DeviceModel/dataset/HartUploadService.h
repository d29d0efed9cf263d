// The upload run over HART: the listed parameters read from the device one by one into the
// offline store, each read command sent once, then the (empty) list of HART commands.
//
// The run names the offline store for its own thread only (CParameters::CStoreScope): other
// threads keep seeing the store the registry has selected.
#pragma once

#include <memory>
#include <vector>

#include "DeviceModel/communication/CommandIdentifier.h"
#include "DeviceModel/dataset/UploadService.h"

class CHartUploadService : public CUploadService {
public:
    explicit CHartUploadService(const CUpDownLoadEnvironment& environment);
    ~CHartUploadService() override;

    bool PerformUploadFromDevice(bool& aborted) override;

private:
    void ProcessParameterList(std::uint32_t count, std::uint32_t total);
    void ProcessCommandList(std::uint32_t count, std::uint32_t total);
    // The listed ids whose read command no earlier read of this run carried.
    std::vector<std::int32_t> ReadsToDo();
    // The read values applied, the run's progress ended and the data set complete.
    void Complete();

    std::vector<std::unique_ptr<CCommandIdentifier>> m_commands;
};
