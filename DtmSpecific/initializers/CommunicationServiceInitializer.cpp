/*
 * Adds the same four parameters, in the same order, first to the upload service and then to the
 * download service, inside the common failure frame.
 */
#include "DtmSpecific/initializers/CommunicationServiceInitializer.h"

#include "DeviceModel/dataset/IDownloadService.h"
#include "DeviceModel/dataset/IUploadService.h"
#include "DtmSpecific/initializers/ContentGuard.h"
#include "DtmSpecific/methods/ParameterId.h"
#include "dtm/runtime/errors/FixedLocation.h"

namespace QuillonContent {

const std::vector<std::int32_t>& TransferredParameters()
{
    // This one list feeds both loops in Initialize, so an id added here joins the upload and the
    // download alike; a parameter for only one direction needs a separate list.
    static const std::vector<std::int32_t> ids = {ParameterId::tag, ParameterId::message, ParameterId::descriptor,
                                                  ParameterId::date};
    return ids;
}

}  // namespace QuillonContent

void CCommunicationServiceInitializer::Initialize()
{
    using namespace QuillonContent;
    RunContentBody(FixedLocation(L"CCommunicationServiceInitializer::Initialize",
                                 L".\\DtmSpecific\\CommunicationServiceInitializer", __LINE__),
                   [this] {
                       for (std::int32_t id : TransferredParameters()) m_upload->AddParameter(id);
                       for (std::int32_t id : TransferredParameters()) m_download->AddParameter(id);
                   });
}
