// The device model of a HART device: the HART method layer, the standard HART parameters that
// open each store, and the device type's content.
#pragma once

#include "DeviceModel/device/DeviceModelBase.h"

class CHartAccessSynchron;

class CHARTDeviceModel : public CDeviceModelBase {
public:
    // Builds the HART library interfaces on the DTM base and its HART access object, then the
    // model in its order. The DTM calls it once, with user-interface mode 1 and the ProgIDs of
    // its offline and online controls.
    void Initialize(CDTMBase* dtmBase, CHartAccessSynchron* hartAccess, int uiMode, const std::wstring& offlineProgId,
                    const std::wstring& onlineProgId);

protected:
    void Callback_CreateCommunicationService() override;
    void Callback_CreateMethodLayer() override;
    // Only with HART library interfaces.
    void Callback_CreateIdentificationService() override;
    // The export service needs the communication service: without one there is none.
    void Callback_CreateExportService(CDTMBase*) override;
    void Callback_RunInitializers(CDeviceType* deviceType) override;
    void Callback_CreateUpDownloadServices(const CUpDownLoadEnvironment& environment) override;

private:
    using CDeviceModelBase::Initialize;
};
