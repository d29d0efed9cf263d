// The offline control library: its identity and resources, its module object and the four entry
// points of an in-process COM server (written once, in ControlModule.h).
#include "dtm/interfaces/ControlProgIds.h"
#include "ui/shell/ControlModule.h"

namespace {

const ControlLibrary& Library()
{
    static const ControlLibrary library{
        .clsid = MakeGuid("9D2F6B18-7E45-4A03-B6C9-21E8A4D07F52"),
        .appId = MakeGuid("2F9B4E71-A6C3-4D28-B05E-7C18D3A9E460"),
        .libid = MakeGuid("E8E5A52A-3555-4193-BCA2-4ACC176B0AE1"),
        .interfaceId = MakeGuid("104AA97C-7EDB-4169-BE01-9CB63C99C78D"),
        .name = L"QuillonOffline",
        .progId = ControlProgId::kOffline,
        .resources = {L"RavelinResources_1.2.1.dll", OfflineLibraryIcons()},
        .dataSetId = 1,
        .handlesPrintRequest = false,
    };
    return library;
}

}  // namespace

QUILLON_CONTROL_LIBRARY(CQuillonOfflineModule, Library)
