// The entry points of the satellite library as an in-process COM server of the channel-collection
// class.
#include "dtm/interfaces/RavelinSatellite.h"
#include "dtm/services/Ravelin/ChannelDictionary.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Module.h"

namespace {

// Its address lies inside this library, which lets ModulePathOf name this module and not the host
// process.
const char g_anchor = 0;

// Registering and unregistering both build their entries here, so the two work on the same ids.
ClassRegistration Registration()
{
    ClassRegistration r;
    r.clsid = CLSID_ChannelDictionary;
    r.description = L"ChannelDictionary Class";
    r.progId = std::wstring(kChannelDictionaryProgId) + L".1";
    r.versionIndependentProgId = kChannelDictionaryProgId;
    r.modulePath = ModulePathOf(&g_anchor);
    // Apartment keeps an object's calls on the thread of its apartment; the dictionary itself
    // takes no lock.
    r.threadingModel = L"Apartment";
    return r;
}

}  // namespace

#define RAVELIN_EXPORT extern "C" __attribute__((visibility("default")))

RAVELIN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_ChannelDictionary) return CLASS_E_CLASSNOTAVAILABLE;
    return ClassFactory<CChannelDictionary>::CreateInstance(riid, object);
}

// S_FALSE keeps the library loaded while the module lock count is above zero.
RAVELIN_EXPORT HRESULT DllCanUnloadNow() { return quillon::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }
RAVELIN_EXPORT HRESULT DllRegisterServer() { return RegisterClassEntries(Registration()); }
RAVELIN_EXPORT HRESULT DllUnregisterServer() { return UnregisterClassEntries(Registration()); }
