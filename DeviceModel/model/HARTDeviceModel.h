// The device model of a HART device: the HART method layer, the standard HART parameters that
// open each store, and the device type's content.
#pragma once

#include "DeviceModel/model/DeviceModelBase.h"

class CHARTDeviceModel : public CDeviceModelBase {
public:
    // Builds the outlet to the controls on the DTM base's user-interface manager, then the
    // model in its order. The DTM calls it once, with user-interface mode 1 and the ProgIDs of
    // its offline and online controls.
    void Initialize(CDTMBase* dtmBase, int uiMode, const std::wstring& offlineProgId, const std::wstring& onlineProgId);

protected:
    // The HART communication service takes its place here once it exists.
    void Callback_CreateCommunicationService() override {}
    void Callback_CreateMethodLayer() override;
    // The HART identification service takes its place here once it exists.
    void Callback_CreateIdentificationService() override {}
    // The export service needs the communication service: without one there is none.
    void Callback_CreateExportService(CDTMBase*) override {}
    void Callback_RunInitializers(CDeviceType* deviceType) override;

private:
    using CDeviceModelBase::Initialize;
};
