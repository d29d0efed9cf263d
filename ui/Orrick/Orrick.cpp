// The about control library "Orrick.UICtrl": our own stand-in for the sibling control the DTM
// names for its about function, with the four entry points of an in-process COM server.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Module.h"
#include "ui/about/AboutControl.h"

namespace {

ClassRegistration Registration()
{
    ClassRegistration r;
    r.clsid = CAboutControl::kClassId;
    r.description = L"Orrick.UICtrl Class";
    r.progId = std::wstring(CAboutControl::kProgId) + L".1";
    r.versionIndependentProgId = CAboutControl::kProgId;
    r.modulePath = ModulePathOf(reinterpret_cast<const void*>(&Registration));
    return r;
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CAboutControl::kClassId) return CLASS_E_CLASSNOTAVAILABLE;
    return ClassFactory<CAboutControl>::CreateInstance(riid, object);
}
EXPORT HRESULT DllCanUnloadNow() { return quillon::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }
EXPORT HRESULT DllRegisterServer() { return RegisterClassEntries(Registration()); }
EXPORT HRESULT DllUnregisterServer() { return UnregisterClassEntries(Registration()); }
