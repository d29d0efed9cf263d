// The Quillon's content as the device model asks for it: each initializer made on demand for
// the store or service it fills.
#pragma once

#include "DeviceModel/model/IDeviceContent.h"

class CQuillonContent : public IDeviceContent {
public:
    std::unique_ptr<IInitializer> CreateParameterInitializer(IVirtualMemory* store, ICommonServices* commonServices,
                                                             IOperations* operations) override;
    std::unique_ptr<IInitializer> CreateCommandInitializer(CCommandAssembler* assembler,
                                                           CCommandSelector* selector) override;
    std::unique_ptr<IInitializer> CreateTransferListInitializer(IUploadService* upload,
                                                                IDownloadService* download) override;
    std::unique_ptr<IInitializer> CreateMenuInitializer(IMenuBuilder* builder) override;
    std::unique_ptr<IInitializer> CreateMethodInitializer(CMethodEnvironment* environment) override;
    std::unique_ptr<IInitializer> CreateServicesInitializer(IDeviceModel* model) override;
};
