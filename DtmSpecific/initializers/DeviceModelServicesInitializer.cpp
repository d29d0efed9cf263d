/*
 * Tells the model's HART identification service which device type and revision to expect, by
 * splitting the expanded type code into its two bytes.
 */
#include "DtmSpecific/initializers/DeviceModelServicesInitializer.h"

#include "DeviceModel/communication/HARTIdentificationService.h"
#include "DeviceModel/model/IDeviceModel.h"
#include "DtmSpecific/initializers/ContentGuard.h"
#include "DtmSpecific/initializers/ParameterTables.h"
#include "dtm/runtime/errors/FixedLocation.h"

void CDeviceModelServicesInitializer::Initialize()
{
    using namespace QuillonContent;
    RunContentBody(FixedLocation(L"CDeviceModelServicesInitializer::Initialize",
                                 L".\\DtmSpecific\\DeviceModelServicesInitializer", __LINE__),
                   [this] {
                       auto* identification =
                           dynamic_cast<CHARTIdentificationService*>(m_model->GetIdentificationService());
                       // The cast yields null for a service of another type as well as for a null
                       // pointer. The code is passed as high part and low byte: 0x1A2B, for
                       // example, would go in as 0x1A and 0x2B.
                       if (identification)
                           identification->SetExpectedIdentity(kExpandedDeviceType >> 8, kExpandedDeviceType & 0xFF,
                                                               kDeviceRevision);
                   });
}
