// The parameters that a whole-data-set upload reads and a download writes: tag, message,
// descriptor and date, each through the command the command table chooses for it.
#pragma once

#include <cstdint>
#include <vector>

#include "DeviceModel/model/IInitializer.h"

class IDownloadService;
class IUploadService;

namespace QuillonContent {

const std::vector<std::int32_t>& TransferredParameters();

}  // namespace QuillonContent

class CCommunicationServiceInitializer : public IInitializer {
public:
    // Neither is owned.
    CCommunicationServiceInitializer(IUploadService* upload, IDownloadService* download)
        : m_upload(upload), m_download(download)
    {
    }

    void Initialize() override;

private:
    IUploadService* m_upload;
    IDownloadService* m_download;
};
