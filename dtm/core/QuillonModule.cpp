/*
 * Supplies the two descriptions by which COM and its clients find the DTM class: the type
 * library's contents and the registry entries of the server. Both functions build a new object
 * from constants on each call; only the module path comes from the caller. They share one set of
 * identities, so a client that follows the class entry's library id reaches the library described
 * here.
 */
#include "dtm/core/QuillonModule.h"

#include "dtm/interfaces/IDTMCore.h"
#include "platform/com/Guid.h"

namespace {

constexpr GUID kFdtDtmCategories[] = {
    MakeGuid("036D1490-387B-11D4-86E1-00E0987270B9"),
    MakeGuid("036D1491-387B-11D4-86E1-00E0987270B9"),
};

}  // namespace

TypeLibrary CQuillonModule::GetTypeLibrary()
{
    return TypeLibrary{
        .libid = LIBID_QuillonLib,
        .name = L"QuillonLib",
        .helpString = L"Quillon 1.0 Type Library",
        .interfaces = {{IDTMCore::iid, L"IDTMCore", L"IDTMCore Interface"}},
        .classes = {{CLSID_DTMCore, L"DTMCore", L"DTMCore Class", IDTMCore::iid}},
    };
}

ControlRegistration CQuillonModule::DTMCoreRegistration(const std::wstring& modulePath)
{
    ControlRegistration registration;
    ClassRegistration& r = registration.classEntries;
    r.clsid = CLSID_DTMCore;
    r.description = L"DTMCore Class";
    r.progId = L"Quillon.DTMCore.1";
    r.versionIndependentProgId = L"Quillon.DTMCore";
    r.modulePath = modulePath;
    r.threadingModel = L"Apartment";
    r.appId = GuidToString(APPID_Quillon);
    r.typeLib = LIBID_QuillonLib;
    r.programmable = true;
    r.implementedCategories.assign(std::begin(kFdtDtmCategories), std::end(kFdtDtmCategories));
    // The application id is stored twice, as text in the class entry and as a GUID here; both come
    // from one constant and must stay equal.
    registration.appIdName = L"Quillon";
    registration.appIdModuleName = L"Quillon.DLL";
    registration.appId = APPID_Quillon;
    registration.control = false;
    return registration;
}
