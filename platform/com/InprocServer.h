// An in-process server of one class: its registration entries and the four entry points, written
// once for the small servers that are not built on the template library's module object.
#pragma once

#include <string>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComObject.h"
#include "platform/com/Module.h"

// The entries of the class: "<progId>.1" with the version-independent ProgID naming it, and the
// library holding `addressInModule` as its server.
inline ClassRegistration SingleClassRegistration(const CLSID& clsid, const std::wstring& description,
                                                 const std::wstring& progId, const void* addressInModule)
{
    ClassRegistration r;
    r.clsid = clsid;
    r.description = description;
    r.progId = progId + L".1";
    r.versionIndependentProgId = progId;
    r.modulePath = ModulePathOf(addressInModule);
    return r;
}

// DllGetClassObject (the class's factory for its class id), DllCanUnloadNow, DllRegisterServer and
// DllUnregisterServer (the entries `registration()` gives).
#define QUILLON_INPROC_SERVER(ClassType, classId, registration)                                                    \
    extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid,     \
                                                                                 void** object)                  \
    {                                                                                                            \
        if (!object) return E_POINTER;                                                                           \
        *object = nullptr;                                                                                       \
        if (clsid != (classId)) return CLASS_E_CLASSNOTAVAILABLE;                                                \
        return ClassFactory<ClassType>::CreateInstance(riid, object);                                            \
    }                                                                                                            \
    extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()                                  \
    {                                                                                                            \
        return quillon::com::ModuleLockCount() == 0 ? S_OK : S_FALSE;                                            \
    }                                                                                                            \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()                                \
    {                                                                                                            \
        return RegisterClassEntries(registration());                                                             \
    }                                                                                                            \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()                              \
    {                                                                                                            \
        return UnregisterClassEntries(registration());                                                           \
    }
