// The entry points of the DTM library as an in-process COM server.
#include "dtm/core/DTMCore.h"
#include "dtm/core/QuillonModule.h"
#include "dtm/QuillonDTMCore.h"

namespace {

// The DTM class this library creates.
using CDTMCore = CDTMCoreT<CQuillonDTMCore>;

const AtlObjectEntry kObjectMap[] = {CQuillonModule::DTMCoreEntry<CDTMCore>()};
CQuillonModule g_module(kObjectMap);

}  // namespace

#define QUILLON_EXPORT extern "C" __attribute__((visibility("default")))

QUILLON_EXPORT HRESULT DllCanUnloadNow() { return g_module.DllCanUnloadNow(); }

QUILLON_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return g_module.DllGetClassObject(clsid, riid, object);
}

QUILLON_EXPORT HRESULT DllRegisterServer() { return g_module.DllRegisterServer(); }

QUILLON_EXPORT HRESULT DllUnregisterServer() { return g_module.DllUnregisterServer(); }
