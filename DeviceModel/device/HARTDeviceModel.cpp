/*
 * Supplies the HART parts of the device model's start. Initialize wraps the DTM's objects in the
 * library interfaces and hands over to the base, which runs the callbacks in its own order. A
 * service callback builds its service from what earlier steps left in the base and gives ownership
 * back through a setter. The order matters: the method layer reads the communication and
 * identification services, and the initializers need the stores and the operations. Content is
 * optional, and without it the content's steps are skipped.
 */
#include "DeviceModel/device/HARTDeviceModel.h"

#include "DeviceModel/ui/MenuBuilder.h"

#include "DeviceModel/communication/HARTCommunicationService.h"
#include "DeviceModel/communication/HARTIdentificationService.h"
#include "DeviceModel/dataset/ExportServiceBase.h"
#include "DeviceModel/dataset/HARTDownloadService.h"
#include "DeviceModel/dataset/HartUploadService.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/initializers/CommandInitializerCustom.h"
#include "DeviceModel/initializers/HARTParameterInitializer.h"
#include "DeviceModel/model/HartBaseLibraryInterfaces.h"
#include "DeviceModel/model/IDeviceContent.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/core/DTMBase.h"
#include "dtm/functions/UIManager.h"
#include "DeviceModel/device/UIManagerOutlet.h"

void CHARTDeviceModel::Initialize(CDTMBase* dtmBase, CHartAccessSynchron* hartAccess, int uiMode,
                                  const std::wstring& offlineProgId, const std::wstring& onlineProgId)
{
    // The interfaces must be set before the base start, because the communication callback
    // dereferences them. A null DTM base skips this block and is left for the base to refuse
    // before it builds anything.
    if (dtmBase)
        SetLibraryInterfaces(std::make_unique<CHartBaseLibraryInterfaces>(
            hartAccess, dtmBase, dtmBase->GetUIManager(), dtmBase->GetDeviceType(), dtmBase,
            dtmBase->GetFunctionManager(), dtmBase, dtmBase->GetPersistenceManager()));
    CDeviceModelBase::Initialize(dtmBase, uiMode, dtmBase ? dtmBase->GetDeviceType() : nullptr, offlineProgId,
                                 onlineProgId);
}

void CHARTDeviceModel::Callback_CreateCommunicationService()
{
    CBaseLibraryInterfaces& interfaces = *GetLibraryInterfaces();
    auto service = std::make_unique<CHARTCommunicationService>(
        static_cast<CParameters*>(GetParameters()), interfaces.GetDTMBase(), GetCommonServices(),
        interfaces.GetContainerServices(), interfaces.GetUIManager());
    // The service only borrows the interfaces. The base declares them ahead of the communication
    // member, so reverse member destruction takes the service first.
    service->SetLibraryInterfaces(&interfaces);
    SetCommunicationService(std::move(service));
    LogInfo(L"Communication is up and running!");
}

void CHARTDeviceModel::Callback_CreateIdentificationService()
{
    // The cast also answers null for a null pointer, so missing interfaces and interfaces of
    // another kind both end here, and the identification getter stays null.
    if (!dynamic_cast<CHartBaseLibraryInterfaces*>(GetLibraryInterfaces())) return;
    SetIdentificationService(
        std::make_unique<CHARTIdentificationService>(CHartBaseLibraryInterfaces::HartAccessOf(GetLibraryInterfaces())));
    LogInfo(L"Identification Service is up and running!");
}

void CHARTDeviceModel::Callback_CreateUpDownloadServices(const CUpDownLoadEnvironment& environment)
{
    // Both services are constructed before the setter is entered, so an exception from either
    // constructor leaves the base with neither of the new ones.
    SetUpDownloadServices(std::make_unique<CHartUploadService>(environment),
                          std::make_unique<CHARTDownloadService>(environment));
}

void CHARTDeviceModel::Callback_CreateExportService(CDTMBase*)
{
    if (!GetCommunicationService()) return;
    SetExportService(std::make_unique<CHARTExportService>(GetCommonServices(), GetParameters()));
}

void CHARTDeviceModel::Callback_CreateMethodLayer()
{
    // Null when there is no communication service or it is not the HART one; the environment is
    // then still built, with a null communication pointer.
    auto* hart = dynamic_cast<CHARTCommunicationService*>(GetCommunicationService());
    auto environment = std::make_unique<CHARTMethodEnvironment>(GetOutlet(), static_cast<CParameters*>(GetParameters()),
                                                                hart, GetCommonServices(), GetIdentificationService());
    auto operations = std::make_unique<COperations>(environment.get());
    environment->SetDeviceContent(GetDeviceContent());
    // Taken before the move below, which empties the unique pointer; the content's method
    // initializer still needs the address.
    CMethodEnvironment* methods = environment.get();
    // From here the base owns both objects, so GetOperations answers the new layer when the
    // communication service asks for it below.
    SetMethodLayer(std::move(environment), std::move(operations));
    if (IDeviceContent* content = GetDeviceContent()) {
        if (auto initializer = content->CreateMethodInitializer(methods)) initializer->Initialize();
    }
    // The communication service runs the parameters' read and write actions through it.
    if (hart) hart->SetOperations(GetOperations());
    LogInfo(L"Method Layer is up and ready!");
}

void CHARTDeviceModel::Callback_RunInitializers(CDeviceType*)
{
    IDeviceContent* content = GetDeviceContent();
    // The online store first: only its run enters the parameter names in the name lookup.
    CHARTParameterInitializer online(GetOnlineStore(), GetCommonServices(), GetOperations(), content);
    // Apart from the store, this differs from the online initializer only in its null common
    // services, which are passed on to the standard and the content's initializers alike.
    CHARTParameterInitializer offline(GetOfflineStore(), nullptr, GetOperations(), content);
    online.Initialize();
    offline.Initialize();
    if (content) {
        // A communication service without a command table fails this cast and skips only the
        // commands; an exception from the initializer itself ends the whole callback.
        if (auto* commands = dynamic_cast<ICommandBasedCommunication*>(GetCommunicationService())) {
            CCommandInitializerCustom(commands->GetCommandAssembler(), commands->GetCommandSelector(), content).Initialize();
        }
    }
    if (content) {
        if (GetMenuBuilder()) {
            if (auto menus = content->CreateMenuInitializer(GetMenuBuilder())) menus->Initialize();
        }
        // Until the data-set services exist the model has none, and this step passes.
        if (GetUploadService() && GetDownloadService()) {
            if (auto lists = content->CreateTransferListInitializer(GetUploadService(), GetDownloadService()))
                lists->Initialize();
        }
        // Runs last because it receives the whole model: the parameters, commands, menus and
        // transfer lists are already in place when the content's services look for them.
        if (auto services = content->CreateServicesInitializer(this)) services->Initialize();
    }
}
