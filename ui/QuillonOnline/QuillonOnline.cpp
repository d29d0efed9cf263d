// The online control library: its identity and resources, its module object and the four entry
// points of an in-process COM server (written once, in ControlModule.h).
#include "dtm/interfaces/ControlProgIds.h"
#include "ui/shell/ControlModule.h"

namespace {

const ControlLibrary& Library()
{
    static const ControlLibrary library{
        .clsid = MakeGuid("4E0C7A52-9B61-4C3F-A8E2-5D17F0B93C61"),
        .appId = MakeGuid("C7A3D2E8-15F4-4B6A-9E07-38D1B5F62A94"),
        .libid = MakeGuid("E08DBC79-FA59-4A5C-8D91-F48C3A6DDF18"),
        .interfaceId = MakeGuid("051C3417-9552-4CDF-A499-62EDC592BBE3"),
        .name = L"QuillonOnline",
        .progId = ControlProgId::kOnline,
        .resources = {L"RavelinResources_1.2.1.dll", OnlineLibraryIcons()},
        .dataSetId = 2,
        .handlesPrintRequest = true,
    };
    return library;
}

}  // namespace

QUILLON_CONTROL_LIBRARY(CQuillonOnlineModule, Library)
