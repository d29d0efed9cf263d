/*
 * Supplies the HART parts of the device model: the outlet to the controls, the method layer and
 * the initializers that fill the stores and services. Device content is optional; without it the
 * method layer holds no methods and the stores get only the standard parameters.
 */
#include "DeviceModel/model/HARTDeviceModel.h"

#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/model/HARTParameterInitializer.h"
#include "DeviceModel/model/IDeviceContent.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/core/DTMBase.h"
#include "dtm/functions/UIManagerOutlet.h"

void CHARTDeviceModel::Initialize(CDTMBase* dtmBase, int uiMode, const std::wstring& offlineProgId,
                                  const std::wstring& onlineProgId)
{
    // Set before the base initialization, because the method layer takes its outlet from
    // GetOutlet. Without a DTM base no outlet is made here and the device type is null.
    if (dtmBase) SetOutlet(std::make_unique<CUIManagerOutlet>(dtmBase->GetUIManager()));
    CDeviceModelBase::Initialize(dtmBase, uiMode, dtmBase ? dtmBase->GetDeviceType() : nullptr, offlineProgId,
                                 onlineProgId);
}

void CHARTDeviceModel::Callback_CreateMethodLayer()
{
    auto environment = std::make_unique<CHARTMethodEnvironment>(GetOutlet(), static_cast<CParameters*>(GetParameters()),
                                                                GetCommunicationService(), GetCommonServices(),
                                                                GetIdentificationService());
    // The constructor registers the method store in the environment, so this must come before the
    // method initializer, which adds its methods there.
    auto operations = std::make_unique<COperations>(environment.get());
    // Taken before the move below, which leaves the unique pointer null.
    CMethodEnvironment* methods = environment.get();
    SetMethodLayer(std::move(environment), std::move(operations));
    if (IDeviceContent* content = GetDeviceContent()) {
        if (auto initializer = content->CreateMethodInitializer(methods)) initializer->Initialize();
    }
    LogInfo(L"Method Layer is up and ready!");
}

void CHARTDeviceModel::Callback_RunInitializers(CDeviceType*)
{
    IDeviceContent* content = GetDeviceContent();
    // The online store first: only its run enters the parameter names in the name lookup.
    CHARTParameterInitializer online(GetOnlineStore(), GetCommonServices(), GetOperations(), content);
    CHARTParameterInitializer offline(GetOfflineStore(), nullptr, GetOperations(), content);
    online.Initialize();
    offline.Initialize();
    // The command and communication-service initializers run here once their services exist,
    // then the menu initializer on a menu builder.
    if (content) {
        // Runs after both stores are filled, since its settings, such as the observed parameters,
        // refer to parameters.
        if (auto services = content->CreateServicesInitializer(this)) services->Initialize();
    }
}
