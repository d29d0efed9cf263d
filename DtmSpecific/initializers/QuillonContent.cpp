/*
 * Builds the initializers that fill the device model, one factory method for each store or
 * service. Each call makes a new object, hands it the given pointers unchanged and passes
 * ownership to the caller as an IInitializer. Nothing is kept between calls, so this class imposes
 * no order on them. The factories neither check a pointer for null nor run the initializer they
 * return.
 */
#include "DtmSpecific/initializers/QuillonContent.h"

#include "DtmSpecific/initializers/CommunicationInitializers.h"
#include "DtmSpecific/initializers/CommunicationServiceInitializer.h"
#include "DtmSpecific/initializers/DeviceModelServicesInitializer.h"
#include "DtmSpecific/initializers/MenuInitializer.h"
#include "DtmSpecific/initializers/MethodInitializer.h"
#include "DtmSpecific/initializers/ParameterInitializer.h"

std::unique_ptr<IInitializer> CQuillonContent::CreateParameterInitializer(IVirtualMemory* store,
                                                                          ICommonServices* commonServices,
                                                                          IOperations* operations)
{
    return std::make_unique<CParameterInitializer>(store, commonServices, operations);
}

std::unique_ptr<IInitializer> CQuillonContent::CreateCommandInitializer(CCommandAssembler* assembler,
                                                                        CCommandSelector* selector)
{
    return std::make_unique<CCommandInitializer>(assembler, selector);
}

std::unique_ptr<IInitializer> CQuillonContent::CreateTransferListInitializer(IUploadService* upload,
                                                                             IDownloadService* download)
{
    // A single initializer receives both services, so one object covers upload and download.
    return std::make_unique<CCommunicationServiceInitializer>(upload, download);
}

std::unique_ptr<IInitializer> CQuillonContent::CreateMenuInitializer(IMenuBuilder* builder)
{
    return std::make_unique<CMenuInitializer>(builder);
}

std::unique_ptr<IInitializer> CQuillonContent::CreateMethodInitializer(CMethodEnvironment* environment)
{
    // The environment is passed on as a raw pointer; its ownership does not move with the returned
    // initializer.
    return std::make_unique<CMethodInitializer>(environment);
}

std::unique_ptr<IInitializer> CQuillonContent::CreateServicesInitializer(IDeviceModel* model)
{
    return std::make_unique<CDeviceModelServicesInitializer>(model);
}
