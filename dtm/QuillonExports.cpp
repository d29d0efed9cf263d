// The entry points of the DTM library as an in-process COM server.
#include "dtm/core/DTMCore.h"
#include "dtm/core/QuillonModule.h"
#include "dtm/device/DTMCoreImpl.h"

// The DTM class this library creates.
using CDTMCore = CDTMCoreT<CDTMCoreImpl>;

#define QUILLON_EXPORT extern "C" __attribute__((visibility("default")))

QUILLON_EXPORT HRESULT DllCanUnloadNow() { return CQuillonModule::CanUnloadNow(); }

QUILLON_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return CQuillonModule::GetClassObject<CDTMCore>(clsid, riid, object);
}

QUILLON_EXPORT HRESULT DllRegisterServer() { return CQuillonModule::RegisterServer(CQuillonModule::GetModulePath()); }

QUILLON_EXPORT HRESULT DllUnregisterServer()
{
    return CQuillonModule::UnregisterServer(CQuillonModule::GetModulePath());
}
