// The device type's content as the device model asks for it: the initializers generated from
// the device description, made on demand for the store or service they fill.
//
// The device model runs them in its fixed order; a model without content has only the standard
// HART parameters and no methods. Each maker may return null when the content has nothing of
// that kind.
#pragma once

#include <memory>

#include "DeviceModel/model/IInitializer.h"

class CCommandAssembler;
class CCommandSelector;
class CMethodEnvironment;
class IDownloadService;
class IMenuBuilder;
class IUploadService;
class ICommonServices;
class IDeviceModel;
class IOperations;
class IVirtualMemory;

class IDeviceContent {
public:
    virtual ~IDeviceContent() = default;

    // The device's parameters for one store; with common services their names enter the lookup.
    virtual std::unique_ptr<IInitializer> CreateParameterInitializer(IVirtualMemory* store,
                                                                     ICommonServices* commonServices,
                                                                     IOperations* operations) = 0;
    // The device's HART command table and each parameter's read and write commands.
    virtual std::unique_ptr<IInitializer> CreateCommandInitializer(CCommandAssembler*, CCommandSelector*)
    {
        return nullptr;
    }
    // The parameters that whole-data-set upload and download transfer.
    virtual std::unique_ptr<IInitializer> CreateTransferListInitializer(IUploadService*, IDownloadService*)
    {
        return nullptr;
    }
    // The menu trees of the controls, built on the model's menu builder.
    virtual std::unique_ptr<IInitializer> CreateMenuInitializer(IMenuBuilder*) { return nullptr; }
    // The device's methods, created on the environment and added to its method store.
    virtual std::unique_ptr<IInitializer> CreateMethodInitializer(CMethodEnvironment* environment) = 0;
    // The settings the content makes on the model's services (expected identity, observed
    // parameters).
    virtual std::unique_ptr<IInitializer> CreateServicesInitializer(IDeviceModel* model) = 0;
};
