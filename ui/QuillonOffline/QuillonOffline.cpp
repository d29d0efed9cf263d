// The offline control library: its identity and resources, its module object and the four entry
// points of an in-process COM server.
#include "ui/shell/ControlModule.h"

namespace {

std::vector<ResourceIcon> OfflineIcons()
{
    std::vector<ResourceIcon> icons;
    for (int id = 1; id <= 45; ++id) icons.push_back({id, id, 16});
    icons.push_back({46, 43, 32});
    return icons;
}

const ControlLibrary& Library()
{
    static const ControlLibrary library{
        .clsid = MakeGuid("9D2F6B18-7E45-4A03-B6C9-21E8A4D07F52"),
        .appId = MakeGuid("2F9B4E71-A6C3-4D28-B05E-7C18D3A9E460"),
        .name = L"QuillonOffline",
        .progId = L"QuillonOffline.UICtrl",
        .resources = {L"RavelinResources_1.2.1.dll", OfflineIcons()},
        .dataSetId = 1,
        .handlesPrintRequest = false,
    };
    return library;
}

HRESULT GetClassObject(REFIID riid, void** object)
{
    static const ComPtr<IClassFactory> factory = MakeUICtrlFactory(Library());
    return factory ? factory->QueryInterface(riid, object) : E_OUTOFMEMORY;
}

ControlRegistration Registration(const std::wstring&) { return UICtrlRegistration(Library()); }

const AtlObjectEntry kObjectMap[] = {{&Library().clsid, &GetClassObject, &Registration}};

class CQuillonOfflineModule : public CAtlDllModule {
public:
    CQuillonOfflineModule() : CAtlDllModule(kObjectMap) {}
};

CQuillonOfflineModule g_module;

}  // namespace

#define QUILLON_EXPORT extern "C" __attribute__((visibility("default")))

QUILLON_EXPORT HRESULT DllCanUnloadNow() { return g_module.DllCanUnloadNow(); }

QUILLON_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return g_module.DllGetClassObject(clsid, riid, object);
}

QUILLON_EXPORT HRESULT DllRegisterServer() { return g_module.DllRegisterServer(); }

QUILLON_EXPORT HRESULT DllUnregisterServer() { return g_module.DllUnregisterServer(); }
